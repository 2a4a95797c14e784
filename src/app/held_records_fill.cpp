/*
 * Reads records into memory on a background thread that gives way to commands. Turns raise and
 * lower a shared count; before each step the fill waits for zero, then holds the folder lock
 * shared while the step runs. A stop request ends the wait or is noticed after the step.
 */
#include "app/held_records_fill.hpp"

#include <pthread.h>

#include <mutex>
#include <utility>

#include "tessel/migration/folder_gate.hpp"
#include "tessel/store/held_fill.hpp"

namespace tessel::state {
namespace {

// Runs each step once no command is in progress, with the data folder held shared, until a stop
// is asked.
class SharedFolderSteps final : public store::FillSteps {
 public:
  SharedFolderSteps(std::stop_token stop, std::shared_mutex& folder_lock, CommandsFirst& commands)
      : stop_(std::move(stop)), folder_lock_(&folder_lock), commands_(&commands) {}

  [[nodiscard]] bool run(const std::function<void()>& step) override {
    // Waits before taking the folder lock, so the fill does not hold it while commands finish.
    if (!commands_->wait_for_none(stop_)) return false;
    const std::shared_lock folder_in_use = migration::share_folder(*folder_lock_);
    step();
    return !stop_.stop_requested();
  }

 private:
  std::stop_token stop_;
  std::shared_mutex* folder_lock_;
  CommandsFirst* commands_;
};

}  // namespace

CommandsFirst::CommandsFirst() : count_(std::make_shared<Count>()) {}

CommandsFirst::Turn::Turn(std::shared_ptr<Count> count) : count_(std::move(count)) {
  const std::lock_guard lock(count_->mutex);
  ++count_->in_progress;
}

CommandsFirst::Turn& CommandsFirst::Turn::operator=(Turn&& other) noexcept {
  if (this != &other) {
    // Gives up the turn held so far; otherwise its count would never fall and the fill would wait
    // until stopped.
    leave();
    count_ = std::move(other.count_);
  }
  return *this;
}

CommandsFirst::Turn::~Turn() { leave(); }

void CommandsFirst::Turn::leave() {
  // A moved-from turn has no count, so one command is not subtracted twice.
  if (!count_) return;
  {
    const std::lock_guard lock(count_->mutex);
    --count_->in_progress;
  }
  count_->none.notify_all();
  count_.reset();
}

bool CommandsFirst::wait_for_none(const std::stop_token& stop) {
  std::unique_lock lock(count_->mutex);
  // Gives the condition's value on return: at zero it is true even after a stop request, so run
  // checks the token again.
  return count_->none.wait(lock, stop, [this] { return count_->in_progress == 0; });
}

void HeldRecordsFill::start(std::shared_ptr<const store::Stores> stores,
                            std::shared_mutex& folder_lock, CommandsFirst& commands,
                            std::function<bool()> folder_is_current) {
  if (started_) return;
  started_ = true;
  thread_ = std::jthread([stores = std::move(stores), &folder_lock, &commands,
                          folder_is_current = std::move(folder_is_current)](std::stop_token stop) {
    // Named so that tools (and the page benchmark) can tell the fill's thread, and its end.
    (void)::pthread_setname_np(::pthread_self(), kThreadName);
    if (stop.stop_requested()) return;
    {
      // Released before the steps begin, since each one locks again and a thread must not relock a
      // shared_mutex it holds.
      const std::shared_lock folder_in_use = migration::share_folder(folder_lock);
      if (!folder_is_current()) return;
    }
    SharedFolderSteps steps(std::move(stop), folder_lock, commands);
    (void)stores->fill_held(steps);
  });
}

void HeldRecordsFill::stop() {
  // Makes a repeated stop harmless, such as the destructor's after an earlier stop or wait.
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
}

void HeldRecordsFill::wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace tessel::state
