// Every removal a store answers is durable: the record file stays gone after a power cut that
// comes right after the answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"
#include "support/workspace.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/stores.hpp"

namespace tessel::store {
namespace {

using file::testing::FaultyFileSystem;
using testing::exists;
using testing::TempFolder;

// Both the id of the project and the name of its folder directly under the data folder, so it
// serves as an argument for the stores and as the start of the expected paths.
constexpr std::string_view kProject = "00000000-0000-4000-8000-000000000001";

// Overwrites the tail of an all-zero id and keeps its length: id("3e") ends in 00000000003e. The
// digits must not be longer than the id, or the start position would wrap round and replace would
// throw.
std::string id(std::string_view last_digits) {
  std::string full = "00000000-0000-4000-8000-000000000000";
  full.replace(full.size() - last_digits.size(), last_digits.size(), last_digits);
  return full;
}

// One removal and the entries of the data folder it removes.
struct Removal {
  std::string name;
  // Takes the stores as an argument because the table is built once, while each test opens stores
  // of its own.
  std::function<StoreResult<void>(const Stores&)> remove;
  std::vector<std::string> gone;  // relative to the data folder
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a failing row instead
// of its raw bytes.
void PrintTo(const Removal& row, std::ostream* out) { *out << row.name; }

// Path of a record kept inside the project's folder: in_project("wiki", "02") gives kProject, then
// /wiki/, then the id ending in 02 and .json. Tasks, statuses, task groups and reminders lie in
// top-level folders, so their rows spell the path out.
std::string in_project(std::string_view kind, std::string_view last_digits) {
  return std::string(kProject) + "/" + std::string(kind) + "/" + id(last_digits) + ".json";
}

// The purge row names one task and the project folder as samples of what must go, not the whole
// content.
const std::vector<Removal>& removals() {
  static const std::vector<Removal> rows = {
      {"Task",
       [](const Stores& s) { return s.tasks().delete_(id("3e")); },
       {"tasks/" + id("3e") + ".json"}},
      {"Status",
       [](const Stores& s) { return s.statuses().delete_(id("3a")); },
       {"statuses/" + id("3a") + ".json"}},
      {"TaskGroup",
       [](const Stores& s) { return s.task_groups().delete_(id("3c")); },
       {"task_groups/" + id("3c") + ".json"}},
      {"Reminder",
       [](const Stores& s) { return s.reminders().delete_(id("44")); },
       {"reminders/" + id("44") + ".json"}},
      {"RemindersOfAProject",
       [](const Stores& s) { return s.reminders().delete_by_project(kProject); },
       {"reminders/" + id("44") + ".json"}},
      {"WikiPage",
       [](const Stores& s) { return s.wiki().delete_(id("02")); },
       {in_project("wiki", "02")}},
      {"Meeting",
       [](const Stores& s) { return s.meetings().delete_(id("04")); },
       {in_project("meetings", "04")}},
      {"Actor",
       [](const Stores& s) { return s.actors().delete_(id("06")); },
       {in_project("actors", "06")}},
      {"Standup",
       [](const Stores& s) { return s.standups().delete_(id("08")); },
       {in_project("standups", "08")}},
      {"Deadline",
       [](const Stores& s) { return s.deadlines().delete_(id("0a")); },
       {in_project("deadlines", "0a")}},
      {"Topic",
       [](const Stores& s) { return s.topics().delete_(id("0c")); },
       {in_project("topics", "0c")}},
      {"Thread",
       [](const Stores& s) { return s.threads().delete_(id("0e")); },
       {in_project("threads", "0e")}},
      {"Message",
       [](const Stores& s) { return s.messages().delete_(id("0f")); },
       {in_project("messages", "0f")}},
      {"Project",
       [](const Stores& s) { return s.projects().delete_(kProject); },
       {std::string(kProject)}},
      {"PurgeOfAllData",
       [](const Stores& s) { return s.purge_all(); },
       {"tasks/" + id("3e") + ".json", std::string(kProject)}},
  };
  return rows;
}

class DurableRemovalTest : public ::testing::TestWithParam<Removal> {};

// Each row works on a fresh copy of the fixture, so one removal cannot use up the records of
// another.
TEST_P(DurableRemovalTest, ARemovalAnsweredSurvivesAPowerCut) {
  const Removal& row = GetParam();
  TempFolder root;
  std::filesystem::copy(testing::kWorkspaceFixture, root.path(),
                        std::filesystem::copy_options::recursive);
  // The stores must run over this very disk: the power cut can take back only changes that went
  // through it.
  FaultyFileSystem disk;
  auto stores = Stores::open(root.path(), testing::workspace_clock(),
                             std::make_shared<ids::SequentialIds>(), disk);
  ASSERT_TRUE(stores.has_value());

  const auto removed = row.remove(**stores);
  ASSERT_TRUE(removed.has_value()) << removed.error().display();
  // Undoes what was not synced. A file unlinked without a sync of its folder would be back at this
  // point and fail the check below.
  disk.power_cut();
  for (const std::string& entry : row.gone) EXPECT_FALSE(exists(root / entry)) << entry;
}

INSTANTIATE_TEST_SUITE_P(EachRemoval, DurableRemovalTest, ::testing::ValuesIn(removals()),
                         [](const ::testing::TestParamInfo<Removal>& row) {
                           // The name becomes part of the test's name, so it must be unique and
                           // hold only letters and digits.
                           return row.param.name;
                         });

}  // namespace
}  // namespace tessel::store
