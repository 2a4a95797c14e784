// Runs a test body on a thread with a small stack, to show that deep values are handled without
// relying on the stack a test's own thread happens to have.
#pragma once

#include <cstddef>
#include <functional>

namespace tessel::test_support {

inline constexpr std::size_t kSmallStack = 256 * 1024;

// Runs `body` on a new thread with a stack of `stack_size` bytes and waits for it; a thread that
// cannot be made fails the test.
void run_on_small_stack(const std::function<void()>& body, std::size_t stack_size = kSmallStack);

}  // namespace tessel::test_support
