// The scanner: checks a whole input against the JSON grammar as the earlier generation accepted
// it, enforces the nesting limit, and builds a flat tree of scanned values that still point into
// the input. Nothing is decoded here: strings keep their escapes and numbers their text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/gocompat/json/error.hpp"

namespace tessel::gocompat::json {

// At most this many arrays and objects may be open at once.
inline constexpr std::size_t kMaxNesting = 10000;

enum class RawKind : std::uint8_t { Null, Bool, Number, String, Array, Object };

// The kind name used in type errors: "null", "bool", "number", "string", "array", "object".
[[nodiscard]] std::string_view kind_name(RawKind kind);

class RawTree;
class Scanner;

namespace internal {

// One scanned value. A container's children are the entries children[first_child] onwards: its
// elements, or for an object a key and a value per member.
struct ScannedNode {
  std::size_t begin;  // slice of the input
  std::size_t end;
  std::uint32_t first_child;
  std::uint32_t child_count;  // elements, or members
  RawKind kind;
  bool bool_value;
  bool plain;  // a string whose body holds no escape and is valid UTF-8: its text
};

// The flat arrays of one scanned input. A RawTree keeps them in one heap block that never moves,
// so the views into a tree stay valid when the tree itself is moved.
struct ScannedValues {
  std::string_view input;
  std::vector<ScannedNode> nodes;
  std::vector<std::uint32_t> children;
  std::uint32_t root = 0;
};

// Releases the storage of a tree. Reading a folder scans file after file, so the thread keeps the
// last storage released, with its room, for its next scan: no scan after the first needs new
// memory for its tree unless its input is larger.
struct ReleaseScannedValues {
  void operator()(ScannedValues* values) const;
};

}  // namespace internal

// A view of one scanned value inside a RawTree. Cheap to copy; valid while the tree (wherever it
// has been moved to) and the input it was scanned from live.
class Raw {
 public:
  [[nodiscard]] RawKind kind() const { return node().kind; }
  // The input bytes the value covers: quotes and brackets included, a number's text as written.
  [[nodiscard]] std::string_view slice() const {
    const internal::ScannedNode& n = node();
    return std::string_view(values_->input.data() + n.begin, n.end - n.begin);
  }
  // The value of a bool.
  [[nodiscard]] bool bool_value() const { return node().bool_value; }
  // The bytes of a string between its quotes, escapes not decoded.
  [[nodiscard]] std::string_view string_body() const {
    const internal::ScannedNode& n = node();
    return std::string_view(values_->input.data() + n.begin + 1, n.end - n.begin - 2);
  }
  // Whether a string's body is its text: it holds no escape and is valid UTF-8.
  [[nodiscard]] bool is_plain_string() const { return node().plain; }
  // The number of elements of an array or members of an object; 0 for other kinds.
  [[nodiscard]] std::size_t size() const { return node().child_count; }
  // Element `i` of an array.
  [[nodiscard]] Raw element(std::size_t i) const { return child(i); }
  // The key (a scanned string) and the value of member `i` of an object, in document order;
  // duplicate keys stay as separate members.
  [[nodiscard]] Raw member_key(std::size_t i) const { return child(2 * i); }
  [[nodiscard]] Raw member_value(std::size_t i) const { return child(2 * i + 1); }

  [[nodiscard]] bool is_null() const { return kind() == RawKind::Null; }

 private:
  friend class RawTree;
  Raw(const internal::ScannedValues* values, std::uint32_t index)
      : values_(values), index_(index) {}
  const internal::ScannedNode& node() const { return values_->nodes[index_]; }
  [[nodiscard]] Raw child(std::size_t i) const {
    return Raw(values_, values_->children[node().first_child + i]);
  }

  const internal::ScannedValues* values_;
  std::uint32_t index_;
};

// The scanned values of one input, held in flat arrays so that scanning and freeing never
// recurse and cost few allocations. Borrows the input bytes. Moving a tree keeps every Raw taken
// from it valid; a moved-from tree holds nothing.
class RawTree {
 public:
  RawTree();
  RawTree(RawTree&&) noexcept = default;
  RawTree& operator=(RawTree&&) noexcept = default;
  RawTree(const RawTree&) = delete;
  RawTree& operator=(const RawTree&) = delete;

  [[nodiscard]] Raw root() const { return Raw(values_.get(), values_->root); }
  [[nodiscard]] std::string_view input() const { return values_->input; }

 private:
  friend class Scanner;

  std::unique_ptr<internal::ScannedValues, internal::ReleaseScannedValues> values_;
};

// Scans the whole input; fails with a Syntax error (exact reason and byte offset) or TooDeep.
[[nodiscard]] std::expected<RawTree, Error> scan(std::string_view input);

// The decoded text of a string body that has passed the scanner. Never fails.
[[nodiscard]] std::string unquote(std::string_view body);
// Appends the decoded text of `body` to `out`.
void unquote_into(std::string& out, std::string_view body);

// Returns the text of a scanned string: unquote of its body, copied as it is when plain.
[[nodiscard]] inline std::string string_text(Raw string) {
  if (string.is_plain_string()) return std::string(string.string_body());
  return unquote(string.string_body());
}

// Appends the text of a scanned string to `out`.
inline void append_string_text(std::string& out, Raw string) {
  if (string.is_plain_string()) {
    out.append(string.string_body());
  } else {
    unquote_into(out, string.string_body());
  }
}

// The value of exactly four hexadecimal digits at the start of `bytes`, or none.
[[nodiscard]] std::optional<std::uint16_t> hex4(std::string_view bytes);

}  // namespace tessel::gocompat::json
