// The application state's background fill over a real temporary data folder: started once the
// window shows, it holds every record of the folder in use; it leaves alone a folder that needs an
// upgrade (the upgrade screen shows then); and it stops cleanly when the state goes mid-fill.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "app/app_state.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/migration/run.hpp"
#include "tessel/migration/runner.hpp"
#include "tessel/service/projects.hpp"
#include "tessel/service/tasks/task_service.hpp"
#include "tessel/service/wiki.hpp"
#include "tessel/store/held_folders.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::state {
namespace {

std::unique_ptr<AppState> open_under(const test_support::TempFolder& home,
                                     const std::string& data_dir) {
  auto opened = AppState::open(
      settings::Store(settings::Locations::under_home(home.path()), file::posix_file_system()),
      data_dir, file::posix_file_system_beneath(data_dir),
      std::make_shared<clock::FixedClock>(time::GoTime{1'700'000'000, 0, 0}),
      std::make_shared<ids::RandomIds>());
  EXPECT_TRUE(opened.has_value()) << opened.error();
  return opened ? std::move(*opened) : nullptr;
}

// Writes a project with `tasks` tasks and `pages` wiki pages into the data folder, records the
// folder's version as current when `current` is set, and waits until the files have settled so
// that the stores may hold them. Returns how many records the stores can hold.
std::size_t write_folder(const test_support::TempFolder& home, const std::string& data_dir,
                         int tasks, int pages, bool current) {
  const auto state = open_under(home, data_dir);
  const auto project = service::ProjectService(state->services()).create("Launch").value();
  for (int made = 0; made < tasks; ++made) {
    EXPECT_TRUE(service::TaskService(state->services())
                    .create(project.id, fmt::format("Task {}", made), false)
                    .has_value());
  }
  for (int made = 0; made < pages; ++made) {
    EXPECT_TRUE(service::WikiService(state->services())
                    .create(project.id, std::nullopt, fmt::format("Page {}", made))
                    .has_value());
  }
  if (current) {
    EXPECT_TRUE(
        migration::record_data_version(state->settings(), migration::runner::latest_version())
            .has_value());
  }
  std::this_thread::sleep_for(
      std::chrono::nanoseconds(2 * store::HeldFolders::kSettledNanoseconds));
  return static_cast<std::size_t>(tasks + pages);
}

TEST(HeldRecordsFill, HoldsEveryRecordOfTheFolderInUseOnceStarted) {
  test_support::TempFolder home;
  const std::string data_dir = home / "data";
  const std::size_t records = write_folder(home, data_dir, 150, 20, true);
  const auto state = open_under(home, data_dir);
  EXPECT_EQ(state->stores()->held_count(), 0u);
  state->start_filling_held_records();
  state->start_filling_held_records();  // once only
  state->held_records_fill().wait();
  EXPECT_EQ(state->stores()->held_count(), records);
  EXPECT_EQ(service::TaskService(state->services()).list_all().value().size(), 150u);
}

TEST(HeldRecordsFill, LeavesAFolderThatNeedsAnUpgradeAlone) {
  test_support::TempFolder home;
  const std::string data_dir = home / "data";
  write_folder(home, data_dir, 20, 5, false);
  const auto state = open_under(home, data_dir);
  ASSERT_TRUE(migration::needs_migration(state->migration_environment()));
  state->start_filling_held_records();
  state->held_records_fill().wait();
  EXPECT_EQ(state->stores()->held_count(), 0u);
}

TEST(HeldRecordsFill, StopsCleanlyWhenTheStateGoesMidFill) {
  test_support::TempFolder home;
  const std::string data_dir = home / "data";
  const std::size_t records = write_folder(home, data_dir, 600, 0, true);
  for (const auto wait : {std::chrono::milliseconds(0), std::chrono::milliseconds(20)}) {
    auto state = open_under(home, data_dir);
    state->start_filling_held_records();
    std::this_thread::sleep_for(wait);
    // The fill stops after its current step, before anything it reads goes.
    state.reset();
  }
  const auto state = open_under(home, data_dir);
  state->start_filling_held_records();
  state->held_records_fill().stop();
  EXPECT_LE(state->stores()->held_count(), records);
  // A command finds whatever the fill did not hold, as it always did.
  EXPECT_EQ(service::TaskService(state->services()).list_all().value().size(), records);
}

}  // namespace
}  // namespace tessel::state
