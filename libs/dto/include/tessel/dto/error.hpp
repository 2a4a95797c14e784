// The error of the transfer records: a stored topic description that cannot be sent, or a command
// argument that does not read. Its display text is the rejection text of the command, unchanged.
#pragma once

#include <string>
#include <utility>

namespace tessel::dto {

class [[nodiscard]] Error {
 public:
  explicit Error(std::string text) : text_(std::move(text)) {}

  // Returns the message the command rejects with.
  const std::string& display() const { return text_; }

  bool operator==(const Error&) const = default;

 private:
  std::string text_;
};

}  // namespace tessel::dto
