#include "tessel/gocompat/json/nesting.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace tessel::gocompat::json {

std::size_t nesting_depth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '[':
      case '{':
        deepest = std::max(deepest, ++depth);
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      case '"':
        for (++i; i < text.size() && text[i] != '"'; ++i) {
          if (text[i] == '\\') ++i;
        }
        break;
      default:
        break;
    }
  }
  return deepest;
}

namespace {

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

std::size_t nesting_depth(const GoAny& value) { return deepest_of(WorkList{{&value, 0}}); }

std::size_t nesting_depth(const GoAny::Object& members) {
  WorkList work;
  work.reserve(members.size());
  for (const auto& member : members) work.emplace_back(&member.second, 1);
  return std::max<std::size_t>(1, deepest_of(std::move(work)));
}

}  // namespace tessel::gocompat::json
