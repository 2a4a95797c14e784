// FaultyFileSystem, a FileSystem for tests that passes every call on to a real one (normally the
// POSIX one over a temporary folder) and can make a chosen call fail with a chosen error number
// (ENOSPC, EIO, EROFS, EACCES, ...), as a full disk, a failing drive or a read-only mount would.
// Folder handles it gives pass through it the same way, each call named by the path of the entry
// it concerns. It also keeps what a power cut would leave: file contents as of their last sync, and
// folder entries (names created, renamed or removed) as of their folder's last sync. power_cut()
// puts the disk back to that state, so a test can check what survives. It can also stand for a
// file system that refuses rename flags (refuse_rename_flags) and for a mount point inside a tree
// (report_other_device, report_mount_root). In the manner of LevelDB's fault-injection environment;
// any library's tests may use it.
//
// The model is that of a careful journaling file system: nothing is durable until synced, and a
// folder sync makes exactly that folder's entries durable; a folder moved or exchanged is durable
// in its new place once that place's folder is synced, and is otherwise back in its old place
// with its content. Entries the double has not touched are
// taken as durable; a hard link it finds is taken as a file of its own. Calls from several
// threads are serialised. Each fault injected moves the change time every status reports, as the
// change on a real disk behind such a fault would, so that nothing held in memory hides it; for the
// same reason the watches it gives (watch_changes) report their queue overflowed after each fault
// injected and each power cut, and wherever a test calls overflow_changes().
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/file/file_system.hpp"
#include "tessel/file/folder.hpp"

namespace tessel::file::testing {

// The calls of FileSystem and WritableFile that a fault can hit.
enum class Step {
  kCreateFile,
  kAppend,
  kSync,
  kClose,
  kReadFile,
  kRename,
  kRemoveFile,
  kRemoveFolder,
  kMakeFolder,
  kSyncFolder,
  kListFolder,
  kStatus,  // FileSystem::status, Folder::status and Folder::status_beneath
  kReadLink,
  kCanonicalPath,
  kOpenFolder,      // FileSystem::open_folder and Folder::open_folder
  kExchange,        // Folder::rename with Replace::kExchange (kRename is every other rename)
  kSyncFileSystem,  // Folder::sync_file_system
  kOpenFile,        // Folder::open_file and Folder::open_file_beneath
  kWatch,           // ChangeWatch::watch of a watch the double gave
};

// Returns the step's name as in the interface ("create_file", "append", ...).
[[nodiscard]] std::string_view step_name(Step step);

// One call as the double saw it: a rename's `path` is its source and `to` its destination; a
// WritableFile's calls name the file's path.
struct Call {
  Step step;
  std::string path;
  std::string to{};

  bool operator==(const Call&) const = default;
};

void PrintTo(const Call& call, std::ostream* out);

// A fault to inject: the `skip`+1-th matching call fails with `code`, and with `every` each
// matching call after it too. A call matches when its step is `step` and, unless `path` is
// empty, its path (a rename's source or destination) is `path`, or with `inside` lies inside the
// folder `path` (as every call under a folder without search permission fails), or with
// `directly_in` is an entry of the folder `path` itself (as changes to the entries of a folder
// without write permission fail, while what lies deeper can still be changed). A failing append
// writes the first half of its bytes, as a disk that fills up part-way does; every other failing
// call changes nothing.
struct Fault {
  Step step;
  int code;
  std::string path{};
  int skip = 0;
  bool every = false;
  bool inside = false;
  bool directly_in = false;
};

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& real = posix_file_system());
  ~FaultyFileSystem() override;
  FaultyFileSystem(const FaultyFileSystem&) = delete;
  FaultyFileSystem& operator=(const FaultyFileSystem&) = delete;

  // Adds a fault; faults are checked in the order they were added.
  void inject(Fault fault);
  // Makes the call `index` calls from now (0: the next call) fail with `code`, whatever it is.
  void fail_call(std::size_t index, int code);
  // Removes every fault not yet used up.
  void clear_faults();

  // Returns the calls made so far, failed ones included.
  [[nodiscard]] std::vector<Call> calls() const;
  void forget_calls();

  // Puts the disk back to what a power cut would leave: each file the double wrote holds what it
  // held at its last sync (nothing if never synced), each name created, renamed or removed through
  // the double is as of its folder's last sync (a folder that is not durable goes with all that is
  // in it). Files still open are dead afterwards: each call on them fails with EIO.
  void power_cut();

  // Makes the double's folder handles behave as on a file system that refuses rename flags (an NFS
  // client, FUSE without rename2): an exchange fails with EINVAL, and a rename that must not
  // replace falls back as the real one does there (Folder::rename), each entry moved by a plain
  // rename once nothing is found at its destination.
  void refuse_rename_flags();

  // Makes every status of the entry at `path` report another device than the real one, as the
  // mount point of another file system does (where a test cannot mount one).
  void report_other_device(std::string_view path);

  // Makes every status of the entry at `path` report it as the root of a mount (FileStatus::
  // mount_root), as a bind mount of a folder of the same file system is, where a test cannot make
  // one.
  void report_mount_root(std::string_view path);

  // Runs `action` on the calling thread just before each call of `step` whose path (a rename's
  // source or destination) is `path`, outside the double's lock, so that it may wait for other
  // threads that call the double meanwhile. A test uses it to act at a chosen moment of the code
  // under test.
  void before(Step step, std::string_view path, std::function<void()> action);

  // Makes every watch the double gave report at its next call that its queue overflowed and lose
  // the changes it held, as the system's does when changes come faster than they are collected.
  void overflow_changes();

  [[nodiscard]] std::expected<std::unique_ptr<file::Folder>, OsError> open_folder(
      std::string_view path, Links links) override;
  [[nodiscard]] std::expected<std::unique_ptr<WritableFile>, OsError> create_file(
      std::string_view path, Existing existing, unsigned permissions) override;
  [[nodiscard]] std::expected<std::string, OsError> read_file(std::string_view path,
                                                              std::size_t max_bytes) override;
  [[nodiscard]] std::expected<void, OsError> rename(std::string_view from,
                                                    std::string_view to) override;
  [[nodiscard]] std::expected<void, OsError> remove_file(std::string_view path) override;
  [[nodiscard]] std::expected<void, OsError> remove_folder(std::string_view path) override;
  [[nodiscard]] std::expected<void, OsError> make_folder(std::string_view path,
                                                         unsigned permissions) override;
  [[nodiscard]] std::expected<void, OsError> sync_folder(std::string_view path) override;
  [[nodiscard]] std::expected<std::vector<FolderEntry>, OsError> list_folder(
      std::string_view path) override;
  [[nodiscard]] std::expected<FileStatus, OsError> status(std::string_view path,
                                                          Links links) override;
  [[nodiscard]] std::expected<std::string, OsError> read_link(std::string_view path) override;
  [[nodiscard]] std::expected<std::string, OsError> canonical_path(std::string_view path) override;
  // Returns the real file system's watch with each watch call passed through the double, or none
  // where the real one has none.
  [[nodiscard]] std::unique_ptr<ChangeWatch> watch_changes() override;

 private:
  class File;
  friend class File;
  class Watch;
  friend class Watch;
  class FolderHandle;
  friend class FolderHandle;

  // What a folder entry is, for the power-cut model.
  struct Node {
    enum class Kind { kFile, kFolder, kLink, kOther } kind = Kind::kOther;
    std::size_t file = 0;  // kFile: index into files_; kFolder: the folder's own number
    std::string link{};    // kLink: the link's text
    bool operator==(const Node&) const = default;
  };
  struct FileContent {
    std::string current;
    std::string durable;
  };
  struct ModelFolder {
    std::map<std::string, Node> current;  // the names the double knows, as they are now
    std::map<std::string, Node> durable;  // the same names, as of the last sync (absent: none)
  };

  // Returns `status` of the entry at the cleaned path `path`, on another device when asked.
  [[nodiscard]] std::expected<FileStatus, OsError> as_seen(
      const std::string& path, std::expected<FileStatus, OsError> status);
  // Runs the actions set (before) for a call of `step` on `path` (or `to`).
  void run_before(Step step, std::string_view path, std::string_view to = {});
  // Returns the fault that the call hits, counting it, or nothing.
  [[nodiscard]] std::optional<OsError> fault_for(Step step, std::string_view path,
                                                 std::string_view to = {});
  // Makes sure the entry at `path` is known to the model, taking what is on disk as durable.
  void adopt(const std::string& folder, const std::string& name);
  // The model's side of each change, once the real call has succeeded: a created file (returning
  // the content the model follows, if any), a made folder, a removed entry, a moved entry, two
  // entries exchanged, a synced folder, a synced file system.
  std::optional<std::size_t> created(const std::string& folder, const std::string& name,
                                     Existing existing);
  void made_folder(const std::string& folder, const std::string& name);
  void removed(const std::string& folder, const std::string& name);
  void moved(const std::string& from_folder, const std::string& from_name,
             const std::string& to_folder, const std::string& to_name);
  void exchanged(const std::string& folder, const std::string& name,
                 const std::string& other_folder, const std::string& other_name);
  void synced(const std::string& folder);
  void synced_everything();
  // Returns where the folder numbered `folder_id` is now, if the model knows.
  std::optional<std::string> current_path_of(std::size_t folder_id) const;
  // Returns whether the folder numbered `folder_id` is, where it is now, durably so.
  bool durable_where_it_is(std::size_t folder_id) const;
  // Puts each folder renamed since its old name was synced back under that name (power_cut).
  void put_back_moved_folders();
  // Moves the model's folders at `from` and below to `to`.
  void move_folders(const std::string& from, const std::string& to);
  ModelFolder& folder_at(const std::string& folder);
  bool durably_present(const std::string& folder) const;
  void restore_folder(const std::string& folder);
  void remove_tree(const std::string& path);

  FileSystem& real_;
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::vector<std::pair<std::size_t, Fault>> faults_;     // (matching calls seen, fault)
  std::vector<std::pair<std::size_t, int>> call_faults_;  // (call index, error number)
  std::map<std::string, ModelFolder> folders_;            // by cleaned path
  std::vector<FileContent> files_;
  int generation_ = 0;
  std::size_t folder_count_ = 0;     // numbers the folders the model knows  // raised by each power
                                     // cut; files of an older one are dead
  std::size_t faults_injected_ = 0;  // added to each file's change time from then on
  std::size_t disturbances_ = 0;     // faults injected, power cuts and overflows asked for
  bool without_rename_flags_ = false;
  std::vector<std::string> other_devices_;  // cleaned paths whose status reports another device
  std::vector<std::string> mount_roots_;    // cleaned paths whose status reports a mount root
  struct Before {
    Step step;
    std::string path;  // cleaned
    std::shared_ptr<std::function<void()>> action;
  };
  std::vector<Before> before_;  // under mutex_; each action runs outside it
};

}  // namespace tessel::file::testing
