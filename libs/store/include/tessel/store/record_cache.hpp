// RecordCache, the records of one kind that a store has read, held in memory with the identity of
// the file each came from (device, inode, size, modification and change times to the nanosecond),
// so that a listing decodes again only the files that changed. The files stay the truth: every
// read asks for the file's status first and reads the file again unless its identity is the one
// held, so a record edited by hand, replaced or restored is seen at the next read. A file that
// changed so recently that a further change could fall into the same tick of the file system's
// clock, and so keep its identity, is never held. Whatever the status cannot vouch for is read
// with read_json, so every failure is reported exactly as an uncached read reports it. A listing
// (records.hpp) hands in the status it learnt through the folder's handle, one call a file. Every
// write of the stores replaces a file by a rename, which gives it a new identity, so nothing held
// outlives a change, a restore or a migration. Safe to share between threads.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "tessel/base/expected.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::store {

template <gocompat::json::Readable Record>
class RecordCache {
 public:
  using Held = std::shared_ptr<const Record>;

  // How long after its last change a file is held: far longer than a tick of the file system's
  // clock.
  static constexpr std::int64_t kSettledNanoseconds = 100'000'000;

  RecordCache() = default;
  RecordCache(RecordCache&& other) noexcept : entries_(std::move(other.entries_)) {}
  RecordCache& operator=(RecordCache&&) = delete;

  // Returns the record in the file at `path`: the one held when the file is unchanged, otherwise
  // the file read with read_json, failing as read_json does.
  [[nodiscard]] std::expected<Held, StoreError> read(file::FileSystem& file_system,
                                                     const std::string& path) const {
    const auto status = file_system.status(path, file::Links::kFollow);
    if (!status || status->type != file::FileType::kRegular) {
      forget(path);
      TESSEL_TRY(Record record, fs::read_json<Record>(file_system, path));
      return std::make_shared<const Record>(std::move(record));
    }
    return read_examined(file_system, path, *status);
  }

  // Returns the record in the listed `file` as read() does, taking the status the listing learnt
  // in place of asking for it again.
  [[nodiscard]] std::expected<Held, StoreError> read(file::FileSystem& file_system,
                                                     const fs::RecordFile& file) const {
    if (!file.status) return read(file_system, file.path);
    return read_examined(file_system, file.path, *file.status);
  }

  // Drops what is held for `path`, once the store has written or removed it.
  void forget(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    entries_.erase(path);
  }

  // Drops everything held.
  void clear() const {
    const std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  // Returns the record held for `path` when `status`, a regular file's, is the identity held;
  // otherwise reads the file and holds it once it has settled.
  [[nodiscard]] std::expected<Held, StoreError> read_examined(
      file::FileSystem& file_system, const std::string& path,
      const file::FileStatus& status) const {
    {
      const std::lock_guard lock(mutex_);
      if (const auto found = entries_.find(path);
          found != entries_.end() && same_file(found->second.status, status)) {
        return found->second.record;
      }
    }
    const std::int64_t read_at = now_nanoseconds();
    TESSEL_TRY(Record record, fs::read_json<Record>(file_system, path));
    Held held = std::make_shared<const Record>(std::move(record));
    const std::lock_guard lock(mutex_);
    if (std::max(nanoseconds(status.modified_seconds, status.modified_nanoseconds),
                 nanoseconds(status.changed_seconds, status.changed_nanoseconds)) <
        read_at - kSettledNanoseconds) {
      entries_.insert_or_assign(path, Entry{status, held});
    } else {
      entries_.erase(path);
    }
    return held;
  }

  struct Entry {
    file::FileStatus status;
    Held record;
  };

  static bool same_file(const file::FileStatus& held, const file::FileStatus& now) {
    return held.device == now.device && held.inode == now.inode && held.size == now.size &&
           held.modified_seconds == now.modified_seconds &&
           held.modified_nanoseconds == now.modified_nanoseconds &&
           held.changed_seconds == now.changed_seconds &&
           held.changed_nanoseconds == now.changed_nanoseconds;
  }

  static std::int64_t nanoseconds(std::int64_t seconds, std::int64_t nanoseconds) {
    return seconds * 1'000'000'000 + nanoseconds;
  }

  static std::int64_t now_nanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now.tv_sec, now.tv_nsec);
  }

  mutable std::mutex mutex_;
  mutable std::unordered_map<std::string, Entry> entries_;
};

}  // namespace tessel::store
