// A refusal of one of the workspace's rules: a message meant for the user, shown unchanged (no
// prefix is ever added to it on its way to the page).
#pragma once

#include <string>
#include <utility>

namespace tessel::domain {

class [[nodiscard]] Refusal {
 public:
  explicit Refusal(std::string text) : text_(std::move(text)) {}

  // Returns the message.
  const std::string& text() const { return text_; }
  // Returns the display form, which is the message unchanged.
  [[nodiscard]] std::string display() const;

  bool operator==(const Refusal&) const = default;

 private:
  std::string text_;
};

}  // namespace tessel::domain
