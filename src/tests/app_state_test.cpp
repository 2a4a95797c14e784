// The application state opened on a real temporary data folder: what it creates, that opening
// again changes nothing, the store's text when the folder cannot be made, and that the services
// work on the same stores the state hands out.
#include "app/app_state.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/service/projects.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::state {
namespace {

namespace fs = std::filesystem;

// Opens a state with its settings under `home` and its data in `data_dir`. The fixed clock and the
// sequential ids make each run give the same results.
std::expected<std::unique_ptr<AppState>, std::string> open_under(
    const test_support::TempFolder& home, std::string data_dir) {
  // Made before the call below, because `data_dir` is moved away among its arguments.
  std::unique_ptr<file::FileSystem> data_files = file::posix_file_system_beneath(data_dir);
  return AppState::open(
      settings::Store(settings::Locations::under_home(home.path()), file::posix_file_system()),
      std::move(data_dir), std::move(data_files),
      std::make_shared<clock::FixedClock>(time::GoTime{1'700'000'000, 0, 0}),
      std::make_shared<ids::SequentialIds>());
}

// Lists what lies under `folder` at any depth, with paths relative to it. A set makes two listings
// comparable whatever order the disk returns.
std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(fs::relative(entry.path(), folder).string());
  }
  return names;
}

TEST(AppState, OpensAMissingDataFolderAndOpensItAgainUnchanged) {
  test_support::TempFolder home;
  // Neither `deep` nor `data` exists yet, so opening has to make the parent folder too.
  const std::string data_dir = home / "deep/data";
  auto first = open_under(home, data_dir);
  ASSERT_TRUE(first.has_value()) << first.error();
  const std::set<std::string> made = entries(data_dir);
  for (const char* global : {"tasks", "reminders", "statuses", "task_groups"}) {
    EXPECT_TRUE(made.contains(global)) << global;
  }
  EXPECT_EQ((*first)->data(),
            (std::pair<std::string, std::string>{
                data_dir, home / "Library/Application Support/hearthdesk/settings.json"}));

  // The first state is still alive, so this also shows that a second one can open on the same
  // folder beside it.
  auto again = open_under(home, data_dir);
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(entries(data_dir), made);
}

TEST(AppState, ADataFolderThatIsAFileFailsWithTheStoresText) {
  test_support::TempFolder home;
  const std::string data_dir = home / "file";
  // A plain file now stands where the folder should be.
  std::ofstream(data_dir) << "x";
  auto opened = open_under(home, data_dir);
  ASSERT_FALSE(opened.has_value());
  // Only the path at the start and the word "exists" are fixed; the rest of the reason is left
  // open.
  EXPECT_TRUE(opened.error().starts_with(data_dir + ": ")) << opened.error();
  EXPECT_NE(opened.error().find("exists"), std::string::npos) << opened.error();
}

TEST(AppState, TheServicesWorkOnTheStoresItHandsOut) {
  test_support::TempFolder home;
  auto opened = open_under(home, home / "data");
  ASSERT_TRUE(opened.has_value()) << opened.error();
  const AppState& state = **opened;
  // The project is created through the services and read back from the stores. Finding one project
  // with the same id shows that both use the same data.
  const auto created = service::ProjectService(state.services()).create("Launch");
  ASSERT_TRUE(created.has_value());
  const auto listed = state.stores()->projects().list();
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].id, created->id);
  EXPECT_EQ(state.files()->root(), home / "data");
}

}  // namespace
}  // namespace tessel::state
