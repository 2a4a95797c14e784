// A restore cut short through the application state, on a real data folder with the faulting file
// system: while its journal stands, the stores stay closed and every record command is refused
// with one text, so nothing is mixed into the folder; the restore is finished from the command
// (or at the next start) and the folder then holds the backup's records whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>

#include "shared/data_folder.hpp"
#include "shared/zip_fixtures.hpp"
#include "support/data_state.hpp"
#include "support/temp_folder.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/ids/ids.hpp"

namespace tessel {
namespace {

using file::testing::FaultyFileSystem;
using file::testing::Step;
using testing::rejected;

constexpr std::string_view kCutShort =
    "A restore was cut short: finish it or restore another backup before changing records";

class CutShortRestoreTest : public testing::DataStateTest {
 protected:
  CutShortRestoreTest() {
    write_settings(R"({"dataVersion": 13})");
    write("tasks/t1.json", R"({"id": "t1"})");
    std::filesystem::create_directories(locations_.default_backups_dir());
    migration::testing::write_zip(
        locations_.default_backups_dir() + "/other.zip",
        {{"tasks/t5.json", "{}"},
         {"p5/project.json", R"({"id": "p5", "name": "Five"})"},
         {"manifest.json", R"({"createdAt": "2024-01-01T00:00:00Z", "dataVersion": 12})"}});
  }

  // Opens the state again with the data folder reached through the faulting file system, its
  // "tasks" refusing to move in from the restore's staging folder.
  FaultyFileSystem& reopen_failing() {
    state_.reset();
    auto faulty = std::make_unique<FaultyFileSystem>(*beneath_);
    FaultyFileSystem& handle = *faulty;
    handle.inject({.step = Step::kRename,
                   .code = EIO,
                   .path = data_dir_ + "/.tessel-restore/new/tasks",
                   .every = true});
    open_state(std::move(faulty));
    return handle;
  }

  void open_state(std::unique_ptr<file::FileSystem> data_files) {
    state_.reset();
    auto opened = state::AppState::open(
        settings::Store(locations_, file::posix_file_system(), clock_), data_dir_,
        std::move(data_files), clock_, std::make_shared<ids::SequentialIds>());
    ASSERT_TRUE(opened.has_value()) << opened.error();
    state_ = std::move(*opened);
  }

  // The state goes first: its removal of replaced folders may still be reaching the data folder
  // through `beneath_`.
  ~CutShortRestoreTest() override { state_.reset(); }

  std::unique_ptr<file::FileSystem> beneath_ = file::posix_file_system_beneath(data_dir_);
};

TEST_F(CutShortRestoreTest, RecordCommandsAreRefusedUntilTheRestoreIsFinished) {
  FaultyFileSystem& faulty = reopen_failing();
  const testing::Answer failed = call("restore_backup", R"({"filename": "other.zip"})");
  ASSERT_FALSE(failed.resolved);
  EXPECT_NE(failed.text.find("Input/output error"), std::string::npos) << failed.text;
  const auto files = data_files();
  ASSERT_TRUE(files.contains(".tessel-restore/journal"));

  // A save, a read: refused, and nothing changes.
  EXPECT_EQ(call("create_project", R"({"name": "Saved meanwhile"})"),
            rejected(std::string(kCutShort)));
  EXPECT_EQ(call("list_projects"), rejected(std::string(kCutShort)));
  EXPECT_EQ(data_files(), files);

  const testing::Answer unfinished = call("unfinished_restore");
  ASSERT_TRUE(unfinished.resolved) << unfinished.text;
  const auto answer = nlohmann::json::parse(unfinished.text);
  EXPECT_EQ(answer["journalReadable"], true);
  EXPECT_NE(answer["problem"].get<std::string>().find("Input/output error"), std::string::npos);

  // Finishing fails while the fault lasts, and succeeds once it is gone.
  EXPECT_FALSE(call("finish_restore").resolved);
  EXPECT_EQ(call("create_project", R"({"name": "Saved meanwhile"})"),
            rejected(std::string(kCutShort)));
  faulty.clear_faults();
  EXPECT_EQ(call("finish_restore"), testing::resolved("null"));
  EXPECT_EQ(call("unfinished_restore"), testing::resolved("null"));
  EXPECT_EQ(data_files(),
            (std::map<std::string, std::string>{
                {"tasks/t5.json", "{}"}, {"p5/project.json", R"({"id": "p5", "name": "Five"})"}}));
  EXPECT_EQ(stored_version(), 12);
  EXPECT_TRUE(call("create_project", R"({"name": "After"})").resolved);
}

// Whether a restore cut short stands is learnt at the start and after each command that can leave
// or remove its journal; the check each record command makes reads no file.
TEST_F(CutShortRestoreTest, TheRefusalIsKeptFromTheLastLookAtTheJournal) {
  FaultyFileSystem& faulty = reopen_failing();
  const auto refusal_reads_nothing = [&](std::optional<std::string> expected) {
    // A restore that succeeded hands the folders it replaced to a removal of their own, which
    // goes on through the same file system; only the check itself is counted.
    state_->migration_environment().context.leftovers->wait();
    faulty.forget_calls();
    EXPECT_EQ(state_->records_refusal(), expected);
    EXPECT_TRUE(faulty.calls().empty()) << faulty.calls().size() << " calls";
  };
  refusal_reads_nothing(std::nullopt);
  ASSERT_FALSE(call("restore_backup", R"({"filename": "other.zip"})").resolved);
  refusal_reads_nothing(std::string(kCutShort));
  ASSERT_FALSE(call("finish_restore").resolved);
  refusal_reads_nothing(std::string(kCutShort));
  faulty.clear_faults();
  ASSERT_EQ(call("finish_restore"), testing::resolved("null"));
  refusal_reads_nothing(std::nullopt);
  // A restore that fails before it changes anything leaves no journal.
  EXPECT_FALSE(call("restore_backup", R"({"filename": "missing.zip"})").resolved);
  refusal_reads_nothing(std::nullopt);
  EXPECT_TRUE(call("create_project", R"({"name": "After"})").resolved);

  // A start that finds a journal it cannot use; setting it aside lifts the refusal.
  write(".tessel-restore/journal", "damaged");
  open_state(std::make_unique<FaultyFileSystem>(*beneath_));
  EXPECT_EQ(state_->records_refusal(), std::string(kCutShort));
  EXPECT_TRUE(call("set_restore_journal_aside").resolved);
  EXPECT_EQ(state_->records_refusal(), std::nullopt);
  EXPECT_TRUE(call("list_projects").resolved);
}

// A save sent while a restore holds the folder waits for it; when the restore fails and leaves its
// journal, the save is refused rather than written into the half-traded folder.
TEST_F(CutShortRestoreTest, ACommandWaitingForAFailingRestoreIsRefused) {
  FaultyFileSystem& faulty = reopen_failing();
  const std::string journal = data_dir_ + "/.tessel-restore/journal";
  std::future<testing::Answer> waiting;
  // Sent once, from the restore's own thread while the restore holds the folder alone. The action
  // stays set when the faults are cleared, and finishing the restore makes the same move again:
  // a second save sent then would land after the finish, in the folder checked below.
  std::once_flag sent;
  faulty.before(Step::kRename, data_dir_ + "/.tessel-restore/new/tasks", [&] {
    std::call_once(sent, [&] {
      waiting = std::async(std::launch::async,
                           [&] { return call("create_project", R"({"name": "Stray"})"); });
    });
  });
  // Wherever the journal is read with the folder no longer held alone, the save is let through
  // first: a look for the journal after the restore let go of the folder is too late.
  const auto held_alone = [this] {
    return std::async(std::launch::async,
                      [this] {
                        std::shared_mutex& lock = state_->migration_lock();
                        if (!lock.try_lock_shared()) return true;
                        lock.unlock_shared();
                        return false;
                      })
        .get();
  };
  faulty.before(Step::kReadFile, journal, [&] {
    if (waiting.valid() && !held_alone()) waiting.wait();
  });

  ASSERT_FALSE(call("restore_backup", R"({"filename": "other.zip"})").resolved);
  ASSERT_TRUE(waiting.valid());
  EXPECT_EQ(waiting.get(), rejected(std::string(kCutShort)));
  faulty.clear_faults();
  ASSERT_EQ(call("finish_restore"), testing::resolved("null"));
  EXPECT_EQ(data_files(),
            (std::map<std::string, std::string>{
                {"tasks/t5.json", "{}"}, {"p5/project.json", R"({"id": "p5", "name": "Five"})"}}));
}

// A start whose recovery fails opens nothing in the folder; the next one finishes the restore.
TEST_F(CutShortRestoreTest, AStartThatCannotFinishTheRestoreLeavesTheFolderAsItIs) {
  reopen_failing();
  ASSERT_FALSE(call("restore_backup", R"({"filename": "other.zip"})").resolved);
  const auto files = data_files();
  const auto top_level = [this] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  };
  const std::set<std::string> names = top_level();
  ASSERT_FALSE(names.contains("tasks"));
  reopen_failing();  // the first start: recovery fails again
  EXPECT_EQ(call("list_projects"), rejected(std::string(kCutShort)));
  EXPECT_EQ(data_files(), files);
  EXPECT_EQ(top_level(), names) << "the start makes no folder";
  open_state(file::posix_file_system_beneath(data_dir_));  // the second start
  EXPECT_EQ(call("unfinished_restore"), testing::resolved("null"));
  EXPECT_EQ(data_files(),
            (std::map<std::string, std::string>{
                {"tasks/t5.json", "{}"}, {"p5/project.json", R"({"id": "p5", "name": "Five"})"}}));
  EXPECT_EQ(stored_version(), 12);
}

// A journal that cannot be used: the folder is kept as it is and the journal set aside.
TEST_F(CutShortRestoreTest, AJournalThatCannotBeUsedIsSetAsideFromTheCommand) {
  write(".tessel-restore/journal", "damaged");
  open_state(file::posix_file_system_beneath(data_dir_));
  const testing::Answer unfinished = call("unfinished_restore");
  ASSERT_TRUE(unfinished.resolved) << unfinished.text;
  EXPECT_EQ(nlohmann::json::parse(unfinished.text)["journalReadable"], false);
  EXPECT_EQ(call("list_projects"), rejected(std::string(kCutShort)));
  EXPECT_EQ(call("set_restore_journal_aside"),
            testing::resolved(nlohmann::json(locations_.default_backups_dir() +
                                             "/kept-aside-20240305-140709/unfinished-restore")
                                  .dump()));
  EXPECT_EQ(call("list_projects"), testing::resolved("[]"));
  EXPECT_EQ(data_files(),
            (std::map<std::string, std::string>{{"tasks/t1.json", R"({"id": "t1"})"}}));
}

}  // namespace
}  // namespace tessel
