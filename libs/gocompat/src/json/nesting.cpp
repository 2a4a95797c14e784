#include "tessel/gocompat/json/nesting.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace tessel::gocompat::json {
namespace {

// The bytes that matter to nesting outside strings: brackets and the quote that opens a string.
constexpr std::array<bool, 256> kStructural = [] {
  std::array<bool, 256> table{};
  for (const unsigned char c : {'[', '{', ']', '}', '"'}) table[c] = true;
  return table;
}();

// Returns the position just past the string whose body starts at `body`, or `end` when it does
// not end.
const char* past_string(const char* body, const char* end) {
  while (true) {
    const auto* quote = static_cast<const char*>(std::memchr(body, '"', end - body));
    if (quote == nullptr) return end;
    const char* escapes = quote;
    while (escapes > body && escapes[-1] == '\\') --escapes;
    body = quote + 1;
    // An even run of backslashes escapes itself, and the quote ends the string.
    if ((quote - escapes) % 2 == 0) return body;
  }
}

// Each entry is a value still to be measured and the number of containers around it.
using WorkList = std::vector<std::pair<const GoAny*, std::size_t>>;

std::size_t deepest_of(WorkList work) {
  std::size_t deepest = 0;
  while (!work.empty()) {
    const auto [current, around] = work.back();
    work.pop_back();
    if (const GoAny::Array* elements = current->as_array()) {
      deepest = std::max(deepest, around + 1);
      for (const GoAny& element : *elements) work.emplace_back(&element, around + 1);
    } else if (const GoAny::Object* members = current->as_object()) {
      deepest = std::max(deepest, around + 1);
      for (const auto& member : *members) work.emplace_back(&member.second, around + 1);
    }
  }
  return deepest;
}

}  // namespace

std::size_t nesting_depth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    while (at < end && !kStructural[static_cast<unsigned char>(*at)]) ++at;
    if (at == end) break;
    switch (*at++) {
      case '[':
      case '{':
        deepest = std::max(deepest, ++depth);
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:  // '"'
        at = past_string(at, end);
    }
  }
  return deepest;
}

std::size_t nesting_depth(const GoAny& value) { return deepest_of(WorkList{{&value, 0}}); }

std::size_t nesting_depth(const GoAny::Object& members) {
  WorkList work;
  work.reserve(members.size());
  for (const auto& member : members) work.emplace_back(&member.second, 1);
  return std::max<std::size_t>(1, deepest_of(std::move(work)));
}

}  // namespace tessel::gocompat::json
