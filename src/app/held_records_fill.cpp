#include "app/held_records_fill.hpp"

#include <mutex>
#include <utility>

#include "tessel/migration/folder_gate.hpp"
#include "tessel/store/held_fill.hpp"

namespace tessel::state {
namespace {

// Runs each step with the data folder held shared, until a stop is asked.
class SharedFolderSteps final : public store::FillSteps {
 public:
  SharedFolderSteps(std::stop_token stop, std::shared_mutex& folder_lock)
      : stop_(std::move(stop)), folder_lock_(&folder_lock) {}

  [[nodiscard]] bool run(const std::function<void()>& step) override {
    if (stop_.stop_requested()) return false;
    const std::shared_lock folder_in_use = migration::share_folder(*folder_lock_);
    step();
    return !stop_.stop_requested();
  }

 private:
  std::stop_token stop_;
  std::shared_mutex* folder_lock_;
};

}  // namespace

void HeldRecordsFill::start(std::shared_ptr<const store::Stores> stores,
                            std::shared_mutex& folder_lock,
                            std::function<bool()> folder_is_current) {
  if (started_) return;
  started_ = true;
  thread_ = std::jthread([stores = std::move(stores), &folder_lock,
                          folder_is_current = std::move(folder_is_current)](std::stop_token stop) {
    if (stop.stop_requested()) return;
    {
      const std::shared_lock folder_in_use = migration::share_folder(folder_lock);
      if (!folder_is_current()) return;
    }
    SharedFolderSteps steps(std::move(stop), folder_lock);
    (void)stores->fill_held(steps);
  });
}

void HeldRecordsFill::stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
}

void HeldRecordsFill::wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace tessel::state
