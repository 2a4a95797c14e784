/*
 * Reads scanned JSON scalars into C++ values, or only checks that they fit. Most functions take a
 * History, the occurrences of one key, and have expect test the kinds before any value is read.
 * The last occurrence that is not null then decides the result, and with none the output becomes
 * empty, false or zero. Outputs are written only after the checks have passed. check_any instead
 * walks a single value of any shape.
 */
#include "tessel/gocompat/json/de.hpp"

#include <algorithm>

#include "tessel/gocompat/json/number.hpp"

namespace tessel::gocompat::json {

using internal::History;
using internal::InlineVector;
namespace {

// Parses only for the error; the number itself is dropped.
std::expected<void, Error> check_float(Raw number) {
  TESSEL_TRY_VOID(parse_float(number.slice(), kTargetFloat64));
  return {};
}

}  // namespace

std::expected<void, Error> check_string(History history) {
  return history.expect(RawKind::String, kTargetString);
}

std::expected<void, Error> read_string(History history, std::string& out) {
  // A lone string needs neither the kind check nor the search for the last value.
  if (history.occurrences().size() == 1 &&
      history.occurrences().front().kind() == RawKind::String) {
    // One string, as a key stored once gives.
    const Raw text = history.occurrences().front();
    if (text.is_plain_string()) {
      out.assign(text.string_body());
    } else {
      out.clear();
      unquote_into(out, text.string_body());
    }
    return {};
  }
  TESSEL_TRY_VOID(history.expect(RawKind::String, kTargetString));
  out.clear();
  // Nulls are passed over: "a" followed by null gives "a".
  if (std::optional<Raw> last = history.last_non_null()) append_string_text(out, *last);
  return {};
}

std::expected<void, Error> check_bool(History history) {
  return history.expect(RawKind::Bool, kTargetBool);
}

std::expected<void, Error> read_bool(History history, bool& out) {
  TESSEL_TRY_VOID(history.expect(RawKind::Bool, kTargetBool));
  std::optional<Raw> last = history.last_non_null();
  out = last && last->bool_value();
  return {};
}

std::expected<void, Error> read_int(History history, std::int64_t& out) {
  TESSEL_TRY_VOID(history.expect(RawKind::Number, kTargetInt));
  std::int64_t value = 0;
  // Each number is parsed, not just the last, so a bad earlier one fails the read even when a
  // later one would replace it. 1, null, 2 gives 2.
  for (const Raw& occurrence : history.occurrences()) {
    if (occurrence.is_null()) continue;
    TESSEL_TRY(value, parse_int(occurrence.slice(), kTargetInt));
  }
  out = value;
  return {};
}

std::expected<void, Error> read_float(History history, double& out) {
  TESSEL_TRY_VOID(history.expect(RawKind::Number, kTargetFloat64));
  double value = 0;
  for (const Raw& occurrence : history.occurrences()) {
    if (occurrence.is_null()) continue;
    TESSEL_TRY(value, parse_float(occurrence.slice(), kTargetFloat64));
  }
  out = value;
  return {};
}

// Only numbers can fail here. Containers are walked with an explicit stack, so deep nesting does
// not deepen the call stack.
std::expected<void, Error> check_any(Raw value) {
  switch (value.kind()) {
    case RawKind::Null:
    case RawKind::Bool:
    case RawKind::String:
      return {};
    case RawKind::Number:
      return check_float(value);
    case RawKind::Array:
    case RawKind::Object:
      break;
  }
  InlineVector<Raw, 16> work;
  work.push_back(value);
  while (!work.empty()) {
    // Copied before the pop, since pushing its children may reuse the slot.
    Raw next = work.back();
    work.pop_back();
    switch (next.kind()) {
      case RawKind::Number:
        TESSEL_TRY_VOID(check_float(next));
        break;
      case RawKind::Array:
        for (std::size_t i = 0; i < next.size(); ++i) work.push_back(next.element(i));
        break;
      case RawKind::Object:
        for (std::size_t i = 0; i < next.size(); ++i) work.push_back(next.member_value(i));
        break;
      default:
        break;
    }
  }
  return {};
}

}  // namespace tessel::gocompat::json
