/*
 * Keeps a settable time behind a mutex; a reading returns the current time and then advances it by
 * the step.
 */
#include "tessel/clock/clock.hpp"

namespace tessel::clock {

GoTime FixedClock::now() const {
  std::lock_guard lock(mutex_);
  const GoTime answer = current_;
  if (step_nanos_ != 0) {
    // If the step leads to no valid time, the clock stays where it is.
    if (auto next = GoTime::from_unix(current_.seconds, std::int64_t{current_.nanos} + step_nanos_,
                                      current_.offset)) {
      current_ = *next;
    }
  }
  return answer;
}

void FixedClock::set(GoTime time) {
  std::lock_guard lock(mutex_);
  current_ = time;
}

}  // namespace tessel::clock
