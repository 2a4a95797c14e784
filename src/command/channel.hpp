// Event channels back to the page. The page creates a channel and passes its reference,
// "__CHANNEL__:" followed by the channel's number, as a command argument; the command then sends
// events over it while it runs. Events go to the page that made the call: once that page is gone
// (reloaded or closed), sending fails and the event is dropped.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace tessel {

// The page end of every channel of one page. Implemented by the shell; called from any thread.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // Delivers the event `json_text` to channel `channel_id` of the page; false when the page that
  // made the channel is gone.
  virtual bool send(std::uint32_t channel_id, std::string json_text) = 0;
};

class Channel {
 public:
  Channel(std::shared_ptr<EventSink> page, std::uint32_t id) : page_(std::move(page)), id_(id) {}

  // Sends one event, the JSON text `json_text`; false when it could not be delivered.
  bool send(std::string json_text) const;

  std::uint32_t id() const { return id_; }

 private:
  std::shared_ptr<EventSink> page_;
  std::uint32_t id_;
};

inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

// Returns the channel number of a reference "__CHANNEL__:ID", or the rejection text
// "invalid channel value `{}`, expected a string in the `__CHANNEL__:ID` format".
[[nodiscard]] std::expected<std::uint32_t, std::string> parse_channel_reference(
    std::string_view reference);

}  // namespace tessel
