#include "tessel/gocompat/json/indent.hpp"

#include <cstddef>

namespace tessel::gocompat::json {
namespace {

// A line break and the indentation of the first levels, appended in one piece.
constexpr std::string_view kLineBreak =
    "\n                                                                "
    "                                                                ";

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

void append_line_break(std::string& out, std::size_t depth) {
  const std::size_t spaces = 2 * depth;
  if (spaces < kLineBreak.size()) {
    out.append(kLineBreak.data(), spaces + 1);
    return;
  }
  out.push_back('\n');
  out.append(spaces, ' ');
}

std::string indent(std::string_view compact) {
  std::string out;
  out.reserve(2 * compact.size());
  indent_into(out, compact, 0);
  return out;
}

void indent_into(std::string& out, std::string_view compact, std::size_t depth) {
  const std::size_t base = depth;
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
      append_line_break(out, depth);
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
        if (depth > base) --depth;
        append_line_break(out, depth);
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
        append_line_break(out, depth);
        break;
      case ':':
        out.append(": ");
        break;
      default:
        out.push_back(c);
    }
  }
}

}  // namespace tessel::gocompat::json
