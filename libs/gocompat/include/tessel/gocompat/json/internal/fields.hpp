// The member access of one record being read: the members of all its object occurrences grouped
// by the declared key they fill, the groups in the order their keys were first met. Each field is
// then read once from all its values, so a repeated key is never an error by itself, and errors
// come in the order of first appearance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tessel/gocompat/json/internal/history.hpp"
#include "tessel/gocompat/json/internal/inline_vector.hpp"
#include "tessel/gocompat/json/scan.hpp"

namespace tessel::gocompat::json::internal {

class Fields {
 public:
  // One declared key's values: the field's position in the key list and its occurrences.
  struct Group {
    std::size_t field;
    History history;
  };

  // Groups the members of the object occurrences of `record` (nulls give nothing) by
  // `declared_keys`; members whose key fills no declared key are skipped unexamined.
  Fields(History record, std::span<const std::string_view> declared_keys);
  Fields(const Fields&) = delete;
  Fields& operator=(const Fields&) = delete;

  // Returns the next group in first-seen order, or none when all were handed out. Its history
  // stays valid until the next call.
  [[nodiscard]] std::optional<Group> next() {
    // Where no key repeats, as in every file the program writes, each member is its own group.
    if (!repeated_) {
      if (cursor_ == member_fields_.size()) return std::nullopt;
      const std::size_t index = cursor_++;
      return Group{member_fields_[index], History(std::span<const Raw>(&member_values_[index], 1))};
    }
    return next_of_repeated();
  }

 private:
  [[nodiscard]] std::optional<Group> next_of_repeated();

  // One bit per declared key: while grouping, whether the key was met; once a key is found to
  // repeat, whether its group was handed out.
  [[nodiscard]] bool marked(std::size_t field) const {
    return (marks_[field / 64] >> (field % 64)) & 1;
  }
  void mark(std::size_t field) { marks_[field / 64] |= std::uint64_t{1} << (field % 64); }

  InlineVector<std::uint32_t, 32> member_fields_;
  InlineVector<Raw, 32> member_values_;
  InlineVector<std::uint64_t, 2> marks_;
  InlineVector<Raw, 4> pending_;
  std::size_t cursor_ = 0;
  bool repeated_ = false;  // whether some declared key is filled more than once
};

}  // namespace tessel::gocompat::json::internal
