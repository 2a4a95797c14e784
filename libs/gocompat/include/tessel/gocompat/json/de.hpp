// The readers of the compatible codec: how each target type is read from its History with the
// earlier generation's rules for repeated keys, nulls and zero values.
//
// Every read is two passes over one scanned tree. `ValueReader<T>::check` is the checking pass:
// it examines every occurrence the earlier generation would have decoded and gives the first
// error it would have reported, building nothing. `ValueReader<T>::read` is the building pass: it
// builds the value from the occurrences that decide it into `out`, which starts at the type's zero
// value. A target type is readable when ValueReader is specialised for it; records are in
// record_reader.hpp, and a type stored as a JSON string opts in through kStoredAsText.
//
// Where the two passes would examine the same occurrences, which is so whenever a history holds
// one occurrence (no key repeats in an object, the normal case), they are run as one:
// `ValueReader<T>::check_and_read`, where a reader offers it, gives exactly the result of check
// followed, when it succeeds, by read, and reads each occurrence once. Where a history holds more
// than one occurrence, it runs the two passes over that history.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tessel/base/expected.hpp"
#include "tessel/gocompat/json/any.hpp"
#include "tessel/gocompat/json/error.hpp"
#include "tessel/gocompat/json/internal/element_columns.hpp"
#include "tessel/gocompat/json/internal/history.hpp"
#include "tessel/gocompat/json/internal/stack_guard.hpp"
#include "tessel/gocompat/json/internal/time_field.hpp"
#include "tessel/gocompat/json/raw_json.hpp"
#include "tessel/gocompat/json/scan.hpp"
#include "tessel/gocompat/json/stored_as_text.hpp"

namespace tessel::gocompat::json {

template <typename T>
struct ValueReader;

template <typename T>
concept Readable = requires(internal::History history, T& out) {
  { ValueReader<T>::check(history) } -> std::same_as<std::expected<void, Error>>;
  { ValueReader<T>::read(history, out) } -> std::same_as<std::expected<void, Error>>;
};

// A readable type whose reader also runs both passes as one.
template <typename T>
concept ReadableInOnePass = Readable<T> && requires(internal::History history, T& out) {
  { ValueReader<T>::check_and_read(history, out) } -> std::same_as<std::expected<void, Error>>;
};

// Returns what the checking pass over `history` gives and, when it succeeds, what the building
// pass gives, building into `out`; in one pass where T's reader offers one.
template <Readable T>
[[nodiscard]] std::expected<void, Error> check_and_read(internal::History history, T& out) {
  if constexpr (ReadableInOnePass<T>) {
    return ValueReader<T>::check_and_read(history, out);
  } else {
    TESSEL_TRY_VOID(ValueReader<T>::check(history));
    return ValueReader<T>::read(history, out);
  }
}

// ---- Scalars: every non-null occurrence must have the right kind; the last one gives the value.

// Returns the type error of the first non-null occurrence that is not a string.
[[nodiscard]] std::expected<void, Error> check_string(internal::History history);
// Sets `out` to the text of the last non-null occurrence (empty when none), or returns the error
// of check_string.
[[nodiscard]] std::expected<void, Error> read_string(internal::History history, std::string& out);

// Returns the type error of the first non-null occurrence that is not a boolean.
[[nodiscard]] std::expected<void, Error> check_bool(internal::History history);
// Sets `out` to the last non-null occurrence (false when none), or returns check_bool's error.
[[nodiscard]] std::expected<void, Error> read_bool(internal::History history, bool& out);

// Sets `out` to the last non-null occurrence (0 when none); every non-null occurrence must be a
// number that parses as an "int", and the first that does not gives the error, in document order.
[[nodiscard]] std::expected<void, Error> read_int(internal::History history, std::int64_t& out);
// The same with float64 numbers.
[[nodiscard]] std::expected<void, Error> read_float(internal::History history, double& out);

// Ok when every number inside `value`, at any depth, parses as a float64; otherwise the number
// error of the first failure met by a last-in, first-out walk (so the last bad number in
// document order of any one container). Uses no recursion.
[[nodiscard]] std::expected<void, Error> check_any(Raw value);

template <>
struct ValueReader<std::string> {
  [[nodiscard]] static std::expected<void, Error> check(internal::History history) {
    return check_string(history);
  }
  [[nodiscard]] static std::expected<void, Error> read(internal::History history,
                                                       std::string& out) {
    return read_string(history, out);
  }
  // Reading checks every occurrence's kind, as the checking pass does.
  [[nodiscard]] static std::expected<void, Error> check_and_read(internal::History history,
                                                                 std::string& out) {
    return read_string(history, out);
  }
};

template <StoredAsText T>
struct ValueReader<T> {
  [[nodiscard]] static std::expected<void, Error> check(internal::History history) {
    return check_string(history);
  }
  [[nodiscard]] static std::expected<void, Error> read(internal::History history, T& out) {
    return read_string(history, out.text());
  }
  [[nodiscard]] static std::expected<void, Error> check_and_read(internal::History history,
                                                                 T& out) {
    return read_string(history, out.text());
  }
};

template <>
struct ValueReader<bool> {
  [[nodiscard]] static std::expected<void, Error> check(internal::History history) {
    return check_bool(history);
  }
  [[nodiscard]] static std::expected<void, Error> read(internal::History history, bool& out) {
    return read_bool(history, out);
  }
  [[nodiscard]] static std::expected<void, Error> check_and_read(internal::History history,
                                                                 bool& out) {
    return read_bool(history, out);
  }
};

template <>
struct ValueReader<std::int64_t> {
  [[nodiscard]] static std::expected<void, Error> check(internal::History history) {
    std::int64_t ignored = 0;
    return read_int(history, ignored);
  }
  [[nodiscard]] static std::expected<void, Error> read(internal::History history,
                                                       std::int64_t& out) {
    return read_int(history, out);
  }
  [[nodiscard]] static std::expected<void, Error> check_and_read(internal::History history,
                                                                 std::int64_t& out) {
    return read_int(history, out);
  }
};

template <>
struct ValueReader<double> {
  [[nodiscard]] static std::expected<void, Error> check(internal::History history) {
    double ignored = 0;
    return read_float(history, ignored);
  }
  [[nodiscard]] static std::expected<void, Error> read(internal::History history, double& out) {
    return read_float(history, out);
  }
  [[nodiscard]] static std::expected<void, Error> check_and_read(internal::History history,
                                                                 double& out) {
    return read_float(history, out);
  }
};

// A time: every non-null occurrence must be a time literal; the last non-null one gives the
// value, so a null never clears a time; none gives the zero time.
template <>
struct ValueReader<time::GoTime> {
  [[nodiscard]] static std::expected<void, Error> check(internal::History history) {
    return internal::check_time_field(history.occurrences());
  }
  [[nodiscard]] static std::expected<void, Error> read(internal::History history,
                                                       time::GoTime& out) {
    TESSEL_TRY(out, internal::read_time_field(history.occurrences()));
    return {};
  }
  [[nodiscard]] static std::expected<void, Error> check_and_read(internal::History history,
                                                                 time::GoTime& out) {
    TESSEL_TRY(out, internal::check_and_read_time_field(history.occurrences()));
    return {};
  }
};

// A dynamic value: every occurrence is checked for numbers that fit a float64; the last
// occurrence, null included, gives the value.
template <>
struct ValueReader<GoAny> {
  [[nodiscard]] static std::expected<void, Error> check(internal::History history) {
    for (const Raw& occurrence : history.occurrences()) TESSEL_TRY_VOID(check_any(occurrence));
    return {};
  }
  [[nodiscard]] static std::expected<void, Error> read(internal::History history, GoAny& out) {
    TESSEL_TRY(out, any_from_raw(history.occurrences().back()));
    return {};
  }
  // Building fails exactly when some number does not fit a float64; the checking pass's walk
  // then names the failure it meets first.
  [[nodiscard]] static std::expected<void, Error> check_and_read(internal::History history,
                                                                 GoAny& out) {
    if (history.occurrences().size() != 1) {
      TESSEL_TRY_VOID(check(history));
      return read(history, out);
    }
    const Raw occurrence = history.occurrences().front();
    std::expected<GoAny, Error> value = any_from_raw(occurrence);
    if (!value) {
      TESSEL_TRY_VOID(check_any(occurrence));
      return std::unexpected(std::move(value).error());
    }
    out = std::move(*value);
    return {};
  }
};

// Raw JSON: the source text of the last occurrence, null included, byte for byte.
template <>
struct ValueReader<RawJson> {
  [[nodiscard]] static std::expected<void, Error> check(internal::History) { return {}; }
  [[nodiscard]] static std::expected<void, Error> read(internal::History history, RawJson& out) {
    out = RawJson::from_raw(history.occurrences().back());
    return {};
  }
  [[nodiscard]] static std::expected<void, Error> check_and_read(internal::History history,
                                                                 RawJson& out) {
    return read(history, out);
  }
};

// An optional value: in the building pass only the occurrences after the last null count, and
// none makes it absent; in the checking pass every non-null occurrence is examined, also those a
// later null discards.
template <typename T>
struct ValueReader<std::optional<T>> {
  [[nodiscard]] static std::expected<void, Error> check(internal::History history) {
    if (!history.has_non_null()) return {};
    // Null occurrences add nothing to any inner check, so the whole history can be handed on.
    return internal::with_stack_guard([&] { return ValueReader<T>::check(history); });
  }
  [[nodiscard]] static std::expected<void, Error> read(internal::History history,
                                                       std::optional<T>& out) {
    internal::History counted = history.after_last_null();
    if (counted.empty()) {
      out.reset();
      return {};
    }
    return internal::with_stack_guard([&]() -> std::expected<void, Error> {
      T value{};
      TESSEL_TRY_VOID(ValueReader<T>::read(counted, value));
      out.emplace(std::move(value));
      return {};
    });
  }
  // Without a null both passes hand the inner reader the whole history, which builds the value in
  // its place (on an error the read is given up, whatever the place holds).
  [[nodiscard]] static std::expected<void, Error> check_and_read(internal::History history,
                                                                 std::optional<T>& out) {
    if (history.after_last_null().occurrences().size() != history.occurrences().size()) {
      TESSEL_TRY_VOID(check(history));
      return read(history, out);
    }
    return internal::with_stack_guard([&]() -> std::expected<void, Error> {
      return json::check_and_read<T>(history, out.emplace());
    });
  }
};

// A list: element i is read from the elements at position i of the array occurrences, so a
// repeated list reuses and merges its earlier elements. The checking pass examines every element
// of every occurrence, position by position.
template <typename T>
struct ValueReader<std::vector<T>> {
  [[nodiscard]] static std::expected<void, Error> check(internal::History history) {
    TESSEL_TRY_VOID(history.expect(RawKind::Array, kTargetSlice));
    return internal::with_stack_guard([&]() -> std::expected<void, Error> {
      std::size_t length = internal::longest_array(history.occurrences());
      internal::ElementColumns columns(history.occurrences());
      for (std::size_t i = 0; i < length; ++i) {
        TESSEL_TRY_VOID(ValueReader<T>::check(columns.next()));
      }
      return {};
    });
  }
  [[nodiscard]] static std::expected<void, Error> read(internal::History history,
                                                       std::vector<T>& out) {
    TESSEL_TRY_VOID(history.expect(RawKind::Array, kTargetSlice));
    return internal::with_stack_guard([&]() -> std::expected<void, Error> {
      internal::ListOccurrences counted = internal::counted_list_occurrences(history);
      out.clear();
      out.reserve(counted.length);
      if (counted.arrays.size() == 1) {
        Raw array = counted.arrays.front();
        for (std::size_t i = 0; i < counted.length; ++i) {
          Raw element = array.element(i);
          TESSEL_TRY_VOID(ValueReader<T>::read(internal::History(std::span<const Raw>(&element, 1)),
                                               out.emplace_back()));
        }
        return {};
      }
      internal::ElementColumns columns(counted.arrays);
      for (std::size_t i = 0; i < counted.length; ++i) {
        TESSEL_TRY_VOID(ValueReader<T>::read(columns.next(), out.emplace_back()));
      }
      return {};
    });
  }
  // A single occurrence gives each position one element, examined and built at once.
  [[nodiscard]] static std::expected<void, Error> check_and_read(internal::History history,
                                                                 std::vector<T>& out) {
    if (history.occurrences().size() != 1) {
      TESSEL_TRY_VOID(check(history));
      return read(history, out);
    }
    TESSEL_TRY_VOID(history.expect(RawKind::Array, kTargetSlice));
    return internal::with_stack_guard([&]() -> std::expected<void, Error> {
      const Raw array = history.occurrences().front();
      out.clear();
      out.reserve(array.size());
      for (std::size_t i = 0; i < array.size(); ++i) {
        const Raw element = array.element(i);
        TESSEL_TRY_VOID(json::check_and_read<T>(
            internal::History(std::span<const Raw>(&element, 1)), out.emplace_back()));
      }
      return {};
    });
  }
};

// A string-keyed map such as std::map<std::string, V>.
template <typename M>
concept TextKeyedMap = std::same_as<typename M::key_type, std::string> &&
    requires(M map, std::string key, typename M::mapped_type value) {
  map.insert_or_assign(std::move(key), std::move(value));
};

namespace internal {

// Sets the members of a map read in document order; a later equal key replaces the value. A map
// that can take members unordered (FlatMap) takes each at its end and is put in order once, when
// the filler goes, so that the keys of a damaged file in any order cost n log n rather than n
// squared.
template <TextKeyedMap M>
class MapFiller {
 public:
  explicit MapFiller(M& out) : out_(out) {}
  MapFiller(const MapFiller&) = delete;
  MapFiller& operator=(const MapFiller&) = delete;
  ~MapFiller() {
    if constexpr (kAppends) {
      if (unordered_) out_.restore_order();
    }
  }

  void set(std::string key, typename M::mapped_type&& value) {
    if constexpr (kAppends) {
      out_.append_unordered(std::move(key), unordered_) = std::move(value);
    } else {
      out_.insert_or_assign(std::move(key), std::move(value));
    }
  }

 private:
  static constexpr bool kAppends = requires(M map, std::string key, bool out_of_order) {
    map.append_unordered(std::move(key), out_of_order);
    map.restore_order();
  };

  M& out_;
  bool unordered_ = false;
};

}  // namespace internal

// A map: the members of all its object occurrences (building pass: those after the last null), in
// document order, each value read from its own member alone; a later equal key (compared after
// unescaping, without folding) replaces the value and keeps its place.
template <TextKeyedMap M>
struct ValueReader<M> {
  using Value = typename M::mapped_type;

  [[nodiscard]] static std::expected<void, Error> check(internal::History history) {
    TESSEL_TRY_VOID(history.expect(RawKind::Object, kTargetMap));
    return internal::with_stack_guard([&]() -> std::expected<void, Error> {
      for (const Raw& occurrence : history.occurrences()) {
        for (std::size_t m = 0; m < occurrence.size(); ++m) {
          Raw value = occurrence.member_value(m);
          TESSEL_TRY_VOID(
              ValueReader<Value>::check(internal::History(std::span<const Raw>(&value, 1))));
        }
      }
      return {};
    });
  }
  [[nodiscard]] static std::expected<void, Error> read(internal::History history, M& out) {
    TESSEL_TRY_VOID(history.expect(RawKind::Object, kTargetMap));
    return internal::with_stack_guard([&]() -> std::expected<void, Error> {
      out.clear();
      internal::MapFiller<M> filler(out);
      for (const Raw& occurrence : history.after_last_null().occurrences()) {
        if (occurrence.kind() != RawKind::Object) continue;
        for (std::size_t m = 0; m < occurrence.size(); ++m) {
          Raw raw_value = occurrence.member_value(m);
          Value value{};
          TESSEL_TRY_VOID(ValueReader<Value>::read(
              internal::History(std::span<const Raw>(&raw_value, 1)), value));
          filler.set(string_text(occurrence.member_key(m)), std::move(value));
        }
      }
      return {};
    });
  }
  // A single occurrence: its members in document order, each value examined and built at once.
  [[nodiscard]] static std::expected<void, Error> check_and_read(internal::History history,
                                                                 M& out) {
    if (history.occurrences().size() != 1) {
      TESSEL_TRY_VOID(check(history));
      return read(history, out);
    }
    TESSEL_TRY_VOID(history.expect(RawKind::Object, kTargetMap));
    return internal::with_stack_guard([&]() -> std::expected<void, Error> {
      const Raw object = history.occurrences().front();
      out.clear();
      if constexpr (requires { out.reserve(object.size()); }) out.reserve(object.size());
      internal::MapFiller<M> filler(out);
      for (std::size_t m = 0; m < object.size(); ++m) {
        const Raw raw_value = object.member_value(m);
        Value value{};
        TESSEL_TRY_VOID(json::check_and_read<Value>(
            internal::History(std::span<const Raw>(&raw_value, 1)), value));
        filler.set(string_text(object.member_key(m)), std::move(value));
      }
      return {};
    });
  }
};

}  // namespace tessel::gocompat::json
