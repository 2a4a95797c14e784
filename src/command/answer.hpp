// Answering a call with the outcome of a command's work. A value is written as compact JSON as an
// ordinary JSON writer writes it (texts escaped only where JSON must, & < > as they are), its
// times and free-form values in the compatible forms; a value that cannot be written rejects the
// call with "JSON error: {reason}"; no value answers null; a failure rejects with its display text
// unchanged, which is the one place where an operation's error becomes text.
#pragma once

#include <concepts>
#include <cstddef>
#include <expected>
#include <span>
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

// About how many bytes of text each run of a long list holds.
inline constexpr std::size_t kAnswerRunBytes = std::size_t{1} << 20;

namespace answers {

// What a call is rejected with when its value cannot be written.
inline std::string json_error(const gocompat::json::Error& error) {
  return "JSON error: " + error.display();
}

// Answers `request` with `value` written as one text.
template <typename T>
void in_one_text(CommandRequest& request, const T& value) {
  auto text = gocompat::json::to_vec_plain_compact(value);
  if (!text) return request.reject(json_error(text.error()));
  request.resolve(std::move(*text));
}

// A list's text in runs, as gocompat::json::PlainCompactRuns writes it.
template <typename T>
class ListRuns final : public AnswerRuns {
 public:
  explicit ListRuns(const gocompat::json::PlainCompactRuns<T>& runs) : runs_(&runs) {}

  std::size_t size() const override { return runs_->size(); }
  std::size_t count() const override { return runs_->runs(); }
  std::expected<void, std::string> append(std::size_t run, std::string& output) const override {
    auto written = runs_->append(run, output);
    if (!written) return std::unexpected(json_error(written.error()));
    return {};
  }

 private:
  const gocompat::json::PlainCompactRuns<T>* runs_;
};

}  // namespace answers

// Answers `request` with the list `values`, written once to learn its length and whether it can be
// written at all (a value that cannot rejects the call, as for any answer), then handed on in runs
// (AnswerRuns): a long list reaches the page a run at a time as it is written.
template <typename T, typename Allocator>
requires(!std::same_as<T, bool>) void answer_value(CommandRequest& request,
                                                   const std::vector<T, Allocator>& values) {
  if (values.empty()) return answers::in_one_text(request, values);
  const auto runs = gocompat::json::PlainCompactRuns<T>::measure(
      std::span<const T>(values), base::work_threads(values.size(), kValuesPerAnswerPart),
      kAnswerRunBytes);
  if (!runs) return request.reject(answers::json_error(runs.error()));
  request.resolve_runs(answers::ListRuns<T>(*runs));
}

// Answers `request` with `value`.
template <typename T>
void answer_value(CommandRequest& request, const T& value) {
  answers::in_one_text(request, value);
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
