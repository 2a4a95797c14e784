/*
 * Strips white space from both ends of UTF-8 text in one forward pass. The result is a view into
 * the caller's buffer, so it must not outlive that buffer.
 */
#include "tessel/service/trim.hpp"

#include "tessel/base/utf8.hpp"

namespace tessel::service {

bool is_white_space(char32_t code_point) {
  switch (code_point) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return code_point >= 0x2000 && code_point <= 0x200A;
  }
}

std::string_view trim_white_space(std::string_view text) {
  // begin equal to the size means nothing visible was met yet. For " a b " begin becomes 1 and end
  // 4, so the inner space stays.
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto decoded = base::utf8::decode(text.substr(at));
    if (!is_white_space(decoded.code_point)) {
      if (begin == text.size()) begin = at;
      end = at + decoded.length;
    }
    at += decoded.length;
  }
  if (begin == text.size()) return {};
  return text.substr(begin, end - begin);
}

}  // namespace tessel::service
