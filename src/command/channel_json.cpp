#include "command/channel_json.hpp"

#include <fmt/format.h>

#include "tessel/base/utf8.hpp"

namespace tessel {

std::string call_too_long() {
  return fmt::format("invalid command arguments: a call's JSON text may hold at most {} bytes",
                     kMostCallBytes);
}

std::expected<nlohmann::json, std::string> parse_channel_json(std::string_view text) {
  if (text.size() > kMostCallBytes) return std::unexpected(call_too_long());
  // The parser works without recursion and reports the depth of every container it opens (the
  // number of containers already open around it); a container past the limit is discarded at
  // once, so nothing deep is ever built, and the flag turns the whole value into a refusal. Values
  // past the count are discarded the same way.
  bool too_deep = false;
  bool too_many = false;
  std::size_t values = 0;
  const auto limit_depth = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    using Event = nlohmann::json::parse_event_t;
    const bool opens = event == Event::object_start || event == Event::array_start;
    if (opens && static_cast<std::size_t>(depth) >= kMaxChannelNesting) too_deep = true;
    if ((opens || event == Event::value) && ++values > kMostCallValues) too_many = true;
    return !too_deep && !too_many;
  };
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(text, limit_depth);
  } catch (const nlohmann::json::exception& error) {
    // The parser quotes the last bytes it read, which may stop inside a character or be no
    // character at all; the rejection text stays valid UTF-8.
    return std::unexpected("invalid command arguments: " +
                           base::utf8::replace_invalid_sequences(error.what()));
  }
  if (too_deep) {
    return std::unexpected(fmt::format("invalid command arguments: nested more than {} levels deep",
                                       kMaxChannelNesting));
  }
  if (too_many) {
    return std::unexpected(fmt::format(
        "invalid command arguments: a call may hold at most {} values", kMostCallValues));
  }
  return value;
}

}  // namespace tessel
