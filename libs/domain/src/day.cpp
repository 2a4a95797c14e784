/*
 * Makes days from text or from a time, and rules on whether a standup may be written for a day.
 * Parsing admits real dates of exactly ten characters, while Day::of formats whatever year it is
 * given, so its result may not parse back.
 */
#include "tessel/domain/day.hpp"

#include "tessel/gocompat/quote.hpp"

namespace tessel::domain {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Does no checking: the characters must already be known to be digits.
int number_at(std::string_view text, std::size_t index, std::size_t count) {
  int value = 0;
  for (std::size_t i = index; i < index + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

bool is_calendar_day(std::string_view text) {
  // The length is tested first, which keeps the fixed indexes below in range.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!is_digit(text[i])) return false;
  }
  const int year = number_at(text, 0, 4);
  const int month = number_at(text, 5, 2);
  const int day = number_at(text, 8, 2);
  return month >= 1 && month <= 12 && day >= 1 && day <= time::days_in_month(year, month);
}

}  // namespace

std::expected<Day, Refusal> Day::parse(std::string_view text) {
  if (!is_calendar_day(text)) {
    return std::unexpected(Refusal("not a calendar day: " + gocompat::quote(text)));
  }
  return Day(std::string(text));
}

Day Day::of(const time::GoTime& time) {
  const time::CivilDate date = time.date();
  std::string text;
  time::push_int(text, date.year, 4);
  text += '-';
  time::push_int(text, date.month, 2);
  text += '-';
  time::push_int(text, date.day, 2);
  return Day(std::move(text));
}

std::expected<void, Refusal> check_standup_day(const Day& day, const Day& today) {
  // Days compare as text, so an empty day also sorts below the bound and is refused here.
  if (day.text() < std::string_view("1000-01-01")) {
    return std::unexpected(Refusal(day.text() + " is not a day a standup can be written for"));
  }
  if (day > today) return std::unexpected(Refusal(day.text() + " has not happened yet"));
  return {};
}

}  // namespace tessel::domain
