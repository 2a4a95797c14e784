// A calendar day as text, YYYY-MM-DD: how a standup's day is stored and exchanged. Days compare
// as text, byte by byte, which for four-digit years is calendar order. A day read from a stored
// record is kept as written; only what the user types is checked (Day::parse).
#pragma once

#include <compare>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "tessel/domain/refusal.hpp"
#include "tessel/gocompat/json/stored_as_text.hpp"
#include "tessel/time/time.hpp"

namespace tessel::domain {

class Day {
 public:
  // The empty text: the value of a day field that a stored record lacks.
  Day() = default;

  // Returns `text` as a day if it is a real calendar day in the form YYYY-MM-DD (years 0000 to
  // 9999), else the refusal "not a calendar day: {quoted text}".
  [[nodiscard]] static std::expected<Day, Refusal> parse(std::string_view text);

  // Returns the calendar day of `time` in the time's own offset; a year beyond 9999 gives more
  // than four year digits, a negative year a leading "-".
  [[nodiscard]] static Day of(const time::GoTime& time);

  // Returns `text` as a day without checking it, as a stored record holds it.
  [[nodiscard]] static Day unchecked(std::string text) { return Day(std::move(text)); }

  // Returns the day's text.
  const std::string& text() const { return text_; }
  // The day's text to fill in place: the codec reads a stored day into it unchecked.
  std::string& text() { return text_; }

  friend bool operator==(const Day&, const Day&) = default;
  friend std::strong_ordering operator<=>(const Day& a, const Day& b) {
    return a.text_ <=> b.text_;
  }

 private:
  explicit Day(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// Returns success when a standup may be written for `day` while the current day is `today`
// (every day from 1000-01-01 up to today), else the refusal "{day} is not a day a standup can be
// written for" or "{day} has not happened yet".
[[nodiscard]] std::expected<void, Refusal> check_standup_day(const Day& day, const Day& today);

}  // namespace tessel::domain

// A stored day is read and written as its text, kept as written even when it is no calendar day.
template <>
inline constexpr bool tessel::gocompat::json::kStoredAsText<tessel::domain::Day> = true;
