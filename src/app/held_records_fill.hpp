// HeldRecordsFill, the reading of the data folder's records into the stores' memory on a thread
// of its own once the window shows, so that the first command a person makes finds them decoded,
// as every later one does, instead of paying for the whole folder. It fills a folder only when
// that folder needs no upgrade, and each of its steps holds the folder shared as a command does,
// so it never reads while a migration or a restore works on the folder. It stops after its
// current step when asked, and always before it is destroyed.
#pragma once

#include <functional>
#include <memory>
#include <shared_mutex>
#include <stop_token>
#include <thread>

#include "tessel/store/stores.hpp"

namespace tessel::state {

class HeldRecordsFill {
 public:
  HeldRecordsFill() = default;
  HeldRecordsFill(const HeldRecordsFill&) = delete;
  HeldRecordsFill& operator=(const HeldRecordsFill&) = delete;
  ~HeldRecordsFill() { stop(); }

  // Starts filling `stores`, once: a fill that ended or was stopped is not started again. On the
  // fill's thread, `folder_is_current` says first whether the folder may be read at all (false
  // while it needs an upgrade); each step then holds `folder_lock` shared. `stores` and
  // `folder_lock` must outlive the fill.
  void start(std::shared_ptr<const store::Stores> stores, std::shared_mutex& folder_lock,
             std::function<bool()> folder_is_current);
  // Asks the fill to stop after its current step and waits until it has.
  void stop();
  // Waits until the fill has ended, finished or stopped.
  void wait();

 private:
  bool started_ = false;
  std::jthread thread_;
};

}  // namespace tessel::state
