// A migration cut by a power cut at any moment (each call of the run in turn, through the file
// system double that forgets what was not synced): the next run brings the folder to the end an
// uninterrupted run reaches. A cut before the version is recorded is put back from the safety
// archive; a cut after it finds each step's files durable, though they were written without a
// sync each.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <shared_mutex>
#include <utility>

#include "shared/data_folder.hpp"
#include "support/temp_folder.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/migration/run.hpp"

namespace tessel::migration {
namespace {

using store::testing::write_file;

class PowerCutTest : public ::testing::Test {
 protected:
  void set_up_folder() const {
    std::filesystem::remove_all(home_ / "Library");
    for (const auto& [name, content] :
         {std::pair{"settings.json", R"({"dataVersion": 4})"},
          {"p1/project.json", R"({"id": "p1"})"},
          {"p1/reminders/r1.json", R"({"id": "r1", "projectId": "p1"})"},
          {"tasks/a.json", R"({"id": "a", "type": "active", "projectIds": ["p1"], "group": "G"})"},
          {"tasks/b.json", R"({"id": "b", "type": "daily", "priority": "high"})"}}) {
      write_file(data_dir_ + "/" + name, content);
    }
  }

  // Runs a migration with every call, the settings' included, through `file_system`.
  std::expected<void, CatalogueError> run_on(file::FileSystem& file_system) {
    const settings::Store settings{locations_, file_system, clock_};
    ids::SequentialIds ids;
    return run_migration(Environment{.context = Context{.data_dir = data_dir_,
                                                        .settings_file = locations_.settings_file,
                                                        .file_system = &file_system},
                                     .settings = settings,
                                     .clock = *clock_,
                                     .ids = ids,
                                     .migration_lock = lock_},
                         [](const RunEvent&) {});
  }

  store::testing::TempFolder home_;
  settings::Locations locations_ = settings::Locations::under_home(home_.path());
  std::string data_dir_ = locations_.dir;
  std::shared_ptr<clock::FixedClock> clock_ =
      std::make_shared<clock::FixedClock>(time::at(2024, 3, 5, 14, 7, 9, 0, 3600));
  std::shared_mutex lock_;
};

TEST_F(PowerCutTest, APowerCutAtAnyMomentEndsAsAnUninterruptedRunOnceRunAgain) {
  set_up_folder();
  file::testing::FaultyFileSystem counting;
  ASSERT_TRUE(run_on(counting).has_value());
  const auto uninterrupted = testing::files_of(data_dir_);
  const std::size_t calls = counting.calls().size();

  for (std::size_t cut = 0; cut <= calls; ++cut) {
    set_up_folder();
    file::testing::FaultyFileSystem faulty;
    // The power goes after `cut` calls: nothing after them reaches the disk.
    for (std::size_t later = cut; later < calls + 8; ++later) faulty.fail_call(later, EIO);
    ::testing::internal::CaptureStderr();
    (void)run_on(faulty);
    faulty.power_cut();
    const auto again = run_on(file::posix_file_system());
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(again.has_value()) << "cut after " << cut << " calls: " << again.error().display();
    EXPECT_EQ(testing::files_of(data_dir_), uninterrupted) << "cut after " << cut << " calls";
  }
}

}  // namespace
}  // namespace tessel::migration
