// A restore through the faulting file system, failed at each of its calls in turn, and cut off by
// a power cut after each of its calls in turn: every time, once recovery has run, the data folder
// holds the old content or the new content byte for byte, the version is recorded exactly when the
// new content is in place, and nothing is left beside the folder. A failure names the path, the
// cause and, once it exists, the safety archive.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>

#include "shared/recording_restore.hpp"
#include "shared/zip_fixtures.hpp"
#include "support/temp_folder.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/migration/restore.hpp"

namespace tessel::migration::backup {
namespace {

using store::testing::read_file_or_missing;
using store::testing::write_file;
using testing::write_zip;

// Every file and folder under `folder` by relative path: a file's content, "<dir>" for a folder.
std::map<std::string, std::string> tree_of(const std::string& folder) {
  std::map<std::string, std::string> tree;
  if (!std::filesystem::exists(folder)) return tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string relative = std::filesystem::relative(entry.path(), folder).string();
    tree[relative] = entry.is_directory() ? "<dir>" : read_file_or_missing(entry.path().string());
  }
  return tree;
}

// The tree of the data folder without the work folder a restore cut short leaves for recovery.
std::map<std::string, std::string> content_of(const std::string& folder) {
  auto tree = tree_of(folder);
  std::erase_if(tree, [](const auto& entry) { return entry.first.starts_with(".tessel-restore"); });
  return tree;
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A temporary folder on a memory file system where there is one: the double models what a sync
// makes durable, so the real syncs need not wait for a disk, and the loops stay fast.
class FastFolder {
 public:
  FastFolder() {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "tessel-restore-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  FastFolder(const FastFolder&) = delete;
  FastFolder& operator=(const FastFolder&) = delete;
  ~FastFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
  }

 private:
  std::string path_;
};

class RestoreFaultTest : public ::testing::Test {
 protected:
  RestoreFaultTest() {
    write_zip(archive_, {{"tasks/new.json", R"({"id": "new"})"},
                         {"p2/project.json", R"({"id": "p2"})"},
                         {"p2/wiki/page.json", "a page"},
                         {"manifest.json", R"({"dataVersion": 12})"}});
  }

  // Puts the data folder back as it was before any restore, and nothing beside it.
  void set_up_old_folder() {
    for (const std::string& name : names_in(root_.path())) {
      if (name != "in.zip") std::filesystem::remove_all(root_ / name);
    }
    write_file(data_ + "/tasks/old.json", R"({"id": "old"})");
    write_file(data_ + "/p1/project.json", R"({"id": "p1"})");
    write_file(data_ + "/settings.json", R"({"dataVersion": 13})");
    write_file(data_ + "/_backup/old.zip", "an older safety archive");
    recorded_.reset();
  }

  RestoreOptions options() {
    return testing::recording_restore(root_ / "backups", clock_, recorded_);
  }

  // Runs a restore as the catalogue does: the version is recorded once it succeeded.
  std::expected<Restored, Error> restore_on(file::FileSystem& file_system) {
    const Context context{data_, data_ + "/settings.json", &file_system};
    auto restored = restore(context, archive_, options());
    if (restored) {
      recorded_ = 12;
      if (auto finished = finish_restore(context); !finished) {
        return std::unexpected(finished.error());
      }
    }
    return restored;
  }

  void recover_on(file::FileSystem& file_system) {
    const Context context{data_, data_ + "/settings.json", &file_system};
    auto recovered = recover_interrupted(context, options().record_version);
    ASSERT_TRUE(recovered.has_value()) << recovered.error().display();
  }

  // Checks that the folder is the old one or the new one, with the version recorded exactly for
  // the new one, and nothing left beside it; returns whether it is the new one.
  bool expect_old_or_new(const std::string& context) {
    const auto tree = tree_of(data_);
    const bool is_new = tree == new_tree_;
    EXPECT_TRUE(is_new || tree == old_tree_) << context << [&] {
      std::string shown;
      for (const auto& [name, content] : tree)
        shown += "\n  " + name + " = " + content.substr(0, 40);
      return shown;
    }();
    EXPECT_EQ(recorded_.has_value(), is_new) << context;
    for (const std::string& name : names_in(root_.path())) {
      EXPECT_TRUE(name == "data" || name == "backups" || name == "in.zip")
          << context << ": " << name;
    }
    return is_new;
  }

  void SetUp() override {
    set_up_old_folder();
    old_tree_ = tree_of(data_);
    file::testing::FaultyFileSystem counting;
    const auto restored = restore_on(counting);
    ASSERT_TRUE(restored.has_value()) << restored.error().display();
    call_count_ = counting.calls().size();
    new_tree_ = tree_of(data_);
    ASSERT_NE(new_tree_, old_tree_);
    ASSERT_EQ(new_tree_["tasks/new.json"], R"({"id": "new"})");
    ASSERT_EQ(new_tree_["settings.json"], R"({"dataVersion": 13})");
    ASSERT_EQ(new_tree_["_backup/old.zip"], "an older safety archive");
    ASSERT_EQ(new_tree_["reminders"], "<dir>");
    ASSERT_EQ(new_tree_.count("tasks/old.json"), 0u);
  }

  FastFolder root_;
  std::string data_ = root_ / "data";
  std::string archive_ = root_ / "in.zip";
  clock::FixedClock clock_{time::at(2026, 3, 11, 12, 0, 0, 0, 0)};
  std::optional<std::int64_t> recorded_;
  std::map<std::string, std::string> old_tree_;
  std::map<std::string, std::string> new_tree_;
  std::size_t call_count_ = 0;
};

TEST_F(RestoreFaultTest, AFailureAtAnyStepLeavesTheOldFolderOrTheNewOne) {
  const std::string safety = root_ / "backups/before-restore-20260311-120000.zip";
  int old_ones = 0;
  int new_ones = 0;
  for (std::size_t step = 0; step < call_count_; ++step) {
    set_up_old_folder();
    file::testing::FaultyFileSystem faulty;
    faulty.fail_call(step, EIO);
    const auto restored = restore_on(faulty);
    const std::string context = "failing call " + std::to_string(step);
    if (!restored) {
      const std::string text = restored.error().display();
      // The error names the path that failed and the system's cause.
      EXPECT_FALSE(restored.error().path().empty()) << context << ": " << text;
      EXPECT_NE(text.find(" (os error "), std::string::npos) << text;
      // Once the safety archive is whole, a failure on the data folder's side names it.
      const bool in_backups = restored.error().path().starts_with(root_ / "backups");
      if (std::filesystem::exists(safety) && !in_backups) {
        EXPECT_TRUE(text.ends_with("; the data folder as it was before is kept in " + safety) ||
                    content_of(data_) == new_tree_)
            << context << ": " << text;
      }
    }
    faulty.clear_faults();
    recover_on(faulty);
    (expect_old_or_new(context) ? new_ones : old_ones) += 1;
  }
  EXPECT_GT(old_ones, 0);
  EXPECT_GT(new_ones, 0);
}

TEST_F(RestoreFaultTest, APowerCutAtAnyStepLeavesTheOldFolderOrTheNewOne) {
  int old_ones = 0;
  int new_ones = 0;
  for (std::size_t step = 0; step <= call_count_; ++step) {
    set_up_old_folder();
    file::testing::FaultyFileSystem faulty;
    // The power goes after `step` calls: nothing after them reaches the disk.
    for (std::size_t later = step; later < call_count_ + 8; ++later) faulty.fail_call(later, EIO);
    (void)restore_on(faulty);
    faulty.power_cut();
    const std::string context = "power cut after " + std::to_string(step) + " calls";
    recover_on(file::posix_file_system());
    (expect_old_or_new(context) ? new_ones : old_ones) += 1;
  }
  EXPECT_GT(old_ones, 0);
  EXPECT_GT(new_ones, 0);
}

}  // namespace
}  // namespace tessel::migration::backup
