// The platform-dependent path tests of PathRule.
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>

#include "tessel/base/utf8.hpp"
#include "tessel/gocompat/filepath.hpp"

namespace tessel::gocompat {
namespace {

// Bytes from 0x80 up pass unchanged, so multi-byte UTF-8 characters stay whole.
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Device names Windows reserves whatever extension follows them.
bool is_reserved_device_stem(std::string_view stem) {
  // The comparison is exact, so the caller must pass the stem already in upper case, as
  // allows_name does.
  static constexpr std::array<std::string_view, 6> kPlainNames = {"CON", "PRN",    "AUX",
                                                                  "NUL", "CONIN$", "CONOUT$"};
  if (std::find(kPlainNames.begin(), kPlainNames.end(), stem) != kPlainNames.end()) return true;
  if (!stem.starts_with("COM") && !stem.starts_with("LPT")) return false;
  const std::string_view number = stem.substr(3);
  // One digit from 1 to 9 is needed: "COM1" is reserved, "COM0" and "COM10" are not.
  if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
  // Superscript one, two and three.
  return number == "\u00B9" || number == "\u00B2" || number == "\u00B3";
}

// The character's full upper-case form when that is a single character, else the character.
char32_t single_character_upper(char32_t code_point) {
  // A code point above 0xFFFF takes two UTF-16 units, hence the room for two here and the limit of
  // two on the result.
  std::array<UChar, 2> source{};
  int32_t source_length = 0;
  UBool error = false;
  U16_APPEND(source.data(), source_length, 2, static_cast<UChar32>(code_point), error);
  if (error) return code_point;

  std::array<UChar, 8> upper{};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t upper_length = u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()),
                                            source.data(), source_length, "", &status);
  if (U_FAILURE(status) || upper_length <= 0 || upper_length > 2) return code_point;
  int32_t offset = 0;
  UChar32 first = 0;
  U16_NEXT(upper.data(), offset, upper_length, first);
  // Two units may still be two characters: the sharp s becomes "SS", the first read stops at
  // offset 1 of 2, and the original character is kept.
  return offset == upper_length ? static_cast<char32_t>(first) : code_point;
}

}  // namespace

bool PathRule::is_separator(char c) const {
  return c == '/' || (kind_ == Kind::kWindows && c == '\\');
}

// Length of the leading drive or host and share, always 0 under the Unix rule. "C:\x" gives 2;
// "\\host\share\x" gives 12, the separators at 6 and 12 ending host and share.
std::size_t PathRule::volume_len(std::string_view path) const {
  if (kind_ == Kind::kUnix || path.size() < 2) return 0;
  if (path[1] == ':') return 2;
  if (!is_separator(path[0]) || !is_separator(path[1])) return 0;
  if (path.size() == 2) return 2;
  auto next_separator = [&](std::size_t from) {
    for (std::size_t i = from; i < path.size(); ++i) {
      if (is_separator(path[i])) return i;
    }
    return std::string_view::npos;
  };
  const std::size_t host_end = next_separator(2);
  // Without a separator after the host, or later after the share, the whole path is the volume.
  if (host_end == std::string_view::npos) return path.size();
  const std::size_t share_end = next_separator(host_end + 1);
  return share_end == std::string_view::npos ? path.size() : share_end;
}

// Under the Windows rule a drive alone is not enough: "C:\x" is absolute, while "C:x" and "\x" are
// not.
bool PathRule::is_abs(std::string_view path) const {
  if (kind_ == Kind::kUnix) return path.starts_with('/');
  const std::size_t volume = volume_len(path);
  if (volume == 0) return false;
  // A volume above 0 means at least two bytes, so both reads are in range. A path with a host is
  // absolute even with nothing after the volume.
  if (is_separator(path[0]) && is_separator(path[1])) return true;
  const std::string_view rest = path.substr(volume);
  return !rest.empty() && is_separator(rest[0]);
}

bool PathRule::one_segment(std::string_view name) const {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('/') != std::string_view::npos) return false;
  // The colon is refused along with the backslash because volume_len would take the start of "C:x"
  // for a drive.
  if (kind_ == Kind::kWindows && name.find_first_of("\\:") != std::string_view::npos) return false;
  return true;
}

// An empty name passes here under both rules; one_segment is the test that refuses it.
bool PathRule::allows_name(std::string_view name) const {
  if (kind_ == Kind::kUnix || name.empty()) return true;
  static constexpr std::string_view kForbidden = "<>:\"/\\|?*";
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos) {
      return false;
    }
  }
  // Windows strips trailing spaces and dots, so such a name would end up naming another file.
  if (name.back() == ' ' || name.back() == '.') return false;

  // The stem ends at the first dot and loses its trailing spaces, so "con .txt" is reduced to
  // "CON" and refused.
  std::string_view stem = name.substr(0, name.find_first_of(".:"));
  while (stem.ends_with(' ')) stem.remove_suffix(1);
  std::string upper_stem(stem);
  std::transform(upper_stem.begin(), upper_stem.end(), upper_stem.begin(), ascii_upper);
  return !is_reserved_device_stem(upper_stem);
}

// Under the Windows rule names that differ only in case get the same key; under the Unix rule the
// key is the name itself.
std::string PathRule::name_key(std::string_view name) const {
  if (kind_ == Kind::kUnix) return std::string(name);
  std::string key;
  key.reserve(name.size());
  // Text that is not valid UTF-8 cannot be split into characters, so only its ASCII letters are
  // folded and other bytes stay.
  if (!base::utf8::is_valid(name)) {
    std::transform(name.begin(), name.end(), std::back_inserter(key), ascii_upper);
    return key;
  }
  while (!name.empty()) {
    const auto [code_point, length, valid] = base::utf8::decode(name);
    if (code_point < 0x80) {
      key += ascii_upper(static_cast<char>(code_point));
    } else {
      base::utf8::append(key, single_character_upper(code_point));
    }
    name.remove_prefix(length);
  }
  return key;
}

}  // namespace tessel::gocompat
