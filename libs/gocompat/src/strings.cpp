/*
 * Turns byte strings into valid UTF-8 and lower-cases text, handling ASCII directly and passing
 * other code points through ICU's u_tolower.
 */
#include "tessel/gocompat/strings.hpp"

#include <unicode/uchar.h>

#include "tessel/base/utf8.hpp"

namespace tessel::gocompat::strings {

void append_from_bytes(std::string& out, std::string_view bytes) {
  base::utf8::append_replacing_each_byte(out, bytes);
}

std::string from_bytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_from_bytes(out, bytes);
  return out;
}

std::string to_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += (lead >= 'A' && lead <= 'Z') ? static_cast<char>(lead + ('a' - 'A'))
                                          : static_cast<char>(lead);
      ++i;
      continue;
    }
    const base::utf8::Decoded decoded = base::utf8::decode(text.substr(i));
    // The mapping is one code point to one, without locale or context, but the result may take a
    // different number of bytes.
    base::utf8::append(out,
                       static_cast<char32_t>(u_tolower(static_cast<UChar32>(decoded.code_point))));
    // After an invalid byte, decoding resumes at the next one.
    i += decoded.valid ? decoded.length : 1;
  }
  return out;
}

}  // namespace tessel::gocompat::strings
