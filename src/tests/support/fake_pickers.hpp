// Pickers for tests: each call records its request and takes the next prepared answer (a
// cancellation when none is left).
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "command/native_pickers.hpp"

namespace tessel::testing {

class FakePickers final : public Pickers {
 public:
  using Answer = std::expected<std::optional<PickedLocation>, PickerError>;

  Answer pick(PickRequest request) override {
    std::lock_guard lock(mutex_);
    requests.push_back(std::move(request));
    if (answers.empty()) return std::optional<PickedLocation>();
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }

  std::deque<Answer> answers;
  std::vector<PickRequest> requests;

 private:
  std::mutex mutex_;
};

}  // namespace tessel::testing
