#include "tessel/store/error.hpp"

#include <fmt/format.h>

namespace tessel::store {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Returns how many bytes at the start of `bytes` form one valid character, or, as a negative
// number, how many form the longest start of one that the next byte breaks off (at least 1).
int measure_character(std::string_view bytes) {
  const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return -1;
  }
  for (int index = 1; index < length; ++index) {
    if (static_cast<std::size_t>(index) >= bytes.size()) return -index;
    const unsigned char next = byte(index);
    const unsigned char low = index == 1 ? second_low : 0x80;
    const unsigned char high = index == 1 ? second_high : 0xBF;
    if (next < low || next > high) return -index;
  }
  return length;
}

}  // namespace

std::string display_path(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  while (!path.empty()) {
    const int measured = measure_character(path);
    if (measured > 0) {
      out.append(path.substr(0, measured));
      path.remove_prefix(measured);
    } else {
      out.append(kReplacement);
      path.remove_prefix(-measured);
    }
  }
  return out;
}

std::string StoreError::display() const {
  struct Visitor {
    std::string operator()(const NotFound&) const { return "not found"; }
    std::string operator()(const AlreadyExists&) const { return "already exists"; }
    std::string operator()(const Refused& refused) const { return refused.refusal.display(); }
    std::string operator()(const Io& io) const {
      return fmt::format("{}: {}", display_path(io.path), io.source.display());
    }
    std::string operator()(const Decode& decode) const {
      return fmt::format("{}: {}", display_path(decode.path), decode.source.display());
    }
    std::string operator()(const Encode& encode) const {
      return fmt::format("{}: {}", display_path(encode.path), encode.source.display());
    }
  };
  return std::visit(Visitor{}, value_);
}

}  // namespace tessel::store
