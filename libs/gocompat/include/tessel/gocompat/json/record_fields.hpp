// How a record declares its stored form once, for both the reader and the writer: its keys in
// stored order, each bound to a member (whose type gives the field kind) and a writing rule.
//
//   struct ChecklistItem {
//     std::string id;
//     std::string text;
//     bool done = false;
//     static constexpr auto json_fields() {
//       using tessel::gocompat::json::field;
//       return tessel::gocompat::json::record_fields(
//           field("id", &ChecklistItem::id), field("text", &ChecklistItem::text),
//           field("done", &ChecklistItem::done));
//     }
//   };
//
// The key order is the order in the file; a stored key fills a declared key exactly or by the
// case fold; a key that is missing leaves the member at its zero value, so every member must
// start at its zero value (empty, absent, false, 0, the zero time).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "tessel/gocompat/json/internal/key_match.hpp"

namespace tessel::gocompat::json {

// When a member is written.
enum class WriteRule : std::uint8_t {
  kAlways,          // whatever the value
  kOmitWhenAbsent,  // an absent optional is left out; a present one is written even when empty
  kOmitWhenEmpty,   // an empty text, list, map or raw text (or an absent one) is left out
  kNullWhenAbsent,  // always written; an absent optional as null
};

// One declared key: the stored key, the member it fills and when the member is written.
template <typename Record, typename Member>
struct FieldSpec {
  using RecordType = Record;
  using MemberType = Member;

  std::string_view key;
  Member Record::*member;
  WriteRule rule;
};

// Returns the declaration of the member `member` stored under `key`.
template <typename Record, typename Member>
constexpr FieldSpec<Record, Member> field(std::string_view key, Member Record::*member,
                                          WriteRule rule = WriteRule::kAlways) {
  return FieldSpec<Record, Member>{key, member, rule};
}

// The whole declaration of a record: its fields and its key list, both in stored order.
template <typename Record, typename... Members>
struct RecordFields {
  static constexpr std::size_t kCount = sizeof...(Members);
  // The member type of field I.
  template <std::size_t I>
  using MemberAt = std::tuple_element_t<I, std::tuple<Members...>>;

  std::tuple<FieldSpec<Record, Members>...> fields;
  std::array<std::string_view, kCount> keys;
};

// Returns the declaration made of `fields`, in the order given.
template <typename Record, typename... Members>
constexpr RecordFields<Record, Members...> record_fields(FieldSpec<Record, Members>... fields) {
  return RecordFields<Record, Members...>{std::tuple(fields...), {fields.key...}};
}

// A record type: it declares its stored form through a static constexpr json_fields().
template <typename T>
concept JsonRecord = requires {
  {T::json_fields()};
};

// Returns whether no two keys are equal and no two fold to the same text, as a key list needs.
template <std::size_t N>
[[nodiscard]] constexpr bool keys_are_distinct(const std::array<std::string_view, N>& keys) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (internal::fold_equal(keys[i], keys[j])) return false;
    }
  }
  return true;
}

}  // namespace tessel::gocompat::json
