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

// One scanned value in 16 bytes. The children of a container lie side by side in the node list
// from `first_child` on: its elements, or for an object a key and a value per member.
struct ScannedNode {
  std::uint32_t begin;  // slice of the input
  std::uint32_t end;
  std::uint32_t first_child;
  // The kind in the low bits, the flag above it (a bool's value; for a string, that its body
  // holds no escape and is valid UTF-8, so that it is its text), and above those the number of
  // elements or members.
  std::uint32_t shape;
};
static_assert(sizeof(ScannedNode) == 16);

inline constexpr std::uint32_t kKindMask = 0x7;
inline constexpr std::uint32_t kFlag = 0x8;
inline constexpr unsigned kCountShift = 4;

// The flat node list of one scanned input. A RawTree keeps it in one heap block that never
// moves, so the views into a tree stay valid when the tree itself is moved.
struct ScannedValues {
  std::string_view input;
  std::vector<ScannedNode> nodes;
  std::uint32_t root = 0;
};

// Releases the storage of a tree. Reading a folder scans file after file, so the thread keeps the
// last storage released, with its room, for its next scan: no scan after the first needs new
// memory for its tree unless its input is larger.
struct ReleaseScannedValues {
  void operator()(ScannedValues* values) const;
};

}  // namespace internal

// The largest input the scanner takes: its offsets and counts are held in 32-bit fields. Every
// stored record file is far smaller.
inline constexpr std::size_t kMaxScannedInput = (std::size_t{1} << 29) - 1;

// A view of one scanned value inside a RawTree. Cheap to copy; valid while the tree (wherever it
// has been moved to) and the input it was scanned from live.
class Raw {
 public:
  [[nodiscard]] RawKind kind() const {
    return static_cast<RawKind>(node_->shape & internal::kKindMask);
  }
  // The input bytes the value covers: quotes and brackets included, a number's text as written.
  [[nodiscard]] std::string_view slice() const {
    return std::string_view(values_->input.data() + node_->begin, node_->end - node_->begin);
  }
  // The value of a bool.
  [[nodiscard]] bool bool_value() const { return has_flag(RawKind::Bool); }
  // The bytes of a string between its quotes, escapes not decoded.
  [[nodiscard]] std::string_view string_body() const {
    return std::string_view(values_->input.data() + node_->begin + 1,
                            node_->end - node_->begin - 2);
  }
  // Whether a string's body is its text: it holds no escape and is valid UTF-8.
  [[nodiscard]] bool is_plain_string() const { return has_flag(RawKind::String); }
  // The number of elements of an array or members of an object; 0 for other kinds.
  [[nodiscard]] std::size_t size() const { return node_->shape >> internal::kCountShift; }
  // Element `i` of an array.
  [[nodiscard]] Raw element(std::size_t i) const { return child(i); }
  // The key (a scanned string) and the value of member `i` of an object, in document order;
  // duplicate keys stay as separate members.
  [[nodiscard]] Raw member_key(std::size_t i) const { return child(2 * i); }
  [[nodiscard]] Raw member_value(std::size_t i) const { return child(2 * i + 1); }

  [[nodiscard]] bool is_null() const { return kind() == RawKind::Null; }

 private:
  friend class RawTree;
  Raw(const internal::ScannedValues* values, const internal::ScannedNode* node)
      : values_(values), node_(node) {}
  [[nodiscard]] bool has_flag(RawKind kind) const {
    return (node_->shape & (internal::kKindMask | internal::kFlag)) ==
           (static_cast<std::uint32_t>(kind) | internal::kFlag);
  }
  [[nodiscard]] Raw child(std::size_t i) const {
    return Raw(values_, values_->nodes.data() + node_->first_child + i);
  }

  const internal::ScannedValues* values_;
  const internal::ScannedNode* node_;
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

  [[nodiscard]] Raw root() const {
    return Raw(values_.get(), values_->nodes.data() + values_->root);
  }
  [[nodiscard]] std::string_view input() const { return values_->input; }

 private:
  friend class Scanner;

  std::unique_ptr<internal::ScannedValues, internal::ReleaseScannedValues> values_;
};

// Scans the whole input; fails with a Syntax error (exact reason and byte offset), TooDeep, or
// an Unsupported error for an input larger than kMaxScannedInput.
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
