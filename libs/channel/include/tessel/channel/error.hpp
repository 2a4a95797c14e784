// The channel layer's error: a value that cannot be put on the command channel. Its display text
// is the message of the failure that stopped the conversion, unchanged.
#pragma once

#include <string>
#include <utility>

namespace tessel::channel {

class [[nodiscard]] Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}

  // The message, for example "time: year outside of range [0,9999]".
  [[nodiscard]] const std::string& display() const { return message_; }

  bool operator==(const Error&) const = default;

 private:
  std::string message_;
};

}  // namespace tessel::channel
