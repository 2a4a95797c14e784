#include "tessel/gocompat/json/indent.hpp"

#include <cstddef>

namespace tessel::gocompat::json {
namespace {

void new_line(std::string& out, std::size_t depth) {
  out.push_back('\n');
  out.append(2 * depth, ' ');
}

// Returns the position just after the string that opens at `start`, or the end of the text.
std::size_t string_end(std::string_view text, std::size_t start) {
  std::size_t i = start + 1;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') return i + 1;
    i += c == '\\' ? 2 : 1;
  }
  return text.size();
}

}  // namespace

std::string indent(std::string_view compact) {
  std::string out;
  out.reserve(2 * compact.size());
  std::size_t depth = 0;
  bool just_opened = false;
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    if (just_opened) {
      just_opened = false;
      if (c == ']' || c == '}') {
        out.push_back(c);
        continue;
      }
      ++depth;
      new_line(out, depth);
    }
    switch (c) {
      case '[':
      case '{':
        out.push_back(c);
        just_opened = true;
        break;
      case ']':
      case '}':
        // Compact text from the writer is balanced; the floor only keeps other text harmless.
        if (depth > 0) --depth;
        new_line(out, depth);
        out.push_back(c);
        break;
      case '"': {
        const std::size_t end = string_end(compact, i);
        out.append(compact.substr(i, end - i));
        i = end - 1;
        break;
      }
      case ',':
        out.push_back(',');
        new_line(out, depth);
        break;
      case ':':
        out.append(": ");
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace tessel::gocompat::json
