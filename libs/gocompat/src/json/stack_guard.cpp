/*
 * Measures how much stack the calling thread has left and runs a step on a new thread when a fresh
 * stack segment is wanted. Each thread's bounds are measured once and kept in thread_bounds, which
 * remaining_stack compares with the current frame. run_on_fresh_segment hands a SegmentStart to
 * segment_main and blocks until that thread ends, so the step acts like a plain call: the
 * in_gocompat state goes in with it and an exception comes back out.
 */
#include "tessel/gocompat/json/internal/stack_guard.hpp"

#include <pthread.h>

#include <atomic>
#include <exception>
#include <string>
#include <system_error>

#include "json/stack_guard_testing.hpp"
#include "tessel/gocompat/json/in_gocompat.hpp"

namespace tessel::gocompat::json::internal {
namespace {

using detail::StackBounds;
using detail::thread_bounds;

std::atomic<bool> measurement_enabled{true};
std::atomic<std::uint64_t> segments_made{0};

// What a fresh segment may lose above its entry frame (thread control block, static TLS) and
// below its usable part (the guard page): the segment trusts only the rest of its size.
constexpr std::size_t kSegmentReserve = 64 * 1024;

std::uintptr_t current_frame() {
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

StackBounds measure_this_thread() {
  // Marked as measured even when a later step fails, so a thread tries only once; segment_main
  // reads a low of 0 as a failed measurement.
  StackBounds bounds{.measured = true};
  if (!measurement_enabled.load(std::memory_order_relaxed)) return bounds;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return bounds;
  void* address = nullptr;
  std::size_t size = 0;
  const int status = pthread_attr_getstack(&attributes, &address, &size);
  pthread_attr_destroy(&attributes);
  if (status != 0 || address == nullptr || size == 0) return bounds;
  bounds.low = reinterpret_cast<std::uintptr_t>(address);
  bounds.high = bounds.low + size;
  return bounds;
}

struct SegmentStart {
  void (*step)(void*);
  void* context;
  bool in_gocompat;
  std::exception_ptr fault;
};

void* segment_main(void* argument) {
  auto& start = *static_cast<SegmentStart*>(argument);
  StackBounds bounds = measure_this_thread();
  if (bounds.low == 0) {
    // The segment was made with a known size, so its bounds follow from where it begins.
    const std::uintptr_t top = current_frame();
    bounds.high = top;
    bounds.low = top - (kStackSegmentSize - kSegmentReserve);
  }
  // Stored before the step runs: otherwise a stack check inside the step would measure again and
  // lose the bounds derived above.
  thread_bounds = bounds;
  std::optional<InGocompat> flag;
  if (start.in_gocompat) flag.emplace();
  try {
    start.step(start.context);
  } catch (...) {
    // An exception leaving a thread's start function would end the process, so it is kept for the
    // joining thread to rethrow.
    start.fault = std::current_exception();
  }
  return nullptr;
}

}  // namespace

std::optional<std::size_t> remaining_stack() {
  if (!thread_bounds.measured) thread_bounds = measure_this_thread();
  const std::uintptr_t here = current_frame();
  // Without known bounds, or on a stack other than the measured one, there is no answer, and
  // enough_stack_measuring takes that as too little.
  if (here <= thread_bounds.low || here > thread_bounds.high) return std::nullopt;
  return here - thread_bounds.low;
}

std::uint64_t fresh_segment_count() { return segments_made.load(std::memory_order_relaxed); }

namespace detail {

constinit thread_local StackBounds thread_bounds;

bool enough_stack_measuring() {
  const std::optional<std::size_t> remaining = remaining_stack();
  return remaining.has_value() && *remaining >= kStackGuardThreshold;
}

int run_on_fresh_segment(void (*step)(void*), void* context) {
  pthread_attr_t attributes;
  int status = pthread_attr_init(&attributes);
  if (status != 0) return status;
  status = pthread_attr_setstacksize(&attributes, kStackSegmentSize);
  // Lives in this frame while the other thread uses it, which holds only because the join below
  // comes before any return.
  SegmentStart start{step, context, in_gocompat(), nullptr};
  pthread_t thread;
  if (status == 0) status = pthread_create(&thread, &attributes, segment_main, &start);
  pthread_attr_destroy(&attributes);
  if (status != 0) return status;
  segments_made.fetch_add(1, std::memory_order_relaxed);
  pthread_join(thread, nullptr);
  if (start.fault) std::rethrow_exception(start.fault);
  return 0;
}

Error no_stack_segment(int error_number) {
  return Error::custom("cannot make a new stack segment: " +
                       std::generic_category().message(error_number));
}

}  // namespace detail

namespace test_hooks {

void set_stack_measurement_enabled(bool enabled) {
  measurement_enabled.store(enabled, std::memory_order_relaxed);
}

}  // namespace test_hooks

}  // namespace tessel::gocompat::json::internal
