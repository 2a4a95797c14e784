// The stack-growth guard of the codec. Every reading or writing step that can recurse into a
// nested value asks first how much stack its thread has left; with less than 128 KiB, or when
// that cannot be told, the step continues on a fresh 4 MiB stack segment (a helper thread that
// the caller waits for) and its result is handed back. The writer's per-thread flag travels with
// the step, and a segment always knows its own bounds, so a value nested as deep as the scanner
// admits takes only a few segments and never exhausts a stack.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "tessel/gocompat/json/error.hpp"

namespace tessel::gocompat::json::internal {

// A step runs in place only when at least this many bytes of stack remain.
inline constexpr std::size_t kStackGuardThreshold = 128 * 1024;
// The size of a fresh stack segment.
inline constexpr std::size_t kStackSegmentSize = 4 * 1024 * 1024;

// Returns the bytes of stack left below the caller on this thread, or none when they cannot be
// told.
[[nodiscard]] std::optional<std::size_t> remaining_stack();

// Returns how many fresh stack segments this process has made so far.
[[nodiscard]] std::uint64_t fresh_segment_count();

namespace detail {

// The usable stack of one thread, [low, high); both 0 until it is measured, or when it cannot
// be. Measured once per thread, because asking the system can be slow (for the main thread it
// reads the process's memory map).
struct StackBounds {
  std::uintptr_t low = 0;
  std::uintptr_t high = 0;
  bool measured = false;
};
extern constinit thread_local StackBounds thread_bounds;

// enough_stack where the caller's frame lies outside the bounds known so far: measures the
// thread's stack if that was not done yet.
[[nodiscard]] bool enough_stack_measuring();

// Runs `step(context)` on a new thread with a kStackSegmentSize stack, carrying the writer flag,
// and waits for it. An exception thrown by the step is rethrown here. Returns 0, or the error
// number when no segment could be made (the step has then not run).
[[nodiscard]] int run_on_fresh_segment(void (*step)(void*), void* context);

// The error of a step that needed a fresh segment and could not get one.
[[nodiscard]] Error no_stack_segment(int error_number);

}  // namespace detail

// Returns whether at least kStackGuardThreshold bytes of stack are known to remain. Asked before
// every nested value, so the common case is a comparison with the bounds already measured.
[[nodiscard]] inline bool enough_stack() {
  const detail::StackBounds& bounds = detail::thread_bounds;
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (here > bounds.low && here <= bounds.high) return here - bounds.low >= kStackGuardThreshold;
  return detail::enough_stack_measuring();
}

// A guarded step returns std::expected<T, Error> (or anything that accepts an Error as its
// unexpected value), so that a segment that cannot be made is reported like any other failure.
template <typename Step>
concept GuardedStep = std::invocable<Step&> &&
    std::constructible_from<std::invoke_result_t<Step&>, std::unexpected<Error>>;

// Returns the result of `step` run on a fresh stack segment.
template <GuardedStep Step>
std::invoke_result_t<Step&> on_fresh_segment(Step&& step) {
  using Result = std::invoke_result_t<Step&>;
  std::optional<Result> result;
  auto body = [&] { result.emplace(std::invoke(step)); };
  const int error_number = detail::run_on_fresh_segment(
      [](void* context) { (*static_cast<decltype(body)*>(context))(); }, &body);
  if (error_number != 0) return Result(std::unexpected(detail::no_stack_segment(error_number)));
  return std::move(*result);
}

// Returns the result of `step`, run in place when enough stack remains and on a fresh segment
// otherwise.
template <GuardedStep Step>
std::invoke_result_t<Step&> with_stack_guard(Step&& step) {
  if (enough_stack()) return std::invoke(step);
  return on_fresh_segment(step);
}

}  // namespace tessel::gocompat::json::internal
