// Restores into a temporary data folder: a round trip gives the files back byte for byte, every
// refusal comes with its text before anything changes, and nothing is ever written outside the
// data folder, whatever the archive's names or the links found in the folder.
#include "tessel/migration/restore.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "folder_trade.hpp"
#include "shared/zip_fixtures.hpp"
#include "support/temp_folder.hpp"
#include "tessel/clock/clock.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/migration/leftovers.hpp"

namespace tessel::migration::backup {
namespace {

using store::testing::exists;
using store::testing::make_folder;
using store::testing::mode_of;
using store::testing::read_file_or_missing;
using store::testing::TempFolder;
using store::testing::write_file;
using testing::patch_file;
using testing::write_zip;
using time::GoTime;

// The safety archive's name comes from this instant: noon on 11 March 2026 gives
// before-restore-20260311-120000.zip, which the tests below spell out, so the date and those names
// have to change together.
const GoTime kNoon = time::at(2026, 3, 11, 12, 0, 0, 0, 0);

// Returns a name of `folders` folders "d" and a file "f" in the last.
std::string deep_name(int folders) {
  // Each level adds two bytes, so 128 folders make a name of 257 bytes, which breaks the depth
  // limit of 127 but not the length limit of 4096. With 3000 folders the name has 6001 bytes and
  // breaks both.
  std::string name;
  for (int level = 0; level < folders; ++level) name += "d/";
  return name + "f";
}

// Every file and folder under `folder` (links not followed) by relative path: a file's content,
// "<dir>" for a folder, "-> target" for a link.
std::map<std::string, std::string> tree_of(const std::string& folder) {
  std::map<std::string, std::string> tree;
  // A missing folder and an empty one both give an empty map, so a comparison of trees cannot tell
  // them apart.
  if (!std::filesystem::exists(folder)) return tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string relative = std::filesystem::relative(entry.path(), folder).string();
    // The link test has to come first: is_directory follows links, so a link to a folder would
    // otherwise be recorded as "<dir>".
    if (entry.is_symlink()) {
      tree[relative] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      tree[relative] = "<dir>";
    } else {
      tree[relative] = read_file_or_missing(entry.path().string());
    }
  }
  return tree;
}

// A folder inside a test's temporary folder, whose paths are made as TempFolder makes them.
struct SubFolder {
  // The operator returns a plain string, and / binds tighter than +, so data_ / "p2" + ": text"
  // appends the text to the finished path.
  std::string at;
  const std::string& path() const { return at; }
  std::string operator/(std::string_view relative) const {
    return at + "/" + std::string(relative);
  }
};

// The data folder, the archive and, in most tests that use one, the backups folder lie side by
// side under one temporary root, so making an archive does not alter the tree a test compares.
class RestoreTest : public ::testing::Test {
 protected:
  RestoreTest() {
    // The tasks, the project and the hidden file are content a restore replaces; settings.json and
    // _backup stay whatever the archive holds. Tests that list a whole tree after a restore depend
    // on exactly this set.
    write_file(data_ / "tasks/t1.json", R"({"id": "t1"})");
    write_file(data_ / "p1/project.json", R"({"id": "p1"})");
    write_file(data_ / "p1/wiki/w1.json", "wiki page");
    write_file(data_ / ".hidden", "hidden");
    write_file(data_ / "settings.json", "the settings");
    write_file(data_ / "_backup/old.zip", "an older safety archive");
  }

  // The name must come already quoted and escaped as the message shows it, because nothing is
  // escaped here.
  std::string refusal(std::string_view quoted_name, std::string_view reason) const {
    return archive_ + ": cannot restore the entry " + std::string(quoted_name) + ": " +
           std::string(reason);
  }

  // Restores an archive of `entries` and returns the error text, expecting the data folder to
  // be unchanged.
  std::string refused_text(const testing::Entries& entries) {
    write_zip(archive_, entries);
    const auto before = tree_of(data_.path());
    const auto restored = restore(context_, archive_);
    EXPECT_EQ(tree_of(data_.path()), before);
    // A restore that wrongly succeeds yields the word "restored", so the caller's comparison fails
    // with a readable value instead of reading an error that is not there.
    return restored ? "restored" : restored.error().display();
  }

  // Members are initialised in the order they are declared, and the paths and the context below
  // are built from this one, so it has to stay first. Being first also makes it the last to be
  // destroyed.
  TempFolder root_;
  SubFolder data_{root_ / "data"};
  std::string archive_ = root_ / "in.zip";
  // This context uses the real file system and hands over no leftover removal; tests that need
  // faults or a removal build a context of their own.
  Context context_{data_.path(), data_ / "settings.json", &file::posix_file_system()};
  clock::FixedClock clock_{kNoon};
};

TEST_F(RestoreTest, ARoundTripGivesTheFilesBackByteForByte) {
  // Names that only begin like the app's work names are the person's own.
  write_file(data_ / ".tessel-notes.txt", "my notes");
  // The work names end in a number, as in .tessel-replaced-1. With a letter there the folder
  // counts as content, so it has to be both archived and restored.
  write_file(data_ / ".tessel-replaced-x/a.txt", "mine too");
  const auto original = tree_of(data_.path());
  // The archive is written beside the data folder, so it appears in neither the tree taken before
  // nor the one compared at the end.
  const auto made = backup(context_, root_.path(), manifest(kNoon, 13), clock_);
  ASSERT_TRUE(made.has_value()) << made.error().display();

  // The edits cover a changed file, added files, one of them hidden, and a removed folder, all of
  // which the restore must undo. The two edits after them, to the settings and in _backup, must
  // survive it.
  write_file(data_ / "tasks/t1.json", "changed");
  write_file(data_ / "tasks/t2.json", "new");
  write_file(data_ / ".other", "new hidden");
  std::filesystem::remove_all(data_ / "p1");
  write_file(data_ / "settings.json", "the settings, changed since");
  write_file(data_ / "_backup/newer.zip", "kept");

  const auto restored = restore(context_, *made);
  ASSERT_TRUE(restored.has_value()) << restored.error().display();
  EXPECT_EQ(restored->manifest, std::optional<Manifest>(manifest(kNoon, 13)));
  EXPECT_EQ(restored->kept_aside, std::nullopt);

  // The expected tree starts from the one before the backup, so tasks/t2.json and .other must be
  // gone. Only what stays in place is then overridden, and three of the stores' folders are added;
  // the fourth, tasks, is already there.
  auto expected = original;
  expected["settings.json"] = "the settings, changed since";
  expected["_backup/newer.zip"] = "kept";
  for (const char* folder : {"reminders", "statuses", "task_groups"}) expected[folder] = "<dir>";
  EXPECT_EQ(tree_of(data_.path()), expected);
  // The whole p1 folder was deleted before the restore, so these modes are the ones the restore
  // itself gives: files and folders open to their owner alone.
  EXPECT_EQ(mode_of(data_ / "p1/wiki/w1.json"), 0600u);
  EXPECT_EQ(mode_of(data_ / "p1/wiki"), 0700u);
}

TEST_F(RestoreTest, RefusesNamesThatCouldLeaveOrHarmTheDataFolder) {
  struct Case {
    testing::Entries entries;
    std::string quoted;
    std::string reason;
  };
  // Some rows also fix which reason wins. A name with a bad byte and a .. part is refused for the
  // part, and one of 3000 folders for its length rather than its depth. The pair "a" and "a/b"
  // stands in both orders because the longer name must be reported whichever comes first.
  const std::vector<Case> cases = {
      {{{"../x", "1"}}, R"("../x")", "it has a . or .. part"},
      {{{"a/../b", "1"}}, R"("a/../b")", "it has a . or .. part"},
      {{{"./a", "1"}}, R"("./a")", "it has a . or .. part"},
      {{{"/etc/x", "1"}}, R"("/etc/x")", "it is absolute, a folder, or has an empty part"},
      {{{"a/", ""}}, R"("a/")", "it is absolute, a folder, or has an empty part"},
      {{{"a//b", ""}}, R"("a//b")", "it is absolute, a folder, or has an empty part"},
      {{{"", "1"}}, R"("")", "it is absolute, a folder, or has an empty part"},
      {{{"_backup", "1"}}, R"("_backup")", "it would replace the folder a restore keeps"},
      {{{"_backup/x.zip", "1"}}, R"("_backup/x.zip")", "it would reach the folder a restore keeps"},
      // A name the data folder keeps for itself is passed over, but not a way out through it.
      {{{"lost+found/../x", "1"}}, R"("lost+found/../x")", "it has a . or .. part"},
      {{{".tessel-restore//x", "1"}},
       R"(".tessel-restore//x")",
       "it is absolute, a folder, or has an empty part"},
      {{{"settings.json/x", "1"}},
       R"("settings.json/x")",
       "it would put a folder where the settings file is"},
      {{{"a", "1"}, {"a/b", "2"}}, R"("a/b")", "it is a file and also a folder of another entry"},
      {{{"a/b", "2"}, {"a", "1"}}, R"("a/b")", "it is a file and also a folder of another entry"},
      {{{"say \"hi\"\t\\/../x", "1"}}, R"("say \"hi\"\t\\/../x")", "it has a . or .. part"},
      {{{"bad\xff/../x", "1"}}, "\"bad\xEF\xBF\xBD/../x\"", "it has a . or .. part"},
      {{{"new\u0378\u200b/../x", "1"}}, R"("new\u{378}\u{200b}/../x")", "it has a . or .. part"},
      // What a backup could not archive again.
      {{{"bad\xffutf8.txt", "1"}}, "\"bad\xEF\xBF\xBDutf8.txt\"", "its name is not UTF-8"},
      {{{std::string(300, 'n'), "1"}},
       "\"" + std::string(300, 'n') + "\"",
       "a name in it is longer than 255 bytes"},
      {{{deep_name(128), "1"}}, "\"" + deep_name(128) + "\"", "it lies deeper than 127 folders"},
      {{{deep_name(3000), "1"}},
       "\"" + deep_name(3000) + "\"",
       "its name is longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    // Each call writes the archive anew, and a refusal leaves the data folder as it was, so no row
    // depends on the one before it.
    EXPECT_EQ(refused_text(c.entries), refusal(c.quoted, c.reason)) << c.quoted;
  }
}

TEST_F(RestoreTest, RefusesANameHoldingNul) {
  write_zip(archive_, {{"xQQy", "1"}});
  // The replacement has the same four bytes of length, so the offsets inside the zip stay valid.
  // Two matches are expected because a zip stores each name in the entry's local header and again
  // in the central directory. The explicit length keeps the string from ending at its NUL.
  ASSERT_EQ(patch_file(archive_, "xQQy", std::string("x\0Qy", 4)), 2);
  EXPECT_EQ(restore(context_, archive_).error().display(),
            refusal(R"("x\0Qy")", "its name holds a NUL"));
}

TEST_F(RestoreTest, RefusesANameStoredTwice) {
  // The message names no entry, unlike the refusals above, because the repeated name shows up as a
  // mismatch between two listings of the whole archive.
  EXPECT_EQ(refused_text({{"a.json", "1"}, {"a.json", "2"}}),
            archive_ + ": the zip reader lists other entries than the central directory");
}

TEST_F(RestoreTest, RefusesDamagedContentBeforeAnythingIsRemoved) {
  const std::string content = "content whose checksum is damaged";
  testing::write_zip_with_bad_checksum(archive_, {{"tasks/t9.json", content}}, content);
  const auto before = tree_of(data_.path());
  EXPECT_EQ(restore(context_, archive_).error().display(),
            archive_ + ": reading an entry: invalid checksum");
  // A wrong checksum only shows once an entry's content has been read to its end, so an untouched
  // folder here means the content was read before the old files were given up.
  EXPECT_EQ(tree_of(data_.path()), before);
}

TEST_F(RestoreTest, RefusesAnArchiveThatWouldUnpackPastTheLimit) {
  // The entries hold 600 * 1024 + 600 = 615000 bytes against a limit of 512 * 1024 = 524288. The
  // message gives the sum over both entries, not the size of the one that alone goes past the
  // limit.
  write_zip(archive_, {{"a.bin", std::string(600 * 1024, '\0')}, {"b.bin", std::string(600, 'b')}});
  const auto before = tree_of(data_.path());
  RestoreOptions options;
  options.size_limit = 512 * 1024;
  EXPECT_EQ(
      restore(context_, archive_, options).error().display(),
      archive_ +
          ": its entries unpack to 615000 bytes, more than the 524288 bytes a restore accepts");
  EXPECT_EQ(tree_of(data_.path()), before);
  // This pins the constant at 16 * 1024 * 1024 * 1024 bytes, or 16 GiB, so a change to it has to
  // be made here too.
  EXPECT_EQ(kRestoreSizeLimit, 17179869184u);
}

TEST_F(RestoreTest, SkipsTheManifestAndTheSettingsFileAndWritesEverythingElse) {
  // The reserved names count only at the top level, so x/_backup/y and p1/manifest.json are
  // written. Settings.json is passed over despite its capital letter, and so is the kept copy
  // settings.json.corrupt-5, which is missing from the tree expected below.
  write_zip(archive_, {{"x/_backup/y", "deep kept name"},
                       {"settings.json.corrupt-5", "an old kept copy"},
                       {"p1/manifest.json", "inner manifest"},
                       {"Settings.json", "not restored"},
                       {"manifest.json", R"({"dataVersion": 5})"}});
  const auto restored = restore(context_, archive_);
  ASSERT_TRUE(restored.has_value()) << restored.error().display();
  // The manifest is not written into the folder, but its content still reaches the caller through
  // the result.
  EXPECT_EQ(manifest_version(*restored->manifest), 5);
  EXPECT_EQ(tree_of(data_.path()),
            (std::map<std::string, std::string>{{"_backup", "<dir>"},
                                                {"_backup/old.zip", "an older safety archive"},
                                                {"p1", "<dir>"},
                                                {"p1/manifest.json", "inner manifest"},
                                                {"reminders", "<dir>"},
                                                {"settings.json", "the settings"},
                                                {"statuses", "<dir>"},
                                                {"task_groups", "<dir>"},
                                                {"tasks", "<dir>"},
                                                {"x", "<dir>"},
                                                {"x/_backup", "<dir>"},
                                                {"x/_backup/y", "deep kept name"}}));
}

// The settings file, its kept copies and a temporary file a save left stay where they are: the
// restore never moves them.
TEST_F(RestoreTest, TheSettingsFileAndItsCopiesStayInPlace) {
  write_file(data_ / "settings.json.corrupt-5", "an old kept copy");
  write_file(data_ / ".settings-12-34-0.json", "a save cut short");
  struct stat before {};
  ASSERT_EQ(::stat((data_ / "settings.json").c_str(), &before), 0);
  write_zip(archive_, {{"tasks/t2.json", "restored"}, {"manifest.json", "{}"}});
  ASSERT_TRUE(restore(context_, archive_).has_value());
  const auto tree = tree_of(data_.path());
  EXPECT_EQ(tree.at("settings.json"), "the settings");
  EXPECT_EQ(tree.at("settings.json.corrupt-5"), "an old kept copy");
  EXPECT_EQ(tree.at(".settings-12-34-0.json"), "a save cut short");
  EXPECT_EQ(tree.at("tasks/t2.json"), "restored");
  struct stat after {};
  ASSERT_EQ(::stat((data_ / "settings.json").c_str(), &after), 0);
  // Equal content would also be found in a fresh copy; the same inode number shows that the file
  // itself was left standing.
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// A restored folder is complete: the folders the stores open with are there, whether or not
// the archive has them, so records can be made at once.
TEST_F(RestoreTest, AMissingDataFolderIsCreatedComplete) {
  // The parent folder "new" is missing as well, so the restore has to create more than one level.
  // This context also names no settings file.
  const Context missing{root_ / "new/data", std::nullopt, &file::posix_file_system()};
  write_zip(archive_, {{"a/b.json", "b"}, {"manifest.json", "{}"}});
  ASSERT_TRUE(restore(missing, archive_).has_value());
  // The archive's manifest.json is absent here too, so it is passed over even when the context has
  // no settings file.
  EXPECT_EQ(tree_of(root_ / "new/data"),
            (std::map<std::string, std::string>{{"a", "<dir>"},
                                                {"a/b.json", "b"},
                                                {"reminders", "<dir>"},
                                                {"statuses", "<dir>"},
                                                {"task_groups", "<dir>"},
                                                {"tasks", "<dir>"}}));
  EXPECT_EQ(mode_of(root_ / "new/data"), 0700u);
}

TEST_F(RestoreTest, ALinkInTheDataFolderIsRemovedAndItsTargetLeftAlone) {
  write_file(root_ / "outside/keep.json", "outside");
  ASSERT_EQ(::symlink((root_ / "outside").c_str(), (data_ / "p2").c_str()), 0);
  // The entry has the same name as the file behind the link. Had the link been followed, the write
  // would have landed on outside/keep.json and changed its content.
  write_zip(archive_, {{"p2/keep.json", "from the archive"}});
  ASSERT_TRUE(restore(context_, archive_).has_value());
  EXPECT_EQ(read_file_or_missing(root_ / "outside/keep.json"), "outside");
  EXPECT_EQ(read_file_or_missing(data_ / "p2/keep.json"), "from the archive");
  EXPECT_EQ(mode_of(data_ / "p2"), 0700u);
}

TEST_F(RestoreTest, WritesNothingThroughALinkPlantedWhereAFolderOrFileGoes) {
  write_file(root_ / "outside/file.json", "outside");
  ASSERT_EQ(::symlink((root_ / "outside").c_str(), (data_ / "p2").c_str()), 0);
  ASSERT_EQ(::symlink((root_ / "outside/file.json").c_str(), (data_ / "f.json").c_str()), 0);
  auto root = file::posix_file_system().open_folder(data_.path(), file::Links::kDoNotFollow);
  ASSERT_TRUE(root.has_value());
  // The writer is driven directly because a whole restore clears links out of the way first, as
  // the test above shows, and would not meet these.
  FolderWriter writer(**root, data_.path());
  // Here the link stands where a parent folder is needed. It is not followed, so it counts as
  // something other than a folder, although its target is one.
  const auto folder = writer.create_file({"p2", "file.json"}, "p2/file.json");
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error().display(), data_ / "p2" + ": Not a directory (os error 20)");
  // Here the link stands at the last part of the name. Creating the file must fail on whatever
  // already has that name, instead of opening the link's target for writing.
  const auto file = writer.create_file({"f.json"}, "f.json");
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error().display(), data_ / "f.json" + ": File exists (os error 17)");
  EXPECT_EQ(tree_of(root_ / "outside"),
            (std::map<std::string, std::string>{{"file.json", "outside"}}));
}

TEST_F(RestoreTest, ASafetyArchiveComesFirstAndIsNamedWhenTheRestoreFailsPartWay) {
  const auto original = tree_of(data_.path());
  write_zip(archive_, {{"a.json", "a"}, {"b.json", "b"}});
  file::testing::FaultyFileSystem faulty;
  const Context context{data_.path(), data_ / "settings.json", &faulty};
  // The fault hits the second entry while it is being written in the work folder, before the new
  // content has replaced the old.
  faulty.inject({.step = file::testing::Step::kAppend,
                 .code = ENOSPC,
                 .path = data_ / ".tessel-restore/new/b.json"});
  RestoreOptions options;
  options.backups_dir = root_ / "backups";
  options.clock = &clock_;
  options.safety_archive = true;
  options.safety_data_version = 12;
  const auto failed = restore(context, archive_, options);
  ASSERT_FALSE(failed.has_value());
  const std::string safety = root_ / "backups/before-restore-20260311-120000.zip";
  // The error names b.json at its final place in the data folder, not the path under
  // .tessel-restore/new where the write really failed. The note about the safety archive follows
  // the system's cause.
  EXPECT_EQ(failed.error().display(), data_ / "b.json" + ": No space left on device (os error 28)" +
                                          "; the data folder as it was before is kept in " +
                                          safety);
  // The original tree has no .tessel-restore, so this also checks that the failed restore removed
  // its work folder.
  EXPECT_EQ(tree_of(data_.path()), original);
  // The safety archive's manifest takes its time from the clock and its version, 12, from the
  // options.
  EXPECT_EQ(read_manifest(file::posix_file_system(), safety).value(),
            std::optional<Manifest>(manifest(kNoon, 12)));
}

// The data folder itself is never moved or replaced, so the process's claim on it (a lock on the
// folder) holds through a restore.
TEST_F(RestoreTest, TheDataFolderItselfStaysInPlace) {
  struct stat before {};
  ASSERT_EQ(::stat(data_.path().c_str(), &before), 0);
  write_zip(archive_, {{"a.json", "a"}});
  ASSERT_TRUE(restore(context_, archive_).has_value());
  struct stat after {};
  ASSERT_EQ(::stat(data_.path().c_str(), &after), 0);
  // A lock belongs to the inode and not to the path, so a new folder under the same name would
  // leave the process holding a lock on the old one.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(read_file_or_missing(data_ / "a.json"), "a");
}

// Given a leftover removal, the replaced content is set aside under a free name of its own in the
// data folder and removed after the restore returns; leftovers a killed run left, in the data
// folder or (from earlier versions) beside it, are removed at the next start, however deep, and
// nothing else is.
TEST_F(RestoreTest, TheReplacedFolderIsRemovedAfterTheRestoreAndLeftoversAtTheNextStart) {
  // A leftover beside the data folder is named as in .data.replaced-3. Each name here breaks one
  // part of that: no number, a letter after the number, another folder's name, and no leading dot.
  const std::map<std::string, std::string> unrelated = {{".data.replaced-", "not a leftover"},
                                                        {".data.replaced-1x", "not a leftover"},
                                                        {".other.replaced-1", "not a leftover"},
                                                        {"data.replaced-1", "not a leftover"}};
  for (const auto& [name, content] : unrelated) write_file(root_ / name, content);
  // This takes the number 1 before the restore runs, so the restore has to set its own replaced
  // content aside under another name.
  write_file(data_ / ".tessel-replaced-1/tasks/old.json", "left by a killed run");
  write_zip(archive_, {{"a.json", "a"}});

  LeftoverRemoval leftovers(file::posix_file_system());
  Context removing = context_;
  removing.leftovers = &leftovers;
  ASSERT_TRUE(restore(removing, archive_).has_value());
  // The removal goes on after the restore has returned, so checking for the replaced folder
  // without this wait would be a race.
  leftovers.wait();
  EXPECT_EQ(read_file_or_missing(data_ / "a.json"), "a");
  // The restore removes only what it replaced itself; the older leftover stays until
  // remove_leftovers runs below.
  EXPECT_TRUE(exists(data_ / ".tessel-replaced-1/tasks/old.json"));
  EXPECT_FALSE(exists(data_ / ".tessel-replaced-2"));
  EXPECT_FALSE(exists(data_ / ".tessel-restore"));

  // A leftover whose paths run past 9,000 bytes, as an earlier version's could, made by handles.
  ASSERT_EQ(::mkdir((root_ / ".data.replaced-3").c_str(), 0700), 0);
  int folder = ::open((root_ / ".data.replaced-3").c_str(), O_RDONLY | O_DIRECTORY);
  // 300 levels of 31 bytes, counting the slash, come to 9300 bytes, more than Linux accepts in one
  // path. Each folder is therefore made and opened relative to its parent's handle, which is
  // closed before the next step.
  for (int level = 0; level < 300 && folder >= 0; ++level) {
    ASSERT_EQ(::mkdirat(folder, std::string(30, 'd').c_str(), 0700), 0);
    const int next = ::openat(folder, std::string(30, 'd').c_str(), O_RDONLY | O_DIRECTORY);
    ::close(folder);
    folder = next;
  }
  ::close(folder);

  // These two are written only after the restore, which would have replaced them with the rest of
  // the content because their names are not those of leftovers.
  write_file(data_ / ".tessel-replaced-", "not a leftover");
  write_file(data_ / ".tessel-replaced-2x", "not a leftover");
  ASSERT_TRUE(remove_leftovers(context_).has_value());
  EXPECT_EQ(read_file_or_missing(data_ / ".tessel-replaced-"), "not a leftover");
  EXPECT_EQ(read_file_or_missing(data_ / ".tessel-replaced-2x"), "not a leftover");
  EXPECT_FALSE(exists(data_ / ".tessel-replaced-1"));
  EXPECT_FALSE(exists(root_ / ".data.replaced-3"));
  for (const auto& [name, content] : unrelated) {
    EXPECT_EQ(read_file_or_missing(root_ / name), content) << name;
  }
  EXPECT_EQ(read_file_or_missing(data_ / "a.json"), "a");
}

TEST_F(RestoreTest, ACheckedArchiveMakesNoSafetyArchiveWhenRefused) {
  write_zip(archive_, {{"../x", "1"}});
  RestoreOptions options;
  options.backups_dir = root_ / "backups";
  options.clock = &clock_;
  options.safety_archive = true;
  ASSERT_FALSE(restore(context_, archive_, options).has_value());
  // The options ask for a safety archive, so a missing backups folder shows that the entry names
  // are checked before anything is written there.
  EXPECT_FALSE(exists(root_ / "backups"));
}

// A backups folder inside the data folder is kept whole by a restore, and no entry may reach it.
TEST_F(RestoreTest, ABackupsFolderInsideTheDataFolderSurvives) {
  write_file(data_ / "own/backups/backup-20250101-000000.zip", "an earlier backup");
  RestoreOptions options;
  options.backups_dir = data_ / "own/backups";
  options.clock = &clock_;
  options.safety_archive = true;
  write_zip(archive_, {{"own/backups/x.zip", "1"}});
  EXPECT_EQ(restore(context_, archive_, options).error().display(),
            refusal(R"("own/backups/x.zip")", "it would reach the backups folder"));
  // A file named "own" would take the place of the folder that holds the backups, so a parent of
  // the backups folder is refused just like a name inside it.
  write_zip(archive_, {{"own", "a file where the folder lies"}});
  EXPECT_EQ(restore(context_, archive_, options).error().display(),
            refusal(R"("own")", "it would reach the backups folder"));

  // The entry own/notes.json lies beside the backups folder and not in it, so it is accepted
  // although both share the parent "own".
  write_zip(archive_, {{"tasks/t9.json", "{}"}, {"own/notes.json", "{}"}});
  ASSERT_TRUE(restore(context_, archive_, options).has_value());
  EXPECT_EQ(read_file_or_missing(data_ / "own/backups/backup-20250101-000000.zip"),
            "an earlier backup");
  // The safety archive is written inside the very folder being restored, and it has to outlast the
  // exchange of the content around it.
  EXPECT_TRUE(exists(data_ / "own/backups/before-restore-20260311-120000.zip"));
  EXPECT_EQ(read_file_or_missing(data_ / "tasks/t9.json"), "{}");
  EXPECT_FALSE(exists(data_ / "tasks/t1.json"));
}

}  // namespace
}  // namespace tessel::migration::backup
