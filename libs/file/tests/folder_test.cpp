// Folder handles on the real file system (no call follows a link in the place of the entry it
// names; renames never replace; exchange trades two folders), and the faulting double's model of
// them across a power cut: what was synced survives, an exchange not yet synced is undone.
#include "tessel/file/folder.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "tessel/file/testing/faulty_file_system.hpp"
#include "tessel/test_support/files.hpp"
#include "tessel/test_support/temp_folder.hpp"

namespace tessel::file {
namespace {

using test_support::exists;
using test_support::read_file_or_missing;
using test_support::TempFolder;
using test_support::write_file;

// Every file under `folder` by relative path with its content, folders as "<dir>".
std::map<std::string, std::string> tree_of(const std::string& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string relative = std::filesystem::relative(entry.path(), folder).string();
    tree[relative] = entry.is_directory() ? "<dir>" : read_file_or_missing(entry.path().string());
  }
  return tree;
}

std::unique_ptr<Folder> opened(FileSystem& file_system, const std::string& path) {
  auto folder = file_system.open_folder(path, Links::kDoNotFollow);
  EXPECT_TRUE(folder.has_value()) << path << ": " << folder.error().display();
  return folder ? std::move(*folder) : nullptr;
}

void put(Folder& folder, std::string_view name, std::string_view content) {
  auto file = folder.create_file(name, Existing::kFail, 0600);
  ASSERT_TRUE(file.has_value()) << file.error().display();
  ASSERT_TRUE((*file)->append(content).has_value());
  ASSERT_TRUE((*file)->close().has_value());
}

// A listing gives every entry once, with its type, whether the folder is listed by its path or
// through a handle, and however many reads of the folder it takes; a handle listed again gives
// the same entries.
TEST(FolderTest, AListingGivesEveryEntryOnceWithItsTypeHoweverOftenAHandleIsListed) {
  const TempFolder root;
  std::map<std::string, FileType> made;
  // Enough long names that the folder takes several reads of the system's folder records.
  for (int i = 0; i < 1500; ++i) {
    const std::string name = fmt::format("record-{:04}-{}.json", i, std::string(40, 'x'));
    write_file(root / name, "{}");
    made[name] = FileType::kRegular;
  }
  ASSERT_EQ(::mkdir((root / "inner").c_str(), 0700), 0);
  made["inner"] = FileType::kFolder;
  ASSERT_EQ(::symlink("inner", (root / "link").c_str()), 0);
  made["link"] = FileType::kSymbolicLink;
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
  made["pipe"] = FileType::kOther;

  const auto as_map = [](const std::vector<FolderEntry>& entries) {
    std::map<std::string, FileType> listed;
    for (const FolderEntry& entry : entries) {
      EXPECT_TRUE(listed.emplace(entry.name, entry.type).second) << "twice: " << entry.name;
    }
    return listed;
  };
  auto by_path = posix_file_system().list_folder(root.path());
  ASSERT_TRUE(by_path.has_value()) << by_path.error().display();
  EXPECT_EQ(as_map(*by_path), made);

  auto folder = opened(posix_file_system(), root.path());
  ASSERT_NE(folder, nullptr);
  for (int listing = 0; listing < 3; ++listing) {
    auto entries = folder->list();
    ASSERT_TRUE(entries.has_value()) << entries.error().display();
    EXPECT_EQ(as_map(*entries), made) << "listing " << listing;
  }
  auto inner = folder->open_folder("inner");
  ASSERT_TRUE(inner.has_value());
  auto empty = (*inner)->list();
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());

  EXPECT_EQ(posix_file_system()
                .list_folder(root / "record-0000-" + std::string(40, 'x') + ".json")
                .error()
                .code(),
            ENOTDIR);
  EXPECT_EQ(posix_file_system().list_folder(root / "missing").error().code(), ENOENT);
}

TEST(FolderTest, NoCallFollowsALinkInTheEntrysPlaceAndNothingOutsideChanges) {
  TempFolder root;
  TempFolder outside;
  write_file(outside / "file.txt", "outside");
  write_file(root / "plain.txt", "plain");
  std::filesystem::create_directory(root / "sub");
  ASSERT_EQ(::symlink((outside.path()).c_str(), (root / "to_folder").c_str()), 0);
  ASSERT_EQ(::symlink((outside / "file.txt").c_str(), (root / "to_file").c_str()), 0);
  ASSERT_EQ(::mkfifo((root / "pipe.zip").c_str(), 0600), 0);
  const auto before = tree_of(outside.path());

  auto folder = opened(posix_file_system(), root.path());
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->open_folder("to_folder").error().code(), ENOTDIR);
  EXPECT_EQ(folder->create_file("to_file", Existing::kTruncate, 0600).error().code(), ELOOP);
  EXPECT_EQ(folder->create_file("plain.txt", Existing::kFail, 0600).error().code(), EEXIST);
  EXPECT_EQ(folder->open_file("to_file").error().code(), ELOOP);
  EXPECT_EQ(folder->open_file("pipe.zip").error(), OsError::not_regular_file());
  EXPECT_EQ(folder->open_file("sub").error().code(), EISDIR);
  EXPECT_EQ(folder->status("to_folder")->type, FileType::kSymbolicLink);
  EXPECT_EQ(folder->open_folder("../x").error().code(), EINVAL);
  EXPECT_EQ(posix_file_system().open_folder(root / "to_folder", Links::kDoNotFollow).error().code(),
            ENOTDIR);

  auto file = folder->open_file("plain.txt");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ((*file)->size(), 5u);
  char buffer[16];
  EXPECT_EQ((*file)->read_at(2, buffer).value(), 3u);
  EXPECT_EQ(std::string_view(buffer, 3), "ain");
  EXPECT_EQ(tree_of(outside.path()), before);
}

// A path examined from a handle follows links that stay inside the folder, as a file system
// confined beneath it does, and nothing that leads out, whether a link or "..".
// status_beneath and open_file_beneath resolve alike: a link is followed only while it stays
// inside, and only a regular file is opened.
TEST(FolderTest, StatusAndOpeningBeneathFollowOnlyLinksThatStayInside) {
  TempFolder root;
  TempFolder outside;
  write_file(outside / "file.txt", "outside");
  write_file(root / "sub/file.txt", "inside");
  write_file(root / "top.txt", "top");
  ASSERT_EQ(::symlink("../top.txt", (root / "sub/up").c_str()), 0);
  ASSERT_EQ(::symlink((root / "sub").c_str(), (root / "absolute_inside").c_str()), 0);
  ASSERT_EQ(::symlink((outside / "file.txt").c_str(), (root / "sub/out").c_str()), 0);
  ASSERT_EQ(::symlink("../../x", (root / "sub/up_and_out").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (root / "sub/dangling").c_str()), 0);
  auto folder = opened(posix_file_system(), root.path());
  ASSERT_TRUE(folder);

  struct Case {
    std::string_view path;
    std::optional<FileType> type;  // none: it fails with `code`
    int code = 0;
  };
  const Case cases[] = {
      {"sub/file.txt", FileType::kRegular},
      {"sub", FileType::kFolder},
      {"sub/up", FileType::kRegular},
      {"sub/../top.txt", FileType::kRegular},
      {"sub/missing.txt", std::nullopt, ENOENT},
      {"missing/file.txt", std::nullopt, ENOENT},
      {"sub/file.txt/x", std::nullopt, ENOTDIR},
      {"sub/dangling", std::nullopt, ENOENT},
      {"sub/out", std::nullopt, EXDEV},
      {"sub/up_and_out", std::nullopt, EXDEV},
      {"absolute_inside/file.txt", std::nullopt, EXDEV},
      {"../x", std::nullopt, EXDEV},
      {"", std::nullopt, EINVAL},
      {"/etc/passwd", std::nullopt, EINVAL},
      {std::string_view("sub\0x", 5), std::nullopt, EINVAL},
  };
  for (const Case& each : cases) {
    const auto status = folder->status_beneath(each.path);
    if (each.type) {
      ASSERT_TRUE(status.has_value()) << each.path << ": " << status.error().display();
      EXPECT_EQ(status->type, *each.type) << each.path;
    } else {
      ASSERT_FALSE(status.has_value()) << each.path;
      EXPECT_EQ(status.error().code(), each.code) << each.path;
    }
    const auto file = folder->open_file_beneath(each.path);
    if (each.type == FileType::kRegular) {
      ASSERT_TRUE(file.has_value()) << each.path << ": " << file.error().display();
      std::string content(16, '\0');
      const auto got = (*file)->read_at(0, content);
      ASSERT_TRUE(got.has_value());
      content.resize(*got);
      EXPECT_TRUE(content == "inside" || content == "top") << each.path << ": " << content;
    } else {
      ASSERT_FALSE(file.has_value()) << each.path;
      EXPECT_EQ(file.error().code(), each.type ? EISDIR : each.code) << each.path;
    }
  }
}

TEST(FolderTest, RenamesNeverReplaceAndAnExchangeTradesTwoFolders) {
  TempFolder root;
  write_file(root / "a.txt", "a");
  write_file(root / "b.txt", "b");
  write_file(root / "one/x", "one");
  write_file(root / "two/y", "two");
  auto folder = opened(posix_file_system(), root.path());
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->rename("a.txt", *folder, "b.txt", Replace::kNever).error().code(), EEXIST);
  ASSERT_TRUE(folder->rename("a.txt", *folder, "c.txt", Replace::kNever).has_value());
  ASSERT_TRUE(folder->rename("one", *folder, "two", Replace::kExchange).has_value());
  EXPECT_EQ(tree_of(root.path()), (std::map<std::string, std::string>{{"b.txt", "b"},
                                                                      {"c.txt", "a"},
                                                                      {"one", "<dir>"},
                                                                      {"one/y", "two"},
                                                                      {"two", "<dir>"},
                                                                      {"two/x", "one"}}));
}

// Runs `work` in a child process whose renameat2 refuses every flag with EINVAL, as an NFS client
// or a FUSE file system without rename2 does, and returns the text it gave (or why it gave none).
std::string without_rename_flags(const std::function<std::string()>& work) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    std::string text = "no filter";
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0) {
      text = work();
    }
    (void)!::write(pipe_ends[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return text;
}

// Where the file system refuses rename flags, a rename still never replaces: a file moves by a
// hard link, a folder (which Linux never links) by a plain rename once its destination is found
// free, so that even an empty folder there is kept; an exchange is refused.
TEST(FolderTest, WithoutRenameFlagsRenamesStillNeverReplaceFilesNorFolders) {
  TempFolder root;
  write_file(root / "a.txt", "a");
  write_file(root / "b.txt", "b");
  write_file(root / "one/x", "one");
  ASSERT_EQ(::mkdir((root / "empty").c_str(), 0700), 0);
  const std::string said = without_rename_flags([&] {
    auto folder = posix_file_system().open_folder(root.path(), Links::kDoNotFollow);
    if (!folder) return std::string("not opened");
    const auto outcome = [](const std::expected<void, OsError>& result) {
      return result ? std::string("moved") : result.error().display();
    };
    Folder& here = **folder;
    // One after another: the arguments of one call have no order.
    std::string text = outcome(here.rename("a.txt", here, "b.txt", Replace::kNever));
    text += "; " + outcome(here.rename("a.txt", here, "c.txt", Replace::kNever));
    text += "; " + outcome(here.rename("one", here, "empty", Replace::kNever));
    text += "; " + outcome(here.rename("one", here, "two", Replace::kNever));
    text += "; " + outcome(here.rename("two", here, "empty", Replace::kExchange));
    return text;
  });
  EXPECT_EQ(said,
            "File exists (os error 17); moved; File exists (os error 17); moved; Invalid "
            "argument (os error 22)");
  EXPECT_EQ(
      tree_of(root.path()),
      (std::map<std::string, std::string>{
          {"b.txt", "b"}, {"c.txt", "a"}, {"empty", "<dir>"}, {"two", "<dir>"}, {"two/x", "one"}}));
}

// The model of a power cut over handles: a file written through a handle and never synced is
// lost; everything is kept after a sync of the file system; an exchange whose folder was not
// synced afterwards is undone with both folders' content, and kept once it was.
TEST(FolderTest, APowerCutKeepsWhatWasSyncedAndUndoesAnExchangeNotYetSynced) {
  TempFolder root;
  write_file(root / "live/record.json", "old");
  testing::FaultyFileSystem faulty;
  auto folder = opened(faulty, root.path());
  ASSERT_TRUE(folder);
  ASSERT_TRUE(folder->make_folder("staging", 0700).has_value());
  auto staging = folder->open_folder("staging");
  ASSERT_TRUE(staging.has_value());
  put(**staging, "record.json", "new");
  faulty.power_cut();
  EXPECT_EQ(tree_of(root.path()),
            (std::map<std::string, std::string>{{"live", "<dir>"}, {"live/record.json", "old"}}));

  ASSERT_TRUE(folder->make_folder("staging", 0700).has_value());
  staging = folder->open_folder("staging");
  ASSERT_TRUE(staging.has_value());
  put(**staging, "record.json", "new");
  ASSERT_TRUE((*staging)->sync_file_system().has_value());
  ASSERT_TRUE(folder->rename("staging", *folder, "live", Replace::kExchange).has_value());
  const std::map<std::string, std::string> swapped = {{"live", "<dir>"},
                                                      {"live/record.json", "new"},
                                                      {"staging", "<dir>"},
                                                      {"staging/record.json", "old"}};
  EXPECT_EQ(tree_of(root.path()), swapped);
  faulty.power_cut();
  EXPECT_EQ(tree_of(root.path()),
            (std::map<std::string, std::string>{{"live", "<dir>"},
                                                {"live/record.json", "old"},
                                                {"staging", "<dir>"},
                                                {"staging/record.json", "new"}}));

  folder = opened(faulty, root.path());
  ASSERT_TRUE(folder);
  ASSERT_TRUE(folder->rename("staging", *folder, "live", Replace::kExchange).has_value());
  ASSERT_TRUE(folder->sync().has_value());
  faulty.power_cut();
  EXPECT_EQ(tree_of(root.path()), swapped);
}

TEST(FolderTest, TheDoubleFailsAHandleCallNamedByItsEntryPath) {
  TempFolder root;
  testing::FaultyFileSystem faulty;
  faulty.inject({.step = testing::Step::kCreateFile, .code = ENOSPC, .path = root / "f"});
  auto folder = opened(faulty, root.path());
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->create_file("f", Existing::kFail, 0600).error().code(), ENOSPC);
  EXPECT_FALSE(exists(root / "f"));
  EXPECT_EQ(faulty.calls().back(), (testing::Call{testing::Step::kCreateFile, root / "f"}));

  faulty.inject({.step = testing::Step::kStatus, .code = EACCES, .path = root / "sub/f"});
  EXPECT_EQ(folder->status_beneath("sub/f").error().code(), EACCES);
  EXPECT_EQ(faulty.calls().back(), (testing::Call{testing::Step::kStatus, root / "sub/f"}));
}

}  // namespace
}  // namespace tessel::file
