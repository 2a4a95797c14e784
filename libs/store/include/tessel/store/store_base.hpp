// StoreBase, the state that every store of records with times holds: the folder it works in (its
// own kind folder for the global kinds, the data folder itself for projects and the kinds kept
// inside project folders), the shared time and id sources, the file system it was opened with,
// and its own lock, created unlocked.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/lock.hpp"

namespace tessel::store {

class StoreBase {
 public:
  StoreBase(std::string folder, std::shared_ptr<clock::Clock> clock, std::shared_ptr<ids::Ids> ids,
            file::FileSystem& file_system)
      : folder_(std::move(folder)),
        clock_(std::move(clock)),
        ids_(std::move(ids)),
        file_system_(&file_system) {}

 protected:
  ~StoreBase() = default;
  StoreBase(StoreBase&&) noexcept = default;
  StoreBase& operator=(StoreBase&&) noexcept = default;

  std::string folder_;
  std::shared_ptr<clock::Clock> clock_;
  std::shared_ptr<ids::Ids> ids_;
  file::FileSystem* file_system_;
  Lock lock_;
};

}  // namespace tessel::store
