/*
 * Sends events to the page and parses the references that name its channels. A channel without a
 * page reports false, just as a failed delivery does.
 */
#include "command/channel.hpp"

#include <fmt/format.h>

#include <charconv>

namespace tessel {

bool Channel::send(std::string json_text) const {
  return page_ != nullptr && page_->send(id_, std::move(json_text));
}

std::expected<std::uint32_t, std::string> parse_channel_reference(std::string_view reference) {
  std::uint32_t id = 0;
  if (reference.starts_with(kChannelPrefix)) {
    const std::string_view digits = reference.substr(kChannelPrefix.size());
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, id);
    // The whole rest must be digits that fit 32 bits: "12x" stops early, and "4294967296" is out
    // of range.
    if (!digits.empty() && error == std::errc() && stop == end) return id;
  }
  return std::unexpected(fmt::format(
      "invalid channel value `{}`, expected a string in the `__CHANNEL__:ID` format", reference));
}

}  // namespace tessel
