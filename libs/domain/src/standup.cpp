/*
 * Stores a day as a JSON string and reads it back without a calendar check, so text that
 * Day::parse would refuse survives loading.
 */
#include "tessel/domain/standup.hpp"

#include "tessel/gocompat/expected.hpp"

namespace tessel::domain {

gocompat::json::WriteResult write_value(gocompat::json::Compact& compact, const Day& day) {
  compact.write_str(day.text());
  return {};
}

}  // namespace tessel::domain

namespace tessel::gocompat::json {

std::expected<void, Error> ValueReader<domain::Day>::read(History history, domain::Day& out) {
  std::string text;
  TESSEL_TRY_VOID(read_string(history, text));
  out = domain::Day::unchecked(std::move(text));
  return {};
}

}  // namespace tessel::gocompat::json
