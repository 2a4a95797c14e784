/*
 * Hands one Settle from an offering thread to a waiting one. Both try to move the state on from
 * kWaiting, and the exchange that wins decides who owns it.
 */
#include "shell/answer_wait.hpp"

#include <utility>

#include "command/spin_wait.hpp"

namespace tessel::shell {

bool AnswerWait::offer(Settle& settle) {
  if (state_.load(std::memory_order_acquire) != kWaiting) return false;
  // Stored before the exchange, whose release makes it visible to the waiter.
  settle_ = std::move(settle);
  int expected = kWaiting;
  if (state_.compare_exchange_strong(expected, kOffered, std::memory_order_acq_rel)) return true;
  // The waiter gave up in between, so the caller gets its Settle back.
  settle = std::move(settle_);
  return false;
}

std::optional<AnswerWait::Settle> AnswerWait::wait(std::chrono::microseconds budget) {
  static_cast<void>(
      spin_until([this] { return state_.load(std::memory_order_acquire) == kOffered; }, budget));
  int expected = kWaiting;
  // Failure here means an offer won, even one made just after the budget ran out, so it is still
  // taken.
  if (state_.compare_exchange_strong(expected, kGivenUp, std::memory_order_acq_rel)) {
    return std::nullopt;
  }
  return std::move(settle_);
}

}  // namespace tessel::shell
