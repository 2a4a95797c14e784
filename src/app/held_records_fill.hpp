// HeldRecordsFill, the reading of the data folder's records into the stores' memory on a thread
// of its own from the program's start, so that the first command a person makes finds them decoded,
// as every later one does, instead of paying for the whole folder. It fills a folder only when
// that folder needs no upgrade, and each of its steps holds the folder shared as a command does,
// so it never reads while a migration or a restore works on the folder. Commands go first
// (CommandsFirst): while one that touches records is in progress the fill starts no step, so the
// command has the machine to itself but for the one step that was running when it came, and reads
// what it needs itself. It stops after its current step when asked, and always before it is
// destroyed.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stop_token>
#include <thread>

#include "tessel/store/stores.hpp"

namespace tessel::state {

// The commands in progress that touch records, which the background fill lets go first.
class CommandsFirst {
  struct Count;

 public:
  // A command in progress, counted from its making until it goes; it may outlive the state (a
  // command answers before its worker lets go of it).
  class Turn {
   public:
    Turn() = default;
    explicit Turn(std::shared_ptr<Count> count);
    Turn(Turn&& other) noexcept = default;
    Turn& operator=(Turn&& other) noexcept;
    ~Turn();

   private:
    void leave();

    std::shared_ptr<Count> count_;
  };

  CommandsFirst();
  CommandsFirst(const CommandsFirst&) = delete;
  CommandsFirst& operator=(const CommandsFirst&) = delete;

  // Counts a command in progress until the turn goes; a dispatcher takes it before the data folder.
  [[nodiscard]] Turn take_turn() { return Turn(count_); }
  // Waits until no command is in progress; returns false when `stop` was asked first.
  [[nodiscard]] bool wait_for_none(const std::stop_token& stop);

 private:
  struct Count {
    std::mutex mutex;
    std::condition_variable_any none;
    int in_progress = 0;
  };

  std::shared_ptr<Count> count_;
};

class HeldRecordsFill {
 public:
  // The name of the fill's thread while it runs; the thread ends with the fill.
  static constexpr const char* kThreadName = "held-fill";

  HeldRecordsFill() = default;
  HeldRecordsFill(const HeldRecordsFill&) = delete;
  HeldRecordsFill& operator=(const HeldRecordsFill&) = delete;
  ~HeldRecordsFill() { stop(); }

  // Starts filling `stores`, once: a fill that ended or was stopped is not started again. On the
  // fill's thread, `folder_is_current` says first whether the folder may be read at all (false
  // while it needs an upgrade); each step then waits until no command of `commands` is in
  // progress and holds `folder_lock` shared. `stores`, `folder_lock` and `commands` must outlive
  // the fill.
  void start(std::shared_ptr<const store::Stores> stores, std::shared_mutex& folder_lock,
             CommandsFirst& commands, std::function<bool()> folder_is_current);
  // Asks the fill to stop after its current step and waits until it has.
  void stop();
  // Waits until the fill has ended, finished or stopped.
  void wait();

 private:
  bool started_ = false;
  std::jthread thread_;
};

}  // namespace tessel::state
