/*
 * Encodes bytes as padded base64 and wraps them in data URLs. Both public functions reserve the
 * full length first and then let append_base64 write straight into the result, so the string need
 * not grow while it is filled.
 */
#include "tessel/gocompat/data_url.hpp"

#include <cstdint>

namespace tessel::gocompat::data_url {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void append_base64(std::string& out, std::string_view data) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t whole = data.size() / 3 * 3;
  std::size_t i = 0;
  for (; i < whole; i += 3) {
    const std::uint32_t group =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(group >> 18) & 0x3F];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += kAlphabet[(group >> 6) & 0x3F];
    out += kAlphabet[group & 0x3F];
  }
  const std::size_t rest = data.size() - whole;
  if (rest == 0) return;
  // The one or two bytes left over fill the group from the top, with zero bits below: "M" gives
  // "TQ==" and "Ma" gives "TWE=".
  std::uint32_t group = std::uint32_t{bytes[i]} << 16;
  if (rest == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
  out += kAlphabet[(group >> 18) & 0x3F];
  out += kAlphabet[(group >> 12) & 0x3F];
  out += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
  out += '=';
}

// Rounds up to whole groups of three bytes, each four characters long: 4 bytes give (4 + 2) / 3 *
// 4 = 8.
std::size_t encoded_length(std::size_t size) { return (size + 2) / 3 * 4; }

}  // namespace

std::string base64(std::string_view data) {
  std::string out;
  out.reserve(encoded_length(data.size()));
  append_base64(out, data);
  return out;
}

std::string data_url(std::string_view media_type, std::string_view data) {
  constexpr std::string_view kScheme = "data:";
  constexpr std::string_view kMarker = ";base64,";
  std::string out;
  out.reserve(kScheme.size() + media_type.size() + kMarker.size() + encoded_length(data.size()));
  out += kScheme;
  out += media_type;
  out += kMarker;
  append_base64(out, data);
  return out;
}

}  // namespace tessel::gocompat::data_url
