// The one record writer: every record type that declares its fields (record_fields.hpp) is
// written as an object whose members follow the declaration order, each left out or written as
// its writing rule says for the current value. Values are written by their own ValueWriter.
#pragma once

#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "tessel/gocompat/json/raw_json.hpp"
#include "tessel/gocompat/json/record_fields.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/gocompat/json/stored_as_text.hpp"
#include "tessel/gocompat/json/time_writer.hpp"

namespace tessel::gocompat::json {

template <typename T>
inline constexpr bool kIsOptional = false;
template <typename T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

// A member that can be empty: a text, a list, a map, a raw text, a stored word.
template <typename T>
concept CanBeEmpty = std::same_as<T, RawJson> || StoredAsText<T> || requires(const T& value) {
  { value.empty() } -> std::convertible_to<bool>;
};

// Returns whether `value` counts as empty for the rule kOmitWhenEmpty: no characters, no entries,
// or (for raw JSON) no text or an empty one.
template <CanBeEmpty T>
[[nodiscard]] bool is_empty_member(const T& value) {
  if constexpr (std::same_as<T, RawJson>) {
    return !value.has_value() || value.text()->empty();
  } else if constexpr (StoredAsText<T>) {
    return value.text().empty();
  } else {
    return value.empty();
  }
}

// Writes a stored word or day as its text.
template <StoredAsText T>
struct ValueWriter<T> {
  [[nodiscard]] static WriteResult write(Compact& compact, const T& value) {
    compact.write_str(value.text());
    return {};
  }
};

namespace internal {

template <JsonRecord R, std::size_t I>
[[nodiscard]] WriteResult write_record_member(Struct& object, const R& record) {
  static constexpr auto kFields = R::json_fields();
  static constexpr auto kSpec = std::get<I>(kFields.fields);
  using Member = typename decltype(kSpec)::MemberType;
  const Member& value = record.*(kSpec.member);
  if constexpr (kSpec.rule == WriteRule::kOmitWhenAbsent) {
    static_assert(kIsOptional<Member>, "only an optional member can be left out when absent");
    if (!value.has_value()) return {};
  } else if constexpr (kSpec.rule == WriteRule::kOmitWhenEmpty) {
    static_assert(CanBeEmpty<Member>, "only a text, list, map or raw text can be left out empty");
    if (is_empty_member(value)) return {};
  } else if constexpr (kSpec.rule == WriteRule::kNullWhenAbsent) {
    static_assert(kIsOptional<Member>, "only an optional member can be written as null");
  }
  return object.field(kSpec.key, value);
}

template <JsonRecord R, std::size_t... I>
[[nodiscard]] WriteResult write_record_members(Struct& object, const R& record,
                                               std::index_sequence<I...>) {
  WriteResult result;
  // Stops at the first member that fails.
  (void)((result = write_record_member<R, I>(object, record), result.has_value()) && ...);
  return result;
}

}  // namespace internal

// Writes a record as an object: its members in declaration order, by their writing rules.
template <JsonRecord R>
struct ValueWriter<R> {
  [[nodiscard]] static WriteResult write(Compact& compact, const R& record) {
    constexpr std::size_t kCount = decltype(R::json_fields())::kCount;
    Struct object = compact.write_struct();
    WriteResult result =
        internal::write_record_members(object, record, std::make_index_sequence<kCount>());
    if (!result) return result;
    return object.end();
  }
};

}  // namespace tessel::gocompat::json
