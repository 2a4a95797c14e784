// Calls commands the way the page does, without a display: a request with JSON arguments goes
// through the dispatcher to the command's body on a worker, and the answer is awaited.
#pragma once

#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "command/request.hpp"
#include "command/worker_pool.hpp"

namespace tessel::testing {

// How a call settled: resolved with JSON text, or rejected with a text.
struct Answer {
  bool resolved = false;
  std::string text;

  bool operator==(const Answer&) const = default;
};

inline void PrintTo(const Answer& answer, std::ostream* out) {
  *out << (answer.resolved ? "resolved " : "rejected ") << answer.text.substr(0, 300);
}

inline Answer resolved(std::string json) { return {true, std::move(json)}; }
inline Answer rejected(std::string text) { return {false, std::move(text)}; }

// A responder that hands its answer to a future.
class RecordingResponder final : public Responder {
 public:
  explicit RecordingResponder(std::promise<Answer> answer) : answer_(std::move(answer)) {}
  void resolve(std::string json_text) override {
    answer_.set_value(resolved(std::move(json_text)));
  }
  void reject(std::string text) override { answer_.set_value(rejected(std::move(text))); }

 private:
  std::promise<Answer> answer_;
};

// Runs each task at once on the caller's thread.
class InlineRunner final : public TaskRunner {
 public:
  void spawn(std::move_only_function<void()> task) override { task(); }
};

// Calls command `name` with `arguments` in `context` through the command handler and returns the
// answer (waiting for it when the body runs on `runner`'s threads).
Answer call(TaskRunner& runner, const CommandContext& context, std::string_view name,
            CommandArguments arguments);

// Calls with JSON text arguments (parsed as the channel parses them).
Answer call_json(TaskRunner& runner, const CommandContext& context, std::string_view name,
                 std::string_view arguments_json);

}  // namespace tessel::testing
