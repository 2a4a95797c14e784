// A home folder of its own for a migration or a restore: the data folder and its settings, a fixed
// clock, the ids and the migration lock an environment is made of.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "support/temp_folder.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/migration/environment.hpp"
#include "tessel/settings/locations.hpp"
#include "tessel/settings/store.hpp"
#include "tessel/time/time.hpp"

namespace tessel::migration::testing {

class MigrationHomeTest : public ::testing::Test {
 protected:
  // An environment over the data folder, reached through `file_system`.
  Environment environment(file::FileSystem& file_system = file::posix_file_system()) {
    return Environment{.context = Context{.data_dir = data_dir_,
                                          .settings_file = locations_.settings_file,
                                          .file_system = &file_system},
                       .settings = settings_,
                       .clock = *clock_,
                       .ids = *ids_,
                       .migration_lock = lock_};
  }

  // The same with ids started afresh, so that two runs over the same folder make the same ids.
  Environment fresh_environment(file::FileSystem& file_system = file::posix_file_system()) {
    ids_ = std::make_unique<ids::SequentialIds>();
    return environment(file_system);
  }

  void write(std::string_view relative, std::string_view content) const {
    store::testing::write_file(data_dir_ + "/" + std::string(relative), content);
  }

  store::testing::TempFolder home_;
  settings::Locations locations_ = settings::Locations::under_home(home_.path());
  std::string data_dir_ = locations_.dir;
  std::shared_ptr<clock::FixedClock> clock_ =
      std::make_shared<clock::FixedClock>(time::at(2024, 3, 5, 14, 7, 9, 0, 3600));
  settings::Store settings_{locations_, file::posix_file_system(), clock_};
  std::unique_ptr<ids::SequentialIds> ids_ = std::make_unique<ids::SequentialIds>();
  std::shared_mutex lock_;
};

}  // namespace tessel::migration::testing
