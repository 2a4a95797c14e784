// Waiting a moment without sleeping. Waking a thread that sleeps costs far more than a short
// command takes (tens to hundreds of microseconds on a virtual machine), so a thread that expects
// its work or its answer within a fraction of a millisecond watches for it instead, and only then
// goes to sleep.
#pragma once

#include <chrono>
#include <thread>

namespace tessel {

// Calls `ready` until it answers true or `budget` has passed; answers its last answer.
template <typename Ready>
[[nodiscard]] bool spin_until(Ready&& ready, std::chrono::microseconds budget) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + budget;
  for (;;) {
    // The clock is read once per few dozen checks; each check is a load of a shared flag.
    for (int check = 0; check < 32; ++check) {
      if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#elif defined(__aarch64__)
      asm volatile("yield");
#endif
    }
    if (Clock::now() >= deadline) return ready();
    // A busy machine runs whatever else is ready first.
    std::this_thread::yield();
  }
}

}  // namespace tessel
