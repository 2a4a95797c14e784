// Answering a call with the outcome of a command's work. A value is written as compact JSON as an
// ordinary JSON writer writes it (texts escaped only where JSON must, & < > as they are), its
// times and free-form values in the compatible forms; a value that cannot be written rejects the
// call with "JSON error: {reason}"; no value answers null; a failure rejects with its display text
// unchanged, which is the one place where an operation's error becomes text.
#pragma once

#include <concepts>
#include <cstddef>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "command/command_error.hpp"
#include "command/request.hpp"
#include "tessel/base/parts.hpp"
#include "tessel/gocompat/json/ser.hpp"

namespace tessel {

// A list of at least this many values per part is written on a few threads (base::work_threads):
// the task list of a large workspace is tens of megabytes of text, which the page waits for
// before its first card.
inline constexpr std::size_t kValuesPerAnswerPart = 4096;

template <typename T>
std::expected<std::string, gocompat::json::Error> answer_text(const T& value) {
  return gocompat::json::to_vec_plain_compact(value);
}

template <typename T, typename Allocator>
requires(!std::same_as<T, bool>) std::expected<std::string, gocompat::json::Error> answer_text(
    const std::vector<T, Allocator>& values) {
  return gocompat::json::to_vec_plain_compact_in_parts(
      values, base::work_threads(values.size(), kValuesPerAnswerPart));
}

// Answers `request` with `value`.
template <typename T>
void answer_value(CommandRequest& request, const T& value) {
  auto text = answer_text(value);
  if (!text) return request.reject("JSON error: " + text.error().display());
  request.resolve(std::move(*text));
}

// Answers `request` with the outcome of work that gives a value or fails.
template <typename T>
void answer(CommandRequest& request, const std::expected<T, CommandError>& outcome) {
  if (!outcome) return request.reject(outcome.error().display());
  answer_value(request, *outcome);
}

// Answers `request` with null, or rejects it with the failure's text.
inline void answer(CommandRequest& request, const std::expected<void, CommandError>& outcome) {
  if (!outcome) return request.reject(outcome.error().display());
  request.resolve("null");
}

}  // namespace tessel
