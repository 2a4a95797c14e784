// The file system's notice of changes: every kind of change to a watched folder's entries is told
// with the entry's name by the next collection, a folder moved or removed is told as a change of
// the folder itself, two watches of one folder each hear of it, and the faulting double can fail
// a watch and report lost changes.
#include "tessel/file/change_watch.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/test_support/files.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::file {
namespace {

using test_support::TempFolder;
using test_support::write_file;

std::unique_ptr<ChangeWatch> watch_of(FileSystem& file_system) {
  auto watch = file_system.watch_changes();
  EXPECT_NE(watch, nullptr);
  return watch;
}

// The names told for `token` since the last collection, "" for the folder itself.
std::set<std::string> told(ChangeWatch& watch, std::int64_t token) {
  // Each collection takes what is pending, so a second call straight after this one starts from an
  // empty batch. Changes that were told as lost would make the names incomplete, hence the check
  // that nothing overflowed.
  auto changes = watch.changes();
  EXPECT_TRUE(changes.has_value());
  EXPECT_FALSE(changes->overflowed);
  std::set<std::string> names;
  for (const FolderChange& change : changes->changes) {
    // Changes of other tokens in the same batch are dropped here, so a caller following two
    // folders through one watch cannot ask for them afterwards. The set also folds repeated
    // notices of one name into a single entry.
    if (change.token == token) names.insert(change.name);
  }
  return names;
}

TEST(ChangeWatchTest, EveryChangeToAnEntryIsToldByNameAtTheNextCollection) {
  TempFolder root;
  write_file(root / "kept.json", "{}");
  write_file(root / "edited.json", "{}");
  write_file(root / "removed.json", "{}");
  write_file(root / "renamed.json", "{}");
  const auto watch = watch_of(posix_file_system());
  const auto watched = watch->watch(root.path());
  ASSERT_TRUE(watched.has_value()) << watched.error().display();
  struct stat own {};
  ASSERT_EQ(::stat(root.path().c_str(), &own), 0);
  // Comparing inodes shows that the status handed back describes this very folder.
  EXPECT_EQ(watched->status.inode, own.st_ino);
  // The four files were written before the watch began, so none of them may be told.
  EXPECT_TRUE(told(*watch, watched->token).empty());

  // Each case touches a different file and pairs by index with the name expected in the list
  // below, so both lists must keep the same order and length.
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"created", [&] { write_file(root / "new.json", "{}"); }},
      {"edited in place", [&] { write_file(root / "edited.json", "{\"a\":1}"); }},
      {"permissions changed",
       [&] {
         std::filesystem::permissions(root / "kept.json", std::filesystem::perms::owner_read);
       }},
      {"removed", [&] { std::filesystem::remove(root / "removed.json"); }},
  };
  const std::vector<std::string> names = {"new.json", "edited.json", "kept.json", "removed.json"};
  for (std::size_t index = 0; index < cases.size(); ++index) {
    cases[index].second();
    // Equality, not mere presence: a name left over from the previous case, or a neighbour told by
    // mistake, fails the check.
    EXPECT_EQ(told(*watch, watched->token), std::set<std::string>{names[index]})
        << cases[index].first;
  }
  // A rename inside the folder changes two entries, so the old and the new name must both arrive
  // in one collection.
  std::filesystem::rename(root / "renamed.json", root / "moved.json");
  EXPECT_EQ(told(*watch, watched->token), (std::set<std::string>{"renamed.json", "moved.json"}));
}

TEST(ChangeWatchTest, AFolderMovedOrRemovedIsToldAsAChangeOfItselfToEveryWatchOfIt) {
  TempFolder root;
  std::filesystem::create_directory(root / "moved");
  std::filesystem::create_directory(root / "removed");
  const auto first = watch_of(posix_file_system());
  const auto second = watch_of(posix_file_system());
  for (const std::string name : {"moved", "removed"}) {
    const auto a = first->watch(root / name);
    const auto b = second->watch(root / name);
    ASSERT_TRUE(a.has_value() && b.has_value());
    if (name == "moved") {
      std::filesystem::rename(root / name, root / "elsewhere");
    } else {
      std::filesystem::remove(root / name);
    }
    // Only the empty name is required, so other names told for the same token do not fail the
    // test.
    EXPECT_TRUE(told(*first, a->token).contains("")) << name;
    EXPECT_TRUE(told(*second, b->token).contains("")) << name;
  }
  EXPECT_FALSE(first->watch(root / "absent").has_value());
}

TEST(ChangeWatchTest, TheDoubleFailsAWatchAndReportsChangesLostAfterEachDisturbance) {
  TempFolder root;
  testing::FaultyFileSystem faulty;
  const auto watch = watch_of(faulty);
  // The fault is used up by the first watch that matches it: the same call on the same path
  // succeeds just below.
  faulty.inject({.step = testing::Step::kWatch, .code = ENOSPC, .path = root.path()});
  const auto refused = watch->watch(root.path());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code(), ENOSPC);
  const auto watched = watch->watch(root.path());
  ASSERT_TRUE(watched.has_value());

  // Nothing runs yet, as these lambdas act only when the loop calls them. The overflow expected
  // before the loop therefore comes from the inject call above.
  const std::vector<std::pair<std::string, std::function<void()>>> disturbances = {
      {"an overflow", [&] { faulty.overflow_changes(); }},
      {"a fault injected", [&] { faulty.fail_call(5, EIO); }},
      {"a power cut", [&] { faulty.power_cut(); }},
  };
  EXPECT_TRUE(watch->changes()->overflowed);  // the fault injected above
  EXPECT_FALSE(watch->changes()->overflowed);
  for (const auto& [name, disturb] : disturbances) {
    disturb();
    EXPECT_TRUE(watch->changes()->overflowed) << name;
    // The first collection reports the loss and clears it. Without this second one, a flag that
    // stayed set would let the next disturbance pass without having any effect.
    EXPECT_FALSE(watch->changes()->overflowed) << name;
  }
}

}  // namespace
}  // namespace tessel::file
