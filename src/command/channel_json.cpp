#include "command/channel_json.hpp"

#include <fmt/format.h>

#include "tessel/base/utf8.hpp"

namespace tessel {

std::expected<nlohmann::json, std::string> parse_channel_json(std::string_view text) {
  // The parser works without recursion and reports the depth of every container it opens (the
  // number of containers already open around it); a container past the limit is discarded at
  // once, so nothing deep is ever built, and the flag turns the whole value into a refusal.
  bool too_deep = false;
  const auto limit_depth = [&too_deep](int depth, nlohmann::json::parse_event_t event,
                                       nlohmann::json&) {
    const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                       event == nlohmann::json::parse_event_t::array_start;
    if (opens && static_cast<std::size_t>(depth) >= kMaxChannelNesting) too_deep = true;
    return !too_deep;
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
  return value;
}

}  // namespace tessel
