#include "command_registry/dispatcher.hpp"

#include <fmt/format.h>

#include <exception>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

#include "app/app_state.hpp"
#include "tessel/migration/folder_gate.hpp"

namespace tessel::command_registry {
namespace {

// Whether the command reads or writes records, and so must wait while a migration or a restore
// replaces the data folder (they hold the migration lock alone; such a command holds it shared).
// The settings, the shell, the backup catalogue's own list and the pickers of files outside the
// folder do not wait: they touch no record, and a picker held open must never hold up a restore.
bool touches_records(const CommandEntry& command) { return command.touches_records; }

// The answer of a call while its body runs: the body answers through its request, and the
// dispatcher through here when the body throws first. Whichever comes first answers.
class AnswerSlot {
 public:
  explicit AnswerSlot(std::unique_ptr<Responder> responder) : responder_(std::move(responder)) {}

  // Returns the responder, or null once it has been taken.
  std::unique_ptr<Responder> take() {
    std::lock_guard lock(mutex_);
    return std::move(responder_);
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<Responder> responder_;
};

// The body's responder: hands the answer to the slot's responder if it is still there.
class SlotResponder final : public Responder {
 public:
  explicit SlotResponder(std::shared_ptr<AnswerSlot> slot) : slot_(std::move(slot)) {}

  void resolve(std::string json_text) override {
    if (std::unique_ptr<Responder> responder = slot_->take()) {
      responder->resolve(std::move(json_text));
    }
  }
  void resolve_runs(const AnswerRuns& runs) override {
    if (std::unique_ptr<Responder> responder = slot_->take()) responder->resolve_runs(runs);
  }
  void reject(std::string text) override {
    if (std::unique_ptr<Responder> responder = slot_->take()) responder->reject(std::move(text));
  }

 private:
  std::shared_ptr<AnswerSlot> slot_;
};

std::string failure_reason() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "an unknown exception";
  }
}

}  // namespace

void run_body(const CommandEntry& command, CommandRequest request) {
  const std::string name = request.name();
  auto slot = std::make_shared<AnswerSlot>(request.replace_responder(nullptr));
  static_cast<void>(request.replace_responder(std::make_unique<SlotResponder>(slot)));
  try {
    command.body(command.argument_keys(), std::move(request));
  } catch (...) {
    if (std::unique_ptr<Responder> responder = slot->take()) {
      responder->reject(fmt::format("command {} failed: {}", name, failure_reason()));
    }
  }
}

bool dispatch(CommandRequest& request, const CommandRunners& runners) {
  const CommandEntry* command = find_command(request.name());
  if (command == nullptr) return false;
  TaskRunner& runner = command->workers == Workers::kNetwork ? runners.network : runners.shared;
  const bool shares_the_folder = touches_records(*command);
  runner.spawn([command, request = std::move(request), shares_the_folder]() mutable {
    state::CommandsFirst::Turn turn;
    std::shared_lock<std::shared_mutex> folder_in_use;
    if (shares_the_folder && request.has_state()) {
      // The background fill of held records starts no step until the command is done.
      turn = request.state().commands_first().take_turn();
      folder_in_use = migration::share_folder(request.state().migration_lock());
      // While a restore cut short stands, the folder is whole neither old nor new: no record is
      // read or written until it is finished or replaced.
      if (auto refusal = request.state().records_refusal()) {
        request.reject(std::move(*refusal));
        return;
      }
    }
    run_body(*command, std::move(request));
  });
  return true;
}

bool dispatch(CommandRequest& request, TaskRunner& runner) {
  return dispatch(request, CommandRunners{runner, runner});
}

void handle(CommandRequest request, const CommandRunners& runners) {
  if (!dispatch(request, runners)) {
    request.reject(fmt::format("Command {} not found", request.name()));
  }
}

void handle(CommandRequest request, TaskRunner& runner) {
  handle(std::move(request), CommandRunners{runner, runner});
}

}  // namespace tessel::command_registry
