// One call of a command from the page: its name, its arguments and the means to answer it exactly
// once. The shell builds a request for every message of the command channel; the dispatcher hands
// it to the command's body on a worker thread, and the body reads its arguments from it and
// answers through it. A request may be answered from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "command/arguments.hpp"
#include "command/channel.hpp"

namespace tessel {

namespace state {
class AppState;
}
class AppHandle;

// A long answer's text cut into runs that, joined in order, are the whole of it, each written when
// asked for, on any thread: so the text can be handed on as it is written, without being held
// whole. Lives only for the call of Responder::resolve_runs it is handed to.
class AnswerRuns {
 public:
  virtual ~AnswerRuns() = default;
  // The whole text's length in bytes.
  [[nodiscard]] virtual std::size_t size() const = 0;
  // How many runs there are: at least one.
  [[nodiscard]] virtual std::size_t count() const = 0;
  // Appends run `run`'s text to `output`, or gives why it could not be written (the text the call
  // is then rejected with). Safe to call for different runs at once.
  [[nodiscard]] virtual std::expected<void, std::string> append(std::size_t run,
                                                                std::string& output) const = 0;
  // The whole text, or why it could not be written.
  [[nodiscard]] std::expected<std::string, std::string> joined() const;
};

// Settles one call of the page. The request calls exactly one of these, once.
class Responder {
 public:
  virtual ~Responder() = default;
  // Resolves the page's call with the value that `json_text` writes.
  virtual void resolve(std::string json_text) = 0;
  // Resolves the page's call with the value that the text of `runs` writes, and is done with
  // `runs` when it returns. Unless a responder hands the runs on as they are written, they are
  // joined and resolved as one text.
  virtual void resolve_runs(const AnswerRuns& runs);
  // Rejects the page's call with an Error whose message is `text`.
  virtual void reject(std::string text) = 0;
};

// What the shell supplies to every command besides its arguments: the one shared state, the
// application handle (for the pickers) and the page the call came from (for event channels).
struct CommandContext {
  state::AppState* state = nullptr;
  AppHandle* app = nullptr;
  std::shared_ptr<EventSink> page;
};

class CommandRequest {
 public:
  CommandRequest(std::string name, CommandArguments arguments, std::unique_ptr<Responder> responder,
                 CommandContext context)
      : name_(std::move(name)),
        arguments_(std::move(arguments)),
        responder_(std::move(responder)),
        context_(std::move(context)) {}

  CommandRequest(CommandRequest&&) noexcept = default;
  CommandRequest& operator=(CommandRequest&&) noexcept = default;

  const std::string& name() const { return name_; }
  const CommandArguments& arguments() const { return arguments_; }
  // The shared state; never read from the arguments.
  state::AppState& state() const { return *context_.state; }
  // Returns whether the call has a shared state (every call of the shell has).
  bool has_state() const { return context_.state != nullptr; }
  // The application handle; never read from the arguments.
  AppHandle& app() const { return *context_.app; }

  // Returns the argument under `key` read as a T, or the rejection text for it.
  template <typename T>
  [[nodiscard]] std::expected<T, std::string> get(std::string_view key) const {
    return read_argument<T>(arguments_, name_, key);
  }

  // Moves out the member `key` that the page sent as bytes; none when it sent no such member (or
  // it was taken already).
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> take_attached_bytes(std::string_view key);

  // Returns the event channel to the page that the reference under `key` names, or the
  // rejection text for it.
  [[nodiscard]] std::expected<Channel, std::string> channel(std::string_view key) const;

  // Whether the call is still waiting for its answer.
  bool open() const { return responder_ != nullptr; }
  // Resolves the call with `json_text`; later answers are ignored.
  void resolve(std::string json_text);
  // Resolves the call with the text of `runs` (see Responder::resolve_runs); later answers are
  // ignored.
  void resolve_runs(const AnswerRuns& runs);
  // Rejects the call with `text`; later answers are ignored.
  void reject(std::string text);
  // Puts `responder` in the place of the request's own, which it returns (null once answered).
  [[nodiscard]] std::unique_ptr<Responder> replace_responder(std::unique_ptr<Responder> responder);

 private:
  std::string name_;
  CommandArguments arguments_;
  std::unique_ptr<Responder> responder_;
  CommandContext context_;
};

}  // namespace tessel
