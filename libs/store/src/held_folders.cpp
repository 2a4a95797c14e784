/*
 * Remembers for each folder its record files, their last seen statuses and the records decoded
 * from them, so that unchanged files need not be decoded again. Where the file system offers a
 * change watch, listing a watched folder looks only at names reported since; otherwise the folder
 * is examined whole each time. A record is handed out only while the status it was read under
 * equals the file's current one. Nothing here takes a lock, so callers sharing an object between
 * threads must do so.
 */
#include "tessel/store/held_folders.hpp"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "tessel/base/expected.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::store {
namespace {

[[nodiscard]] std::int64_t nanoseconds(std::int64_t seconds, std::int64_t nanoseconds) {
  // For example, 2 seconds and 5 nanoseconds give 2'000'000'005. Signed 64 bits hold such times
  // until the year 2262.
  return seconds * 1'000'000'000 + nanoseconds;
}

// Device and inode catch a file replaced by renaming another over it. The change time catches an
// edit that kept the size and had its modification time set back.
[[nodiscard]] bool same_file(const file::FileStatus& held, const file::FileStatus& now) {
  return held.device == now.device && held.inode == now.inode && held.size == now.size &&
         held.modified_seconds == now.modified_seconds &&
         held.modified_nanoseconds == now.modified_nanoseconds &&
         held.changed_seconds == now.changed_seconds &&
         held.changed_nanoseconds == now.changed_nanoseconds;
}

// The folder and the name of the file at `path`.
[[nodiscard]] std::pair<std::string_view, std::string_view> split(std::string_view path) {
  // For a/b.json this gives a and b.json; without a slash the folder is empty. Both views point
  // into `path`, which must outlive them.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {{}, path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// Must agree with the name rule of fs::examined_record_files, or a changed file would be treated
// differently from one found by a whole examination.
[[nodiscard]] bool is_record_name(std::string_view name) {
  return !name.starts_with('.') && name.ends_with(".json");
}

[[nodiscard]] bool means_absent(const file::OsError& error) {
  return error.is_not_found() || error.code() == ENOTDIR;
}

}  // namespace

HeldFolders::HeldFolders() = default;
HeldFolders::~HeldFolders() = default;
HeldFolders::HeldFolders(HeldFolders&&) noexcept = default;
HeldFolders& HeldFolders::operator=(HeldFolders&&) noexcept = default;

std::expected<HeldFolders::Files*, file::OsError> HeldFolders::list(file::FileSystem& file_system,
                                                                    const std::string& folder) {
  // The watch is asked for once; that there is none is remembered too. It belongs to the file
  // system that made it, and folders listed through another one do without it.
  if (!watch_ && !without_watch_) {
    watch_ = file_system.watch_changes();
    watched_system_ = &file_system;
    without_watch_ = watch_ == nullptr;
  }
  // Reports come in before the state is looked at, since they may add changed names or end its
  // being current.
  if (watch_ && watched_system_ == &file_system) collect_changes();
  Folder& state = folders_[folder];
  // The watch is set before the folder is examined: a change made during the examination is then
  // reported at the next call and not missed.
  if (watch_ && watched_system_ == &file_system) keep_watching(file_system, folder, state);
  if (state.current) {
    examine_changed(file_system, folder, state);
    return &state.files;
  }
  TESSEL_TRY(const bool exists, examine(file_system, folder, state));
  if (!exists) {
    stop_watching(state);
    // A missing folder loses its whole state, including the entry just made for it above, and the
    // caller gets null.
    folders_.erase(folder);
    return nullptr;
  }
  return &state.files;
}

std::expected<HeldFolders::Changes, file::OsError> HeldFolders::changes(
    file::FileSystem& file_system, const std::string& folder) {
  const auto known = folders_.find(folder);
  // Must be read before list, which creates the folder's state. A folder not tracked so far is
  // reported whole, because no names were gathered for it.
  const bool first = known == folders_.end() || !known->second.tracked;
  TESSEL_TRY(Files* const files, list(file_system, folder));
  Changes found;
  if (files == nullptr) return found;
  Folder& state = folders_.at(folder);
  found.files = files;
  found.whole = first || state.examined_whole;
  if (!found.whole) found.names.assign(state.touched.begin(), state.touched.end());
  state.tracked = true;
  state.examined_whole = false;
  // The names are handed out once. If list fails above, they stay and come with the next
  // successful call.
  state.touched.clear();
  return found;
}

void HeldFolders::revisit(const std::string& folder, const std::string& name) {
  const auto state = folders_.find(folder);
  // Makes the next call of changes name this file even if it has not altered. An untracked folder
  // needs no note, as its first report is whole.
  if (state != folders_.end() && state->second.tracked) state->second.touched.insert(name);
}

void HeldFolders::collect_changes() {
  auto changes = watch_->changes();
  // A watch that fails is given up for good. With no folder watched or current any more, each is
  // examined whole from now on.
  if (!changes) {
    for (auto& [path, state] : folders_) {
      state.watched = false;
      state.current = false;
    }
    watched_folders_.clear();
    watch_.reset();
    without_watch_ = true;
    return;
  }
  // Some reports were lost, so no list of changed names is complete. The watches stay, and one
  // whole examination makes a folder current again.
  if (changes->overflowed) {
    for (auto& [path, state] : folders_) state.current = false;
  }
  for (const file::FolderChange& change : changes->changes) {
    const auto watched = watched_folders_.find(change.token);
    if (watched == watched_folders_.end()) continue;
    const auto found = folders_.find(watched->second);
    if (found == folders_.end()) {
      watched_folders_.erase(watched);
      continue;
    }
    Folder& state = found->second;
    // Without a name there is no single file to look at again, so the watch is dropped; listing
    // the folder next sets a new one and examines it whole.
    if (change.name.empty()) {
      stop_watching(state);
    } else if (state.current) {
      // A folder that is not current will be examined whole anyway and needs no names.
      state.changed.insert(change.name);
    }
  }
}

void HeldFolders::keep_watching(file::FileSystem& file_system, const std::string& folder,
                                Folder& state) {
  if (state.watched) {
    // The path may by now lead to another folder, while the watch stays with the old one.
    // Comparing device and inode reveals that.
    const auto status = file_system.status(folder, file::Links::kFollow);
    if (status && status->type == file::FileType::kFolder && status->device == state.device &&
        status->inode == state.inode) {
      return;
    }
    stop_watching(state);
  }
  const auto watched = watch_->watch(folder);
  if (!watched) return;
  // The same folder reached through another path is watched already; this path is examined
  // whole each time.
  if (const auto other = watched_folders_.find(watched->token);
      other != watched_folders_.end() && other->second != folder) {
    return;
  }
  state.watched = true;
  state.token = watched->token;
  state.device = watched->status.device;
  state.inode = watched->status.inode;
  // The watch tells only of later changes, so a whole examination must first supply the state they
  // apply to.
  state.current = false;
  watched_folders_.insert_or_assign(watched->token, folder);
}

// Held records and touched names survive; only the shortcut is lost, and the next listing examines
// the folder whole.
void HeldFolders::stop_watching(Folder& state) {
  if (state.watched) {
    if (watch_) watch_->unwatch(state.token);
    watched_folders_.erase(state.token);
  }
  state.watched = false;
  state.current = false;
  state.changed.clear();
}

std::expected<bool, file::OsError> HeldFolders::examine(file::FileSystem& file_system,
                                                        const std::string& folder, Folder& state) {
  TESSEL_TRY(auto files, fs::examined_record_files(file_system, folder));
  if (!files) return false;
  // Marks all files as unlisted; note marks those found again, and the rest are erased after the
  // loop together with their records.
  for (auto& [name, file] : state.files) file.listed = false;
  state.shared.clear();
  // The files come in name order, so each goes in where the one before it ended: a folder of tens
  // of thousands of files is taken in without a search for each.
  auto next = state.files.begin();
  // With a and c known and b and c found, `next` passes a and stops at c; b goes in before c, and
  // c then meets its existing entry and keeps its record. a stays unlisted and is erased.
  for (fs::RecordFile& file : *files) {
    std::string name = file.path.substr(file.path.rfind('/') + 1);
    while (next != state.files.end() && next->first < name) ++next;
    const auto noted = state.files.try_emplace(next, std::move(name));
    note(state, noted->first, noted->second, std::move(file.status));
    next = std::next(noted);
  }
  std::erase_if(state.files, [](const auto& entry) { return !entry.second.listed; });
  state.changed.clear();
  state.examined_whole = state.tracked;
  // Without a watch the state is never current, so each listing comes back here.
  state.current = state.watched;
  return true;
}

void HeldFolders::examine_changed(file::FileSystem& file_system, const std::string& folder,
                                  Folder& state) {
  if (state.changed.empty() && state.shared.empty()) return;
  std::vector<std::string> names(state.changed.begin(), state.changed.end());
  // A file with several hard links can be written through a name in another folder, of which this
  // folder's watch says nothing. Such files are looked at on every listing. The names are copied
  // because the loop alters `shared`.
  names.insert(names.end(), state.shared.begin(), state.shared.end());
  state.changed.clear();
  for (const std::string& name : names) {
    if (!is_record_name(name)) continue;
    if (state.tracked) state.touched.insert(name);
    const std::string path = fs::append_name(folder, name);
    // The link itself must show as a link here: its target can change without a report, so it is
    // noted without a status and never served from memory.
    const auto status = file_system.status(path, file::Links::kDoNotFollow);
    if (status && status->type == file::FileType::kRegular) {
      note(state, name, *status);
      continue;
    }
    if (status && status->type == file::FileType::kSymbolicLink) {
      if (const auto target = file_system.status(path, file::Links::kFollow);
          target && target->type == file::FileType::kRegular) {
        note(state, name, std::nullopt);
        continue;
      }
    } else if (!status && !means_absent(status.error())) {
      // The file may still be there, so it stays listed without a status; the reader then meets
      // the error instead of finding the record gone.
      note(state, name, std::nullopt);
      continue;
    }
    state.files.erase(name);
    state.shared.erase(name);
  }
}

void HeldFolders::note(Folder& state, const std::string& name,
                       std::optional<file::FileStatus> status) {
  note(state, name, state.files[name], std::move(status));
}

void HeldFolders::note(Folder& state, const std::string& name, File& file,
                       std::optional<file::FileStatus> status) {
  file.listed = true;
  if (status && status->link_count > 1) {
    state.shared.insert(name);
  } else {
    state.shared.erase(name);
  }
  // The held record is left alone even if the status differs; the comparison in held decides
  // whether it still counts.
  file.status = std::move(status);
}

HeldFolders::Record HeldFolders::held(const std::string& path,
                                      const file::FileStatus& status) const {
  const auto [folder, name] = split(path);
  const auto state = folders_.find(std::string(folder));
  if (state == folders_.end()) return nullptr;
  const auto file = state->second.files.find(name);
  if (file == state->second.files.end() || !file->second.record ||
      !same_file(file->second.record_status, status)) {
    return nullptr;
  }
  return file->second.record;
}

void HeldFolders::hold(const std::string& path, const file::FileStatus& status, Record record,
                       std::int64_t read_at) {
  if (!settled(status, read_at)) {
    // A record read too soon after a change is not kept, and an older one for the path must go as
    // well.
    forget(path);
    return;
  }
  const auto [folder, name] = split(path);
  // May create the entry; it stays unlisted until an examination finds the file.
  File& file = folders_[std::string(folder)].files[std::string(name)];
  file.record = std::move(record);
  file.record_status = status;
}

void HeldFolders::hold(File& file, Record record, std::int64_t read_at) {
  if (file.status && settled(*file.status, read_at)) {
    file.record = std::move(record);
    file.record_status = *file.status;
  } else {
    file.record.reset();
  }
}

void HeldFolders::hold_listed(const std::string& folder, const std::string& name,
                              const file::FileStatus& status, Record record, std::int64_t read_at) {
  const auto state = folders_.find(folder);
  if (state == folders_.end()) return;
  const auto found = state->second.files.find(name);
  if (found == state->second.files.end()) return;
  File& file = found->second;
  // The listing may have moved on since the record was read. It is taken only if the file is still
  // listed with that same status and no valid record is held already.
  if (!file.listed || !file.status || !same_file(*file.status, status) || held(file)) return;
  hold(file, std::move(record), read_at);
}

const HeldFolders::Record& HeldFolders::held(const File& file) {
  // A shared empty record lets the function return a reference in either case.
  static const Record none;
  if (file.record && file.status && same_file(file.record_status, *file.status)) {
    return file.record;
  }
  return none;
}

void HeldFolders::forget(const std::string& path) {
  const auto [folder, name] = split(path);
  const auto state = folders_.find(std::string(folder));
  if (state == folders_.end()) return;
  // Noted even when no entry exists, so that the next call of changes still names the file.
  if (state->second.tracked) state->second.touched.insert(std::string(name));
  const auto file = state->second.files.find(name);
  if (file == state->second.files.end()) return;
  file->second.record.reset();
  // An unlisted entry existed only for its record and has no further use.
  if (!file->second.listed) state->second.files.erase(file);
}

void HeldFolders::clear() {
  // The watches must be ended while the states still hold their tokens; the watch object itself
  // stays for later listings.
  for (auto& [path, state] : folders_) stop_watching(state);
  folders_.clear();
}

std::size_t HeldFolders::held_count() const {
  std::size_t count = 0;
  for (const auto& [path, state] : folders_) {
    // Counts records that are present, including those whose file has changed since.
    count += static_cast<std::size_t>(std::ranges::count_if(
        state.files, [](const auto& entry) { return entry.second.record != nullptr; }));
  }
  return count;
}

// File times are coarse: a second write soon after the first could leave the same status, and an
// outdated record would pass for current. With a margin of 100, say, and a read at 1000, a newest
// stamp of 850 is settled and one of 900 is not.
bool HeldFolders::settled(const file::FileStatus& status, std::int64_t read_at) {
  return std::max(nanoseconds(status.modified_seconds, status.modified_nanoseconds),
                  nanoseconds(status.changed_seconds, status.changed_nanoseconds)) <
         read_at - kSettledNanoseconds;
}

std::int64_t HeldFolders::now_nanoseconds() {
  // The real-time clock is the one file times are measured on; a monotonic clock could not be
  // compared with them.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now.tv_sec, now.tv_nsec);
}

}  // namespace tessel::store
