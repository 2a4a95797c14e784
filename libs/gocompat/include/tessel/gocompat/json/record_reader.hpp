// The one record reader: every record type that declares its fields (record_fields.hpp) is read by
// the same procedure. The occurrences must be objects or nulls; their members are grouped by the
// declared key they fill, and each field is read once, in first-seen order, from all its values
// by its own type's reader. Keys that fill nothing are ignored, missing keys leave the zero value,
// and the first error ends the read unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <tuple>
#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/gocompat/json/de.hpp"
#include "tessel/gocompat/json/internal/fields.hpp"
#include "tessel/gocompat/json/record_fields.hpp"

namespace tessel::gocompat::json {

template <JsonRecord R>
struct ValueReader<R> {
  using Declaration = decltype(R::json_fields());
  static constexpr Declaration kFields = R::json_fields();
  static_assert(keys_are_distinct(kFields.keys),
                "a record's keys must differ, also after case folding");

  [[nodiscard]] static std::expected<void, Error> check(internal::History history) {
    TESSEL_TRY_VOID(history.expect(RawKind::Object, kTargetStruct));
    return internal::with_stack_guard([&]() -> std::expected<void, Error> {
      static constexpr auto kCheckers = checkers(std::make_index_sequence<kCount>());
      internal::Fields fields(history, kFields.keys);
      while (std::optional<internal::Fields::Group> group = fields.next()) {
        TESSEL_TRY_VOID(kCheckers[group->field](group->history));
      }
      return {};
    });
  }

  [[nodiscard]] static std::expected<void, Error> read(internal::History history, R& out) {
    TESSEL_TRY_VOID(history.expect(RawKind::Object, kTargetStruct));
    return internal::with_stack_guard([&]() -> std::expected<void, Error> {
      static constexpr auto kReaders = readers(std::make_index_sequence<kCount>());
      internal::Fields fields(history, kFields.keys);
      while (std::optional<internal::Fields::Group> group = fields.next()) {
        TESSEL_TRY_VOID(kReaders[group->field](group->history, out));
      }
      return {};
    });
  }

  // The members are grouped once; each field is examined and built from its group at once.
  [[nodiscard]] static std::expected<void, Error> check_and_read(internal::History history,
                                                                 R& out) {
    TESSEL_TRY_VOID(history.expect(RawKind::Object, kTargetStruct));
    return internal::with_stack_guard([&]() -> std::expected<void, Error> {
      static constexpr auto kCheckingReaders = checking_readers(std::make_index_sequence<kCount>());
      internal::Fields fields(history, kFields.keys);
      while (std::optional<internal::Fields::Group> group = fields.next()) {
        TESSEL_TRY_VOID(kCheckingReaders[group->field](group->history, out));
      }
      return {};
    });
  }

 private:
  static constexpr std::size_t kCount = Declaration::kCount;
  template <std::size_t I>
  using Member = typename Declaration::template MemberAt<I>;

  template <std::size_t I>
  [[nodiscard]] static std::expected<void, Error> check_field(internal::History history) {
    return ValueReader<Member<I>>::check(history);
  }
  template <std::size_t I>
  [[nodiscard]] static std::expected<void, Error> read_field(internal::History history, R& out) {
    return ValueReader<Member<I>>::read(history, out.*(std::get<I>(kFields.fields).member));
  }
  template <std::size_t I>
  [[nodiscard]] static std::expected<void, Error> check_and_read_field(internal::History history,
                                                                       R& out) {
    return json::check_and_read<Member<I>>(history, out.*(std::get<I>(kFields.fields).member));
  }

  using Checker = std::expected<void, Error> (*)(internal::History);
  using Reader = std::expected<void, Error> (*)(internal::History, R&);
  template <std::size_t... I>
  static constexpr std::array<Checker, kCount> checkers(std::index_sequence<I...>) {
    return {&check_field<I>...};
  }
  template <std::size_t... I>
  static constexpr std::array<Reader, kCount> readers(std::index_sequence<I...>) {
    return {&read_field<I>...};
  }
  template <std::size_t... I>
  static constexpr std::array<Reader, kCount> checking_readers(std::index_sequence<I...>) {
    return {&check_and_read_field<I>...};
  }
};

}  // namespace tessel::gocompat::json
