/*
 * Gathers the bytes of each call from its text pieces and hands them over whole. The first piece
 * under a number makes the entry, append_latin1 decodes each piece into it, and take moves the
 * bytes out and removes it. A piece refused after that drops the whole entry, so the next piece
 * under that number counts as a first one.
 */
#include "shell/bytes_ahead.hpp"

#include <fmt/format.h>

#include <utility>

namespace tessel::shell {

bool append_latin1(std::string_view piece, std::vector<std::uint8_t>& bytes) {
  const std::size_t kept = bytes.size();
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const auto byte = static_cast<unsigned char>(piece[i]);
    if (byte < 0x80) {
      bytes.push_back(byte);
      continue;
    }
    // U+0080 to U+00FF: C2 or C3, then one continuation byte.
    const auto next = i + 1 < piece.size() ? static_cast<unsigned char>(piece[i + 1]) : 0;
    // C4 and above start characters past U+00FF. A lead byte that ends the piece fails too, so a
    // character must not be split between pieces.
    if ((byte != 0xC2 && byte != 0xC3) || (next & 0xC0) != 0x80) {
      bytes.resize(kept);
      return false;
    }
    // U+00E9 arrives as C3 A9: the lead gives C0, the continuation 29, together E9.
    bytes.push_back(static_cast<std::uint8_t>(((byte & 0x03) << 6) | (next & 0x3F)));
    ++i;
  }
  return true;
}

namespace {

std::string too_many_bytes() {
  return fmt::format("the bytes sent for a call are more than {} bytes", kMostBytesAhead);
}

}  // namespace

std::expected<void, std::string> BytesAhead::append(std::uint64_t id, std::string_view piece,
                                                    std::size_t total) {
  auto held = held_.find(id);
  if (held == held_.end()) {
    // Checked before the reserve below, which makes room for `total` at once. Later pieces'
    // `total` is not read.
    if (total > kMostBytesAhead) return std::unexpected(too_many_bytes());
    if (held_.size() >= kMostCallsAhead) {
      return std::unexpected(fmt::format(
          "bytes are held for {} calls already; send each call after its bytes", kMostCallsAhead));
    }
    held = held_.emplace(id, std::vector<std::uint8_t>()).first;
    held->second.reserve(total);
  }
  // A piece takes at least one byte of text a byte.
  if (held->second.size() + piece.size() / 2 > kMostBytesAhead) {
    held_.erase(held);
    return std::unexpected(too_many_bytes());
  }
  if (!append_latin1(piece, held->second)) {
    held_.erase(held);
    return std::unexpected("the bytes of a call travel as text of one character a byte");
  }
  if (held->second.size() > kMostBytesAhead) {
    held_.erase(held);
    return std::unexpected(too_many_bytes());
  }
  return {};
}

std::optional<std::vector<std::uint8_t>> BytesAhead::take(std::uint64_t id) {
  auto held = held_.find(id);
  if (held == held_.end()) return std::nullopt;
  std::vector<std::uint8_t> bytes = std::move(held->second);
  held_.erase(held);
  return bytes;
}

}  // namespace tessel::shell
