// The scanner: checks a whole input against the JSON grammar as the earlier generation accepted
// it, enforces the nesting limit, and builds a flat tree of scanned values that still point into
// the input. Nothing is decoded here: strings keep their escapes and numbers their text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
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
std::string_view kind_name(RawKind kind);

class RawTree;
class Scanner;

// A view of one scanned value inside a RawTree. Cheap to copy; valid while the tree and the
// input it was scanned from live.
class Raw {
 public:
  RawKind kind() const;
  // The input bytes the value covers: quotes and brackets included, a number's text as written.
  std::string_view slice() const;
  // The value of a bool.
  bool bool_value() const;
  // The bytes of a string between its quotes, escapes not decoded.
  std::string_view string_body() const;
  // The number of elements of an array or members of an object; 0 for other kinds.
  std::size_t size() const;
  // Element `i` of an array.
  Raw element(std::size_t i) const;
  // The key (a scanned string) and the value of member `i` of an object, in document order;
  // duplicate keys stay as separate members.
  Raw member_key(std::size_t i) const;
  Raw member_value(std::size_t i) const;

  bool is_null() const { return kind() == RawKind::Null; }

 private:
  friend class RawTree;
  Raw(const RawTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}
  const RawTree* tree_;
  std::uint32_t index_;
};

// The scanned values of one input, held in flat arrays so that scanning and freeing never
// recurse and cost few allocations. Borrows the input bytes.
class RawTree {
 public:
  Raw root() const { return Raw(this, root_); }
  std::string_view input() const { return input_; }

 private:
  friend class Raw;
  friend class Scanner;

  // One scanned value. A container's children are the entries children_[first_child] onwards:
  // its elements, or for an object a key and a value per member.
  struct Node {
    std::size_t begin;  // slice of the input
    std::size_t end;
    std::uint32_t first_child;
    std::uint32_t child_count;  // elements, or members
    RawKind kind;
    bool bool_value;
  };

  const Node& node(std::uint32_t index) const { return nodes_[index]; }

  std::string_view input_;
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> children_;
  std::uint32_t root_ = 0;
};

inline RawKind Raw::kind() const { return tree_->node(index_).kind; }

inline std::string_view Raw::slice() const {
  const RawTree::Node& node = tree_->node(index_);
  return tree_->input_.substr(node.begin, node.end - node.begin);
}

inline bool Raw::bool_value() const { return tree_->node(index_).bool_value; }

inline std::string_view Raw::string_body() const {
  const RawTree::Node& node = tree_->node(index_);
  return tree_->input_.substr(node.begin + 1, node.end - node.begin - 2);
}

inline std::size_t Raw::size() const { return tree_->node(index_).child_count; }

inline Raw Raw::element(std::size_t i) const {
  return Raw(tree_, tree_->children_[tree_->node(index_).first_child + i]);
}

inline Raw Raw::member_key(std::size_t i) const {
  return Raw(tree_, tree_->children_[tree_->node(index_).first_child + 2 * i]);
}

inline Raw Raw::member_value(std::size_t i) const {
  return Raw(tree_, tree_->children_[tree_->node(index_).first_child + 2 * i + 1]);
}

// Scans the whole input; fails with a Syntax error (exact reason and byte offset) or TooDeep.
std::expected<RawTree, Error> scan(std::string_view input);

// The decoded text of a string body that has passed the scanner. Never fails.
std::string unquote(std::string_view body);
// Appends the decoded text of `body` to `out`.
void unquote_into(std::string& out, std::string_view body);

// The value of exactly four hexadecimal digits at the start of `bytes`, or none.
std::optional<std::uint16_t> hex4(std::string_view bytes);

}  // namespace tessel::gocompat::json
