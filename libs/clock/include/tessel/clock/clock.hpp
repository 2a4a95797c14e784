// The time source. Every creation and change is stamped from one shared Clock; the running
// program uses SystemClock (system.hpp), tests inject a FixedClock. Implementations are called
// from any thread, and nothing makes successive times distinct or increasing.
#pragma once

#include <cstdint>
#include <mutex>

#include "tessel/time/time.hpp"

namespace tessel::clock {

using time::GoTime;

class Clock {
 public:
  virtual ~Clock() = default;
  // Returns the current time with the local zone offset that applies at that instant.
  [[nodiscard]] virtual GoTime now() const = 0;
};

// For tests: answers a set time, moved on by `step_nanos` after every call (0 keeps it still).
class FixedClock final : public Clock {
 public:
  explicit FixedClock(GoTime start, std::int64_t step_nanos = 0)
      : current_(start), step_nanos_(step_nanos) {}

  [[nodiscard]] GoTime now() const override;
  // Makes `time` the next answer.
  void set(GoTime time);

 private:
  mutable std::mutex mutex_;
  mutable GoTime current_;
  std::int64_t step_nanos_;
};

}  // namespace tessel::clock
