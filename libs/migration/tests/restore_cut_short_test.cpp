// A restore cut short by a failure that outlives it, on real temporary folders through the faulting
// file system: the next recovery finishes it whatever the stores made meanwhile (an empty folder in
// the way is taken, anything else is kept aside), so the folder ends old or new and never mixed; a
// journal that names a way out of its folders, a version no restore records or a kept-aside folder
// swapped for a link is refused or passed by without anything landing outside the data folder; a
// journal that cannot be used can be set aside; and an archive that holds the data folder's own
// names restores the rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "journal.hpp"
#include "shared/recording_restore.hpp"
#include "shared/zip_fixtures.hpp"
#include "support/temp_folder.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/migration/restore.hpp"
#include "tessel/store/stores.hpp"

namespace tessel::migration::backup {
namespace {

using file::testing::FaultyFileSystem;
using file::testing::Step;
using store::testing::read_file_or_missing;
using store::testing::TempFolder;
using store::testing::write_file;
using testing::write_zip;

namespace fs = std::filesystem;

// Every entry under `folder` (links not followed) by relative path: a file's content, "<dir>" for
// a folder, "-> target" for a link.
std::map<std::string, std::string> tree_of(const std::string& folder) {
  std::map<std::string, std::string> tree;
  if (!fs::exists(folder)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string relative = entry.path().lexically_relative(folder).string();
    if (entry.is_symlink()) {
      tree[relative] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      tree[relative] = "<dir>";
    } else {
      tree[relative] = read_file_or_missing(entry.path().string());
    }
  }
  return tree;
}

// The tree without what lies below `prefix`.
std::map<std::string, std::string> without(std::map<std::string, std::string> tree,
                                           std::string_view prefix) {
  std::erase_if(tree, [&](const auto& entry) { return entry.first.starts_with(prefix); });
  return tree;
}

class RestoreCutShortTest : public ::testing::Test {
 protected:
  RestoreCutShortTest() {
    write_zip(archive_, {{"tasks/new.json", R"({"id": "new"})"},
                         {"p2/project.json", R"({"id": "p2"})"},
                         {"manifest.json", R"({"dataVersion": 12})"}});
    write_file(data_ + "/tasks/old.json", R"({"id": "old"})");
    write_file(data_ + "/p1/project.json", R"({"id": "p1"})");
    write_file(data_ + "/settings.json", R"({"dataVersion": 13})");
    write_file(root_.path() + "/outside/keep.txt", "outside");
    old_tree_ = tree_of(data_);
  }

  RestoreOptions options() { return testing::recording_restore(backups_, clock_, recorded_); }

  Context context_on(file::FileSystem& file_system) const {
    return Context{data_, data_ + "/settings.json", &file_system};
  }

  // The folder as the archive leaves it: its files, the stores' folders and what stays in place.
  std::map<std::string, std::string> new_tree() const {
    return {{"tasks", "<dir>"},       {"tasks/new.json", R"({"id": "new"})"},
            {"p2", "<dir>"},          {"p2/project.json", R"({"id": "p2"})"},
            {"reminders", "<dir>"},   {"statuses", "<dir>"},
            {"task_groups", "<dir>"}, {"settings.json", R"({"dataVersion": 13})"}};
  }

  // Cuts a restore short in its moving-in phase: the new "tasks" cannot move in.
  void cut_short(FaultyFileSystem& faulty) {
    faulty.inject({.step = Step::kRename,
                   .code = EIO,
                   .path = data_ + "/.tessel-restore/new/tasks",
                   .every = true});
    auto restored = restore(context_on(faulty), archive_, options());
    ASSERT_FALSE(restored.has_value());
    ASSERT_TRUE(fs::exists(data_ + "/.tessel-restore/journal"));
  }

  void plant_journal(std::string_view bytes) const {
    write_file(data_ + "/.tessel-restore/journal", bytes);
  }

  TempFolder root_;
  std::string data_ = root_.path() + "/data";
  std::string backups_ = root_.path() + "/backups";
  std::string archive_ = root_.path() + "/in.zip";
  clock::FixedClock clock_{time::at(2026, 3, 11, 12, 0, 0, 0, 0)};
  std::optional<std::int64_t> recorded_;
  std::map<std::string, std::string> old_tree_;
};

TEST_F(RestoreCutShortTest, ARecoveryThatFailsAtOneStartFinishesAtTheNext) {
  FaultyFileSystem faulty;
  cut_short(faulty);
  // The first start: the rename still fails, and the restore stands cut short.
  EXPECT_FALSE(recover_interrupted(context_on(faulty), options().record_version, backups_));
  const auto unfinished = unfinished_restore(context_on(faulty));
  ASSERT_TRUE(unfinished.has_value());
  EXPECT_TRUE(unfinished->readable);
  EXPECT_EQ(recorded_, std::nullopt);

  // The second start, the fault gone.
  ASSERT_TRUE(recover_interrupted(context_on(file::posix_file_system()), options().record_version,
                                  backups_));
  EXPECT_EQ(without(tree_of(data_), "_backup"), new_tree());
  EXPECT_EQ(recorded_, 12);
  EXPECT_FALSE(unfinished_restore(context_on(file::posix_file_system())).has_value());
}

// What an earlier build's start made in the way (the stores' empty folders) is taken; what a save
// wrote there is kept aside, never lost and never mixed into the new content.
TEST_F(RestoreCutShortTest, WhatStandsInTheWayOfTheNewContentIsTakenOrKeptAside) {
  FaultyFileSystem faulty;
  cut_short(faulty);
  auto stores = store::Stores::open(
      data_, std::make_shared<clock::FixedClock>(time::at(2026, 3, 11, 12, 0, 0, 0, 0)),
      std::make_shared<ids::SequentialIds>(), file::posix_file_system());
  ASSERT_TRUE(stores.has_value());
  ASSERT_TRUE(fs::is_directory(data_ + "/tasks"));
  write_file(data_ + "/tasks/saved.json", R"({"id": "saved"})");

  ASSERT_TRUE(recover_interrupted(context_on(file::posix_file_system()), options().record_version,
                                  backups_));
  EXPECT_EQ(without(tree_of(data_), "_backup"), new_tree());
  EXPECT_EQ(read_file_or_missing(data_ + "/_backup/kept-aside/tasks/saved.json"),
            R"({"id": "saved"})");
  EXPECT_EQ(recorded_, 12);
}

TEST_F(RestoreCutShortTest, AJournalThatLeadsOutOfItsFoldersIsRefusedAndChangesNothing) {
  const std::string outside = root_.path() + "/outside";
  const std::string p = std::string(1, '\0');
  const std::vector<std::string> journals = {
      "restore journal 2" + p + "moving in" + p + "-" + p + p + "backups:/" + outside + p + "p1" +
          p,
      "restore journal 2" + p + "moving in" + p + "-" + p + p + "backups:../outside" + p + "p1" + p,
      "restore journal 2" + p + "moving in" + p + "-" + p + p + "data:../outside" + p + "p1" + p,
      "restore journal 2" + p + "moving in" + p + "-" + p + "../outside" + p + p,
      "restore journal 2" + p + "moving in" + p + "-" + p + p + "data:_backup/k" + p + "../x" + p,
      // Versions no restore records.
      "restore journal 2" + p + "moving in" + p + "-5" + p + p + p,
      "restore journal 2" + p + "moving in" + p + "14" + p + p + p,
  };
  for (const std::string& journal : journals) {
    fs::remove_all(data_ + "/.tessel-restore");
    write_file(data_ + "/.tessel-restore/old/p1/project.json", R"({"id": "kept"})");
    plant_journal(journal);
    const auto before = tree_of(root_.path());
    const Context context = context_on(file::posix_file_system());
    auto recovered = recover_interrupted(context, options().record_version, backups_);
    ASSERT_FALSE(recovered.has_value()) << journal;
    EXPECT_NE(recovered.error().display().find("the journal of a restore"), std::string::npos)
        << recovered.error().display();
    EXPECT_EQ(tree_of(root_.path()), before) << journal;
    EXPECT_EQ(recorded_, std::nullopt) << journal;
    const auto unfinished = unfinished_restore(context);
    ASSERT_TRUE(unfinished.has_value());
    EXPECT_FALSE(unfinished->readable);
    EXPECT_NE(unfinished->problem, "");
  }
}

// A journal of the first form, left by the previous version, names its kept-aside folder by its
// path: the restore is finished with that folder where it lies in the backups folder or the data
// folder's "_backup", and with a new one in "_backup" anywhere else, never outside.
TEST_F(RestoreCutShortTest, AJournalOfTheFirstFormIsFinished) {
  const std::string outside = root_.path() + "/outside";
  const std::string p = std::string(1, '\0');
  const struct {
    std::string kept_aside;  // as the journal names it
    std::string used;        // where what it holds ends up
  } cases[] = {
      {backups_ + "/kept-aside-20250101-000000", backups_ + "/kept-aside-20250101-000000"},
      {data_ + "/_backup/kept-aside-20250101-000000",
       data_ + "/_backup/kept-aside-20250101-000000"},
      {backups_ + "/./kept-aside-2/", backups_ + "/kept-aside-2"},
      {outside, data_ + "/_backup/kept-aside"},
      {backups_ + "/../outside", data_ + "/_backup/kept-aside"},
      {data_ + "/_backup", data_ + "/_backup/kept-aside"},
      {"relative/kept-aside", data_ + "/_backup/kept-aside"},
      // A link in its place is not followed.
      {backups_ + "/linked", data_ + "/_backup/kept-aside"},
  };
  for (const auto& one : cases) {
    fs::remove_all(data_);
    fs::remove_all(backups_);
    write_file(data_ + "/settings.json", R"({"dataVersion": 13})");
    write_file(data_ + "/.tessel-restore/old/p1/project.json", R"({"id": "kept"})");
    write_file(data_ + "/.tessel-restore/old/tasks/old.json", R"({"id": "old"})");
    write_file(data_ + "/.tessel-restore/new/p2/project.json", R"({"id": "p2"})");
    write_file(data_ + "/.tessel-restore/new/tasks/new.json", R"({"id": "new"})");
    for (const char* folder : {"reminders", "statuses", "task_groups"}) {
      fs::create_directories(data_ + "/.tessel-restore/new/" + folder);
    }
    fs::create_directories(backups_ + "/kept-aside-20250101-000000");
    fs::create_directories(backups_ + "/kept-aside-2");
    fs::create_directories(data_ + "/_backup/kept-aside-20250101-000000");
    fs::create_symlink(outside, backups_ + "/linked");
    plant_journal("restore journal 1" + p + "moving in" + p + "12" + p + p + one.kept_aside + p +
                  "p1" + p);
    recorded_.reset();
    const auto outside_before = tree_of(outside);

    auto recovered = recover_interrupted(context_on(file::posix_file_system()),
                                         options().record_version, backups_);
    ASSERT_TRUE(recovered.has_value()) << one.kept_aside << ": " << recovered.error().display();
    EXPECT_EQ(without(tree_of(data_), "_backup"), new_tree()) << one.kept_aside;
    EXPECT_EQ(read_file_or_missing(one.used + "/p1/project.json"), R"({"id": "kept"})")
        << one.kept_aside;
    EXPECT_EQ(recorded_, 12) << one.kept_aside;
    EXPECT_EQ(tree_of(outside), outside_before) << one.kept_aside;
  }
}

// The way out of a journal that cannot be used: the folder stays as it stands and the work folder
// moves whole into a kept-aside folder; or a restore of another backup, which does the same.
TEST_F(RestoreCutShortTest, AJournalThatCannotBeUsedCanBeSetAside) {
  const Context context = context_on(file::posix_file_system());
  write_file(data_ + "/.tessel-restore/old/p1/project.json", R"({"id": "kept"})");
  plant_journal("not a journal");
  auto aside = set_unfinished_aside(context, options());
  ASSERT_TRUE(aside.has_value()) << aside.error().display();
  EXPECT_EQ(*aside, backups_ + "/kept-aside-20260311-120000/unfinished-restore");
  EXPECT_EQ(read_file_or_missing(*aside + "/old/p1/project.json"), R"({"id": "kept"})");
  EXPECT_EQ(read_file_or_missing(*aside + "/journal"), "not a journal");
  EXPECT_EQ(tree_of(data_), old_tree_);
  EXPECT_FALSE(unfinished_restore(context).has_value());

  write_file(data_ + "/.tessel-restore/old/p1/project.json", R"({"id": "kept"})");
  plant_journal("not a journal either");
  auto restored = restore(context, archive_, options());
  ASSERT_TRUE(restored.has_value()) << restored.error().display();
  ASSERT_TRUE(finish_restore(context));
  ASSERT_TRUE(restored->kept_aside.has_value());
  EXPECT_EQ(read_file_or_missing(*restored->kept_aside + "/unfinished-restore/journal"),
            "not a journal either");
  EXPECT_EQ(without(tree_of(data_), "_backup"), new_tree());
}

// A restore in place of one that cannot be finished sets the old work folder aside; when the
// restore fails and that folder cannot be put back, the failure says so and a journal stays, so
// the folder as the restore cut short left it is never taken for whole.
TEST_F(RestoreCutShortTest, AWorkFolderThatCannotBePutBackLeavesAJournal) {
  write_file(data_ + "/.tessel-restore/old/p1/project.json", R"({"id": "kept"})");
  plant_journal("not a journal");
  const auto before = without(tree_of(data_), ".tessel-restore");
  FaultyFileSystem faulty;
  faulty.inject({.step = Step::kCreateFile,
                 .code = ENOSPC,
                 .path = data_ + "/.tessel-restore/new",
                 .inside = true});
  // The first rename of the work folder sets it aside; the second, putting it back, fails.
  faulty.inject(
      {.step = Step::kRename, .code = EIO, .path = data_ + "/.tessel-restore", .skip = 1});
  auto restored = restore(context_on(faulty), archive_, options());
  ASSERT_FALSE(restored.has_value());
  const std::string set_aside = backups_ + "/kept-aside-20260311-120000/unfinished-restore";
  EXPECT_NE(restored.error().display().find("cannot be put back"), std::string::npos)
      << restored.error().display();
  EXPECT_EQ(read_file_or_missing(set_aside + "/journal"), "not a journal");
  EXPECT_EQ(without(tree_of(data_), ".tessel-restore"), before);
  const auto unfinished = unfinished_restore(context_on(file::posix_file_system()));
  ASSERT_TRUE(unfinished.has_value());
  EXPECT_FALSE(unfinished->readable);
  EXPECT_NE(unfinished->problem.find(set_aside), std::string::npos) << unfinished->problem;
}

// A kept-aside folder swapped for a link while the restore stood cut short: what it was to hold
// goes into a new one in the data folder, never through the link.
TEST_F(RestoreCutShortTest, ASwappedKeptAsideFolderIsNeverFollowed) {
  fs::create_symlink(root_.path() + "/outside", data_ + "/p1/elsewhere");  // kept aside
  FaultyFileSystem faulty;
  faulty.inject({.step = Step::kRename,
                 .code = EIO,
                 .path = data_ + "/.tessel-restore/old/p1/elsewhere",
                 .every = true});
  auto restored = restore(context_on(faulty), archive_, options());
  ASSERT_FALSE(restored.has_value());
  const std::string kept = backups_ + "/kept-aside-20260311-120000";
  ASSERT_TRUE(fs::is_directory(kept));
  fs::rename(kept, root_.path() + "/moved");
  fs::create_symlink(root_.path() + "/outside", kept);
  const auto outside_before = tree_of(root_.path() + "/outside");

  ASSERT_TRUE(recover_interrupted(context_on(file::posix_file_system()), options().record_version,
                                  backups_));
  EXPECT_EQ(tree_of(root_.path() + "/outside"), outside_before);
  for (const auto& [name, content] : tree_of(root_.path() + "/moved")) {
    EXPECT_EQ(content, "<dir>") << name;
  }
  EXPECT_EQ(fs::read_symlink(data_ + "/_backup/kept-aside/p1/elsewhere"),
            root_.path() + "/outside");
  EXPECT_EQ(without(tree_of(data_), "_backup"), new_tree());
}

TEST_F(RestoreCutShortTest, AnArchiveHoldingTheFoldersOwnNamesRestoresTheRest) {
  write_zip(archive_, {{"lost+found/x", "recovered"},
                       {".tessel-restore/y", "work"},
                       {".tessel-migration", "mark"},
                       {"tasks/new.json", R"({"id": "new"})"},
                       {"p2/project.json", R"({"id": "p2"})"},
                       {"manifest.json", R"({"dataVersion": 12})"}});
  ::testing::internal::CaptureStderr();
  auto restored = restore(context_on(file::posix_file_system()), archive_, options());
  const std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(restored.has_value()) << restored.error().display();
  ASSERT_TRUE(finish_restore(context_on(file::posix_file_system())));
  EXPECT_EQ(without(tree_of(data_), "_backup"), new_tree());
  for (const char* name :
       {R"("lost+found/x")", R"(".tessel-restore/y")", R"(".tessel-migration")"}) {
    EXPECT_NE(errors.find(std::string("the entry ") + name), std::string::npos) << errors;
  }
}

}  // namespace
}  // namespace tessel::migration::backup
