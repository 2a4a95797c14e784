// A typed event channel as a command's argument: the page passes a channel reference, and the
// operation sends events of one transfer type over it, each as the JSON text the event writes.
#pragma once

#include <string>
#include <utility>

#include "command/channel.hpp"

namespace tessel {

template <typename Event>
class EventChannel {
 public:
  explicit EventChannel(Channel channel) : channel_(std::move(channel)) {}

  // Sends `event`; false when it could not be written or delivered (the page is gone).
  bool send(const Event& event) const {
    std::string text = event.json();
    if (text.empty()) return false;
    return channel_.send(std::move(text));
  }

 private:
  Channel channel_;
};

}  // namespace tessel
