// RecordCache, the records of one kind that a store has read, held in memory with the identity of
// the file each came from (device, inode, size, modification and change times to the nanosecond),
// so that a listing decodes again only the files that changed. The files stay the truth: a read
// by path asks for the file's status first and reads the file again unless its identity is the one
// held; a listing learns which files changed from the file system's notice of changes where it
// gives one, and otherwise from the status of every file (HeldFolders), so a record edited by
// hand, replaced or restored is seen at the next call either way. A file that changed so recently
// that a further change could fall into the same tick of the file system's clock, and so keep its
// identity, is never held. Whatever the status cannot vouch for is read with read_json, so every
// failure is reported exactly as an uncached read reports it. Every write of the stores replaces
// a file by a rename, which gives it a new identity, so nothing held outlives a change, a restore
// or a migration. Beside each record it holds what the record's rich text mentions, worked out at
// the first listing that asks (or by the background fill, held_fill.hpp, which reads a folder's
// files ahead of any listing) and dropped with the record, so that a search by mention walks no
// content twice. Safe to share between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tessel/base/expected.hpp"
#include "tessel/base/parts.hpp"
#include "tessel/domain/mentions.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/held_folders.hpp"
#include "tessel/store/paths.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::store {

template <gocompat::json::Readable Record>
class RecordCache {
 public:
  using Held = std::shared_ptr<const Record>;

  static constexpr std::int64_t kSettledNanoseconds = HeldFolders::kSettledNanoseconds;

  RecordCache() = default;
  RecordCache(RecordCache&& other) noexcept : folders_(std::move(other.folders_)) {}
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
    {
      const std::lock_guard lock(mutex_);
      if (auto held = folders_.held(path, *status)) return record_of(entry_of(std::move(held)));
    }
    const std::int64_t read_at = HeldFolders::now_nanoseconds();
    TESSEL_TRY(Record record, fs::read_json<Record>(file_system, path));
    auto entry = std::make_shared<const Entry>(std::move(record));
    const std::lock_guard lock(mutex_);
    folders_.hold(path, *status, entry, read_at);
    return record_of(std::move(entry));
  }

  // Lists the record files of `folder` in name order and hands `visit` each one's record (held,
  // or read with read_json as read() does) or the failure to read it, until `visit` returns
  // false. Returns whether the folder exists, or the failure to list it.
  template <typename Visit>
  [[nodiscard]] std::expected<bool, file::OsError> list(file::FileSystem& file_system,
                                                        const std::string& folder,
                                                        Visit visit) const {
    return list_entries(file_system, folder, [&](std::expected<EntryPointer, StoreError> entry) {
      if (!entry)
        return visit(std::expected<Held, StoreError>(std::unexpected(std::move(entry).error())));
      return visit(std::expected<Held, StoreError>(record_of(std::move(*entry))));
    });
  }

  // Lists as list() does, handing `visit` each record together with what its rich text mentions
  // (null beside a failure).
  template <typename Visit>
  [[nodiscard]] std::expected<bool, file::OsError> list_with_mentions(file::FileSystem& file_system,
                                                                      const std::string& folder,
                                                                      Visit visit) const {
    return list_entries(file_system, folder, [&](std::expected<EntryPointer, StoreError> entry) {
      if (!entry) {
        return visit(std::expected<Held, StoreError>(std::unexpected(std::move(entry).error())),
                     static_cast<const domain::Mentions*>(nullptr));
      }
      // Worked out once, under the lock; never written again.
      if (!(*entry)->mentions) (*entry)->mentions = domain::mentions_of((*entry)->record);
      const domain::Mentions* mentions = &*(*entry)->mentions;
      return visit(std::expected<Held, StoreError>(record_of(std::move(*entry))), mentions);
    });
  }

  // What refresh() found of a folder.
  struct Refreshed {
    // Whether the folder exists; when it does not, nothing was handed over.
    bool exists = false;
    // Whether every record file was handed over, so that any file not handed over is gone.
    bool whole = false;
  };

  // Brings what is held of `folder` current and hands `visit` each record file that may have
  // changed since the last refresh of the folder, by name: visit(name, record) with the record
  // (held, or read as list() does) or the failure to read it, or with none for a file that is
  // gone. The first refresh of a folder, and one after changes were lost, hands over every file.
  // A file whose record cannot be held (it changed too recently, or it fails) is handed over at
  // every refresh, so what it holds is never taken as settled. Returns the failure to list the
  // folder.
  template <typename Visit>
  [[nodiscard]] std::expected<Refreshed, file::OsError> refresh(file::FileSystem& file_system,
                                                                const std::string& folder,
                                                                Visit visit) const {
    const std::lock_guard lock(mutex_);
    TESSEL_TRY(HeldFolders::Changes changes, folders_.changes(file_system, folder));
    if (changes.files == nullptr) return Refreshed{};
    std::vector<std::pair<const std::string*, HeldFolders::File*>> handed;
    if (changes.whole) {
      for (auto& [name, file] : *changes.files) {
        if (file.listed) handed.emplace_back(&name, &file);
      }
    } else {
      for (const std::string& name : changes.names) {
        const auto found = changes.files->find(name);
        if (found != changes.files->end() && found->second.listed) {
          handed.emplace_back(&found->first, &found->second);
        }
      }
    }
    ReadAhead ahead = read_ahead(file_system, folder, handed);
    const auto hand_over = [&](const std::string& name, HeldFolders::File& file) {
      auto entry = listed_entry(file_system, folder, name, file, &ahead);
      if (!HeldFolders::held(file)) folders_.revisit(folder, name);
      if (!entry) {
        visit(name, std::optional(std::expected<Held, StoreError>(
                        std::unexpected(std::move(entry).error()))));
        return;
      }
      visit(name, std::optional(std::expected<Held, StoreError>(record_of(std::move(*entry)))));
    };
    if (changes.whole) {
      for (const auto& [name, file] : handed) hand_over(*name, *file);
      return Refreshed{.exists = true, .whole = true};
    }
    for (const std::string& name : changes.names) {
      const auto found = changes.files->find(name);
      if (found == changes.files->end() || !found->second.listed) {
        visit(name, std::optional<std::expected<Held, StoreError>>());
        continue;
      }
      hand_over(name, found->second);
    }
    return Refreshed{.exists = true, .whole = false};
  }

  // Whether the records of this kind carry rich text, whose mentions a listing may ask for.
  static constexpr bool kMentions = requires(const Record& record) { domain::mentions_of(record); };

  // A listed record file of a folder still to be filled: one that holds no record yet (none
  // held), or one whose record is held without what its rich text mentions.
  struct Unfilled {
    std::string name;
    file::FileStatus status;
    std::shared_ptr<const void> held;
  };

  // Returns the record files of `folder` still to be filled, in name order: none when the folder
  // does not exist or cannot be listed (the command that lists it meets that itself).
  [[nodiscard]] std::vector<Unfilled> unfilled(file::FileSystem& file_system,
                                               const std::string& folder) const {
    const std::lock_guard lock(mutex_);
    std::vector<Unfilled> found;
    const auto files = folders_.list(file_system, folder);
    if (!files || *files == nullptr) return found;
    found.reserve((*files)->size());
    for (const auto& [name, file] : **files) {
      if (!file.listed || !file.status) continue;
      if (const HeldFolders::Record& held = HeldFolders::held(file)) {
        if (kMentions && !entry_of(held)->mentions) found.push_back({name, *file.status, held});
        continue;
      }
      found.push_back({name, *file.status, nullptr});
    }
    return found;
  }

  // Fills the record files `files` of `folder`, as unfilled() found them: reads each that holds
  // no record and holds its record, unless its file changed since it was listed or holds one by
  // then, and works out what each record's rich text mentions. A file that fails to read is left
  // to the command that reads it. The files are read on a few threads (base::for_each_index)
  // outside the cache's lock, taken once before to pass over the files a command has held meanwhile
  // and once at the end.
  void fill(file::FileSystem& file_system, const std::string& folder,
            std::span<const Unfilled> files) const {
    struct Work {
      const Unfilled* file = nullptr;
      EntryPointer held;
      std::shared_ptr<Entry> read;
      std::int64_t read_at = 0;
      std::optional<domain::Mentions> mentions;
    };
    std::vector<Work> work;
    {
      const std::lock_guard lock(mutex_);
      for (const Unfilled& file : files) {
        EntryPointer held = entry_of(
            file.held ? file.held : folders_.held(fs::append_name(folder, file.name), file.status));
        if (!held) {
          work.push_back(
              {.file = &file, .held = nullptr, .read = nullptr, .read_at = 0, .mentions = {}});
        } else if (kMentions && !held->mentions) {
          work.push_back({.file = &file,
                          .held = std::move(held),
                          .read = nullptr,
                          .read_at = 0,
                          .mentions = {}});
        }
      }
    }
    base::for_each_index(work.size(), kLeastReadEach, [&](std::size_t at) {
      Work& one = work[at];
      if (one.held) {
        if constexpr (kMentions) one.mentions = domain::mentions_of(one.held->record);
        return;
      }
      one.read_at = HeldFolders::now_nanoseconds();
      if (auto read = read_entry(file_system, folder, one.file->name)) one.read = std::move(*read);
    });
    const std::lock_guard lock(mutex_);
    for (Work& one : work) {
      if (one.read) {
        folders_.hold_listed(folder, one.file->name, one.file->status, std::move(one.read),
                             one.read_at);
      } else if (one.held && one.mentions && !one.held->mentions) {
        // Written under the lock, where a listing reads them, unless a listing was first.
        one.held->mentions = std::move(one.mentions);
      }
    }
  }

  // Drops what is held for `path`, once the store has written or removed it.
  void forget(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    folders_.forget(path);
  }

  // Drops everything held.
  void clear() const {
    const std::lock_guard lock(mutex_);
    folders_.clear();
  }

  // Returns how many records are held.
  [[nodiscard]] std::size_t held_count() const {
    const std::lock_guard lock(mutex_);
    return folders_.held_count();
  }

 private:
  // A record as held, with what its rich text mentions once a listing has asked.
  struct Entry {
    explicit Entry(Record held_record) : record(std::move(held_record)) {}
    Record record;
    mutable std::optional<domain::Mentions> mentions;
  };
  using EntryPointer = std::shared_ptr<const Entry>;

  [[nodiscard]] static EntryPointer entry_of(HeldFolders::Record held) {
    return std::static_pointer_cast<const Entry>(std::move(held));
  }
  // The record of `entry`, sharing its ownership.
  [[nodiscard]] static Held record_of(EntryPointer entry) {
    const Record* record = &entry->record;
    return Held(std::move(entry), record);
  }

  // The listing of list(), handing `visit` each entry or failure.
  template <typename Visit>
  [[nodiscard]] std::expected<bool, file::OsError> list_entries(file::FileSystem& file_system,
                                                                const std::string& folder,
                                                                Visit visit) const {
    const std::lock_guard lock(mutex_);
    TESSEL_TRY(HeldFolders::Files* const files, folders_.list(file_system, folder));
    if (files == nullptr) return false;
    // A listing that finds every file held (most do) hands them over in one pass; at the first
    // file that holds no record, the files from there on are read ahead when there are enough.
    ReadAhead ahead;
    bool looked_ahead = false;
    for (auto at = files->begin(); at != files->end(); ++at) {
      auto& [name, file] = *at;
      if (!file.listed) continue;
      if (!looked_ahead && !HeldFolders::held(file)) {
        looked_ahead = true;
        std::vector<std::pair<const std::string*, HeldFolders::File*>> rest;
        for (auto next = at; next != files->end(); ++next) {
          if (next->second.listed) rest.emplace_back(&next->first, &next->second);
        }
        ahead = read_ahead(file_system, folder, rest);
      }
      if (!visit(listed_entry(file_system, folder, name, file, &ahead))) break;
    }
    return true;
  }

  // The files a listing reads itself, read before it hands over any: those of `files` that hold
  // no record, in their order, each with the time its read began and its entry or the failure to
  // read it. Empty unless there are enough of them to be worth the threads they are read on.
  struct ReadAhead {
    struct Read {
      const HeldFolders::File* file = nullptr;
      std::int64_t read_at = 0;
      std::optional<std::expected<std::shared_ptr<Entry>, StoreError>> entry;
    };
    std::vector<Read> reads;
    std::size_t next = 0;

    // Returns the read of `file` when it is the next one read ahead.
    [[nodiscard]] Read* take(const HeldFolders::File& file) {
      if (next < reads.size() && reads[next].file == &file) return &reads[next++];
      return nullptr;
    }
  };

  // How many files each thread of a read ahead or a fill reads at least.
  static constexpr std::size_t kLeastReadEach = 16;
  // How many files a listing must read before it reads them ahead.
  static constexpr std::size_t kReadAheadAt = 128;

  // Reads ahead, on a few threads, the files of `files` (listed files of `folder`, in the order a
  // listing hands them over) that hold no record, when there are at least kReadAheadAt of them;
  // what their rich text mentions is worked out as the fill does. Called under the cache's lock.
  [[nodiscard]] static ReadAhead read_ahead(
      file::FileSystem& file_system, const std::string& folder,
      const std::vector<std::pair<const std::string*, HeldFolders::File*>>& files) {
    ReadAhead ahead;
    std::vector<const std::string*> names;
    for (const auto& [name, file] : files) {
      if (HeldFolders::held(*file)) continue;
      ahead.reads.push_back({.file = file, .read_at = 0, .entry = std::nullopt});
      names.push_back(name);
    }
    if (ahead.reads.size() < kReadAheadAt) return {};
    base::for_each_index(ahead.reads.size(), kLeastReadEach, [&](std::size_t at) {
      typename ReadAhead::Read& read = ahead.reads[at];
      read.read_at = HeldFolders::now_nanoseconds();
      read.entry = read_entry(file_system, folder, *names[at]);
    });
    return ahead;
  }

  // Reads the record file `name` of `folder` into an entry with what its rich text mentions
  // worked out, as the fill and a read ahead hold it.
  [[nodiscard]] static std::expected<std::shared_ptr<Entry>, StoreError> read_entry(
      file::FileSystem& file_system, const std::string& folder, const std::string& name) {
    auto record = fs::read_json<Record>(file_system, fs::append_name(folder, name));
    if (!record) return std::unexpected(std::move(record).error());
    auto entry = std::make_shared<Entry>(std::move(*record));
    if constexpr (kMentions) entry->mentions = domain::mentions_of(entry->record);
    return entry;
  }

  // The entry of the listed file `name` of `folder`: the one held, or the file read with
  // read_json and held when it has settled; a file read ahead (`ahead`) is taken as read then.
  [[nodiscard]] std::expected<EntryPointer, StoreError> listed_entry(file::FileSystem& file_system,
                                                                     const std::string& folder,
                                                                     const std::string& name,
                                                                     HeldFolders::File& file,
                                                                     ReadAhead* ahead) const {
    if (const HeldFolders::Record& held = HeldFolders::held(file)) return entry_of(held);
    std::int64_t read_at = 0;
    std::shared_ptr<const Entry> entry;
    if (typename ReadAhead::Read* read = ahead != nullptr ? ahead->take(file) : nullptr) {
      if (!*read->entry) {
        file.record.reset();
        return std::unexpected(std::move(*read->entry).error());
      }
      read_at = read->read_at;
      entry = std::move(**read->entry);
    } else {
      read_at = HeldFolders::now_nanoseconds();
      auto record = fs::read_json<Record>(file_system, fs::append_name(folder, name));
      if (!record) {
        file.record.reset();
        return std::unexpected(std::move(record).error());
      }
      entry = std::make_shared<const Entry>(std::move(*record));
    }
    HeldFolders::hold(file, entry, read_at);
    return entry;
  }

  mutable std::mutex mutex_;

  mutable HeldFolders folders_;
};

}  // namespace tessel::store
