// The main thread's short wait for the answer of a call it has just handed to a worker. Most
// calls are answered within a fraction of a millisecond; settling such an answer on the main
// thread that is still awake spares the wake-up of the main loop, which costs more than the
// command. A worker offers the answer; if the main thread has stopped waiting, the offer is
// refused and the answer goes the usual way, through the main loop. Exactly one of the two
// settles it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

namespace tessel::shell {

class AnswerWait {
 public:
  using Settle = std::move_only_function<void()>;

  // How long the main thread waits for an answer before it goes back to the window's events.
  static constexpr std::chrono::microseconds kBudget{300};

  // Hands `settle` to the waiting main thread. Answers false, with `settle` left as it was, once
  // the main thread has stopped waiting. Any thread; at most once.
  [[nodiscard]] bool offer(Settle& settle);

  // Waits up to `budget` for an offer; answers the settle offered in time, or nothing, after
  // which every offer is refused. The main thread only, once.
  [[nodiscard]] std::optional<Settle> wait(std::chrono::microseconds budget = kBudget);

 private:
  enum State : int { kWaiting, kOffered, kGivenUp };
  std::atomic<int> state_{kWaiting};
  Settle settle_;
};

}  // namespace tessel::shell
