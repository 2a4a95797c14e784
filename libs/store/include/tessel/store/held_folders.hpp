// HeldFolders, what a RecordCache knows of the folders it serves: each folder's record files as
// last examined, each with the status of its entry and the record decoded from it (of the cache's
// own type, held here without it). Where the file system tells of changes (file::ChangeWatch), a
// folder examined before is examined again only in the names the watch says changed, after one
// status of the folder shows that its path still leads to the folder watched; a folder moved,
// removed or replaced (a restore exchanges the data folder), a watch that cannot be placed, and
// changes lost are all met by examining the whole folder as a file system without a watch always
// does. A file with more than one name can change through a name elsewhere, so it is examined at
// every listing. Files that are gone from a folder are dropped with what was held of them. For a
// folder whose changes are asked for (changes()), it also keeps the names of the files that may
// have changed since the last time, so that lookups derived from the folder's records are brought
// current by visiting only those. Not safe to share between threads: the cache calls it under its
// own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tessel/file/change_watch.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/file/os_error.hpp"

namespace tessel::store {

class HeldFolders {
 public:
  // A record decoded from a file, of the type the cache knows.
  using Record = std::shared_ptr<const void>;

  struct File {
    // Whether the file is a record file of its folder's listing as last examined; a file read
    // by its path alone is not.
    bool listed = false;
    // The status of the listed entry itself: none for a symbolic link to a regular file, or when
    // it could not be learnt (such a file is read each time, and reports its own failure).
    std::optional<file::FileStatus> status;
    // The record held and the status of the file it was read from; none when nothing is held.
    Record record;
    file::FileStatus record_status;
  };
  using Files = std::map<std::string, File, std::less<>>;

  // How long after its last change a file is held: far longer than a tick of the file system's
  // clock, so that a further change within the same tick, which could leave size and times as
  // they were, cannot be missed.
  static constexpr std::int64_t kSettledNanoseconds = 100'000'000;

  HeldFolders();
  ~HeldFolders();
  HeldFolders(HeldFolders&&) noexcept;
  HeldFolders& operator=(HeldFolders&&) noexcept;

  // Returns the record files of `folder` by name (as fs::examined_record_files finds them), or
  // none when the folder does not exist, or the failure to list it.
  [[nodiscard]] std::expected<Files*, file::OsError> list(file::FileSystem& file_system,
                                                          const std::string& folder);

  // A folder's record files as list() finds them, and which of them may have changed since the
  // last call of changes() for the folder.
  struct Changes {
    // The record files by name; none when the folder does not exist.
    Files* files = nullptr;
    // Whether any file may have changed: the first call for the folder, or one after it was
    // examined whole (changes lost, no watch, the folder replaced). A file gone since is not named.
    bool whole = false;
    // Otherwise, the names of the files that may have changed, those gone among them.
    std::vector<std::string> names;
  };
  // Returns the record files of `folder` as list() does, with what may have changed since the last
  // call for the folder: the names the watch told of, the files written or removed by the store
  // (forget()), and those asked to be visited again (revisit()).
  [[nodiscard]] std::expected<Changes, file::OsError> changes(file::FileSystem& file_system,
                                                              const std::string& folder);
  // Names the file `name` of `folder` at the next call of changes(): its record could not be held.
  void revisit(const std::string& folder, const std::string& name);

  // Returns the record held for the file at `path` when its file's status is `status`.
  [[nodiscard]] Record held(const std::string& path, const file::FileStatus& status) const;
  // Holds `record`, read at `read_at` (nanoseconds since 1970) from the file at `path` whose status
  // was `status`, unless the file changed too recently to be told from a further change.
  void hold(const std::string& path, const file::FileStatus& status, Record record,
            std::int64_t read_at);
  // The same for a listed file, whose status is the one its listing learnt.
  static void hold(File& file, Record record, std::int64_t read_at);
  // Holds `record`, read at `read_at` from the listed file `name` of `folder` whose listing
  // showed `status`, unless the file is no longer listed with that status or already holds one.
  void hold_listed(const std::string& folder, const std::string& name,
                   const file::FileStatus& status, Record record, std::int64_t read_at);
  // Returns the record held for a listed file that has not changed since it was read.
  [[nodiscard]] static const Record& held(const File& file);

  // Drops what is held of the file at `path`.
  void forget(const std::string& path);
  // Drops everything held.
  void clear();
  // Returns how many records are held.
  [[nodiscard]] std::size_t held_count() const;

  // Returns the time now in nanoseconds since 1970, as a file's times count.
  [[nodiscard]] static std::int64_t now_nanoseconds();
  // Whether a file of `status`, read at `read_at` (nanoseconds since 1970), had last changed long
  // enough before that a further change cannot have left its status as it was.
  [[nodiscard]] static bool settled(const file::FileStatus& status, std::int64_t read_at);

 private:
  struct Folder {
    Files files;
    bool watched = false;
    std::int64_t token = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Whether `files` is the folder's listing, kept current by the watch.
    bool current = false;
    // The names the watch told of since the folder was last examined.
    std::set<std::string, std::less<>> changed;
    // The listed files with more than one name.
    std::set<std::string, std::less<>> shared;
    // Whether changes() was asked for the folder; only then are the two below kept.
    bool tracked = false;
    // Whether the folder was examined whole since the last call of changes().
    bool examined_whole = false;
    // The names that may have changed since the last call of changes().
    std::set<std::string, std::less<>> touched;
  };

  // Takes in the changes the watch tells of since it was last asked.
  void collect_changes();
  // Starts watching `folder` or, when its path no longer leads to the folder watched, stops.
  void keep_watching(file::FileSystem& file_system, const std::string& folder, Folder& state);
  void stop_watching(Folder& state);
  // Examines the whole folder; none when it does not exist.
  [[nodiscard]] std::expected<bool, file::OsError> examine(file::FileSystem& file_system,
                                                           const std::string& folder,
                                                           Folder& state);
  // Examines again the names the watch told of, and the files with more than one name.
  void examine_changed(file::FileSystem& file_system, const std::string& folder, Folder& state);
  // Notes the status of the entry `name` as learnt.
  static void note(Folder& state, const std::string& name, std::optional<file::FileStatus> status);
  // The same for the entry `file` of `state.files`, whose name is `name`.
  static void note(Folder& state, const std::string& name, File& file,
                   std::optional<file::FileStatus> status);

  std::unordered_map<std::string, Folder> folders_;
  std::unique_ptr<file::ChangeWatch> watch_;
  const file::FileSystem* watched_system_ = nullptr;  // the file system `watch_` came from
  bool without_watch_ = false;  // the file system gave no watch, or it failed: none is asked again
  std::unordered_map<std::int64_t, std::string> watched_folders_;  // by token
};

}  // namespace tessel::store
