#include "tessel/gocompat/json/nesting.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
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

// The bytes a string's byte takes beyond itself once written: HTML characters and control
// characters as \u00XX, a quote, a backslash and the short escapes with a backslash before them.
constexpr std::array<std::uint8_t, 256> kEscapeCost = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t c = 0; c < 0x20; ++c) table[c] = 5;
  for (const unsigned char c : {'\n', '\r', '\t', '"', '\\'}) table[c] = 1;
  for (const unsigned char c : {'<', '>', '&'}) table[c] = 5;
  return table;
}();

std::size_t escape_cost(std::string_view text) {
  std::size_t cost = 0;
  for (const char c : text) cost += kEscapeCost[static_cast<unsigned char>(c)];
  return cost;
}

// The bytes of a line `depth` levels in: its indent and its line break (and the comma that may
// end the line before it).
constexpr std::size_t line_cost(std::size_t depth) { return 2 * depth + 2; }

// The longest a number is written ("-1.2345678901234567e-308").
constexpr std::size_t kMostNumberBytes = 24;

}  // namespace

std::size_t indented_size(std::string_view text, std::size_t depth) {
  std::size_t size = text.size() + escape_cost(text);
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const char c = *at++;
    switch (c) {
      case '[':
      case '{':
        size += line_cost(++depth);
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        size += line_cost(depth);
        break;
      case ',':
        size += line_cost(depth);
        break;
      case ':':
        ++size;
        break;
      case '"':
        at = past_string(at, end);
        break;
      default:
        break;
    }
  }
  return size;
}

std::size_t indented_size(const GoAny::Object& members, std::size_t depth) {
  std::size_t size = 2 + line_cost(depth);
  WorkList work;
  work.reserve(members.size());
  for (const auto& member : members) {
    size += member.first.size() + escape_cost(member.first) + 4;
    work.emplace_back(&member.second, depth + 1);
  }
  while (!work.empty()) {
    const auto [current, around] = work.back();
    work.pop_back();
    size += line_cost(around);
    if (const GoAny::Array* elements = current->as_array()) {
      size += 2 + line_cost(around);
      for (const GoAny& element : *elements) work.emplace_back(&element, around + 1);
    } else if (const GoAny::Object* inner = current->as_object()) {
      size += 2 + line_cost(around);
      for (const auto& member : *inner) {
        size += member.first.size() + escape_cost(member.first) + 4;
        work.emplace_back(&member.second, around + 1);
      }
    } else if (const auto text = current->as_string()) {
      size += text->size() + escape_cost(*text) + 2;
    } else {
      size += kMostNumberBytes;
    }
  }
  return size;
}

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
