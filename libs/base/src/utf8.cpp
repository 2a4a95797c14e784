/*
 * Decodes, checks, repairs and writes UTF-8. decode judges the one sequence at the front of its
 * input, and valid_prefix_length repeats it, with a shortcut for ASCII, to find where valid text
 * ends. The two repairing functions copy that prefix and replace what stopped it; they differ in
 * whether one U+FFFD stands for a single byte or for the whole span decode reports.
 */
#include "tessel/base/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace tessel::base::utf8 {
namespace {

constexpr std::string_view kReplacementBytes = "\xEF\xBF\xBD";

}  // namespace

// The input must not be empty, as the lead byte is read before any size check. On failure the
// length is the number of bytes to skip, at least 1: E2 82 followed by "A" gives 2, so the "A" is
// decoded next.
Decoded decode(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  char32_t code = 0;
  // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;   // no overlong forms
    if (lead == 0xED) second_high = 0x9F;  // no encoded surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {kReplacement, 1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char low = i == 1 ? second_low : 0x80;
    const unsigned char high = i == 1 ? second_high : 0xBF;
    if (i >= bytes.size() || byte(i) < low || byte(i) > high) return {kReplacement, i, false};
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29, which
    // is U+00E9.
    code = (code << 6) | (byte(i) & 0x3F);
  }
  return {code, length, true};
}

std::size_t valid_prefix_length(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Text is mostly ASCII: pass it eight bytes at a time while no byte has its high bit set.
    while (i + 8 <= bytes.size()) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, sizeof word);
      // The steps below then pass the ASCII bytes ahead of the non-ASCII one singly.
      if ((word & 0x8080808080808080ULL) != 0) break;
      i += 8;
    }
    if (i == bytes.size()) break;
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const Decoded decoded = decode(bytes.substr(i));
    if (!decoded.valid) break;
    i += decoded.length;
  }
  return i;
}

bool is_valid(std::string_view bytes) { return valid_prefix_length(bytes) == bytes.size(); }

// Expects a Unicode scalar value and does not check for one. U+20AC takes the three-byte branch
// and becomes E2 82 AC.
void append(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// The bytes E2 82 before an "A" give two U+FFFD here, but one in replace_invalid_sequences.
void append_replacing_each_byte(std::string& out, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t valid = valid_prefix_length(bytes);
    out.append(bytes.substr(0, valid));
    bytes.remove_prefix(valid);
    if (bytes.empty()) break;
    out.append(kReplacementBytes);
    bytes.remove_prefix(1);
  }
}

std::string replace_invalid_sequences(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t valid = valid_prefix_length(bytes);
    out.append(bytes.substr(0, valid));
    bytes.remove_prefix(valid);
    if (bytes.empty()) break;
    out.append(kReplacementBytes);
    bytes.remove_prefix(decode(bytes).length);
  }
  return out;
}

}  // namespace tessel::base::utf8
