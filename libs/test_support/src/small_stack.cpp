/*
 * Runs a callable on a pthread of a chosen stack size and joins it before returning.
 */
#include "tessel/test_support/small_stack.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

namespace tessel::test_support {

void run_on_small_stack(const std::function<void()>& body, std::size_t stack_size) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stack_size), 0);
  pthread_t thread;
  // The thread gets only the address of `body`, which stays valid because the caller is blocked in
  // the join.
  auto entry = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  const int status =
      pthread_create(&thread, &attributes, entry, const_cast<std::function<void()>*>(&body));
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(status, 0);
  pthread_join(thread, nullptr);
}

}  // namespace tessel::test_support
