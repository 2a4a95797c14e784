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
  [[nodiscard]] std::optional<Group> next();

 private:
  struct Slot {
    std::uint32_t first;  // index of the group's first member, or kUnseen
    std::uint32_t count;
  };
  static constexpr std::uint32_t kUnseen = UINT32_MAX;

  InlineVector<std::uint32_t, 32> member_fields_;
  InlineVector<Raw, 32> member_values_;
  InlineVector<Slot, 24> slots_;
  InlineVector<Raw, 4> pending_;
  std::size_t cursor_ = 0;
};

}  // namespace tessel::gocompat::json::internal
