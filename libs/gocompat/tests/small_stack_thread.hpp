// Runs a test body on a thread with a small stack, to show that deep values are handled without
// relying on the stack a test's own thread happens to have.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

namespace tessel::gocompat::testing_support {

inline constexpr std::size_t kSmallStack = 256 * 1024;

// Runs `body` on a new thread with a stack of `stack_size` bytes and waits for it.
inline void run_on_small_stack(const std::function<void()>& body,
                               std::size_t stack_size = kSmallStack) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stack_size), 0);
  pthread_t thread;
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

}  // namespace tessel::gocompat::testing_support
