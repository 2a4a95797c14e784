// The listing and removal policies of the record kinds. Each kind lists its folder with one fixed
// policy, and the policy alone decides what a missing folder, an unlistable folder or a bad record
// file does to the result:
//
//   situation                          scan_strict              read_all     read_skipping
//   the folder does not exist          Io "entity not found"    empty list   empty list
//   the folder cannot be listed        Io naming the folder     the same     the same
//   a listed file has gone             NotFound                 NotFound     left out
//   a listed file cannot be read       Io naming the file       the same     left out, named
//   a listed file does not decode      Decode naming the file   the same     left out, named
//
// "Named" is one line on standard error, so that a file left out of a lenient listing is never
// lost from sight. Entries that are not record files (see fs::record_files) are never read.
// Records come in the byte order of their file names; a failing policy returns no records at all.
// No policy reports a failed read or removal as success. Callers hold their store's lock.
#pragma once

#include <concepts>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tessel/base/expected.hpp"
#include "tessel/domain/mentions.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/record_cache.hpp"
#include "tessel/store/record_file.hpp"

namespace tessel::store::records {

// A reader of one record file: path in, the record or the StoreError of read_json out.
template <typename Read>
concept RecordReader = requires(Read read, const std::string& path) {
  { read(path).has_value() } -> std::convertible_to<bool>;
  { read(path).error() } -> std::convertible_to<const StoreError&>;
};

template <typename Read>
using RecordOf = typename std::invoke_result_t<Read&, const std::string&>::value_type;

// Keeps every record a listing through a cache meets.
struct KeepAll {};

namespace detail {

// Passes over a record file whose read failed with `error`, as the lenient policies do: one that
// has gone silently, any other with the line "store: passed over a record file that cannot be
// read: {path}: {cause}" on standard error.
void pass_over(const StoreError& error);

enum class MissingFolder { kFails, kEmpty };
enum class BadFile { kFails, kLeftOut };

// Reads each of `files`, the record files of `folder` (absent when the folder does not exist),
// with `read` and applies the policy.
template <typename File, typename Read>
[[nodiscard]] auto list(std::expected<std::optional<std::vector<File>>, file::OsError> files,
                        std::string_view folder, MissingFolder missing, BadFile bad_file,
                        Read& read)
    -> std::expected<std::vector<typename std::invoke_result_t<Read&, const File&>::value_type>,
                     StoreError> {
  if (!files) return std::unexpected(StoreError::io(folder, files.error()));
  std::vector<typename std::invoke_result_t<Read&, const File&>::value_type> records;
  if (!*files) {
    if (missing == MissingFolder::kEmpty) return records;
    return std::unexpected(StoreError::io(folder, file::OsError::not_found_kind()));
  }
  records.reserve((*files)->size());
  for (const File& file : **files) {
    auto record = read(file);
    if (record) {
      records.push_back(std::move(*record));
      continue;
    }
    if (bad_file == BadFile::kFails) return std::unexpected(std::move(record).error());
    pass_over(record.error());
  }
  return records;
}

template <RecordReader Read>
[[nodiscard]] std::expected<std::vector<RecordOf<Read>>, StoreError> list(
    file::FileSystem& file_system, std::string_view folder, MissingFolder missing, BadFile bad_file,
    Read& read) {
  return list(fs::record_files(file_system, folder), folder, missing, bad_file, read);
}

// Lists `folder` through `cache`: only the files that changed since they were held are read. The
// records kept are those `keep` accepts, given the record alone or the record and what its rich
// text mentions (every one with KeepAll); a failure counts whether or not its record would have
// been kept.
template <gocompat::json::Readable Record, typename Keep>
[[nodiscard]] std::expected<std::vector<typename RecordCache<Record>::Held>, StoreError> list(
    file::FileSystem& file_system, std::string_view folder, MissingFolder missing, BadFile bad_file,
    const RecordCache<Record>& cache, const Keep& keep) {
  using Held = typename RecordCache<Record>::Held;
  std::vector<Held> records;
  std::optional<StoreError> failure;
  const auto take = [&](std::expected<Held, StoreError> record, const auto& kept) {
    if (record) {
      if (kept(**record)) records.push_back(std::move(*record));
      return true;
    }
    if (bad_file == BadFile::kFails) {
      failure = std::move(record).error();
      return false;
    }
    pass_over(record.error());
    return true;
  };
  std::expected<bool, file::OsError> listed;
  if constexpr (std::same_as<Keep, KeepAll>) {
    listed =
        cache.list(file_system, std::string(folder), [&](std::expected<Held, StoreError> record) {
          return take(std::move(record), [](const Record&) { return true; });
        });
  } else if constexpr (std::invocable<const Keep&, const Record&>) {
    listed = cache.list(
        file_system, std::string(folder),
        [&](std::expected<Held, StoreError> record) { return take(std::move(record), keep); });
  } else {
    listed = cache.list_with_mentions(
        file_system, std::string(folder),
        [&](std::expected<Held, StoreError> record, const domain::Mentions* mentions) {
          return take(std::move(record), [&](const Record& held) { return keep(held, *mentions); });
        });
  }
  if (!listed) return std::unexpected(StoreError::io(folder, listed.error()));
  if (!*listed && missing == MissingFolder::kFails) {
    return std::unexpected(StoreError::io(folder, file::OsError::not_found_kind()));
  }
  if (failure) return std::unexpected(std::move(*failure));
  return records;
}

}  // namespace detail

// Returns the records of `folder` read with `read`; a missing folder or any bad file fails.
template <RecordReader Read>
[[nodiscard]] std::expected<std::vector<RecordOf<Read>>, StoreError> scan_strict(
    file::FileSystem& file_system, std::string_view folder, Read read) {
  return detail::list(file_system, folder, detail::MissingFolder::kFails, detail::BadFile::kFails,
                      read);
}

// Returns the records of `folder`; a missing folder is empty, any bad file fails.
template <RecordReader Read>
[[nodiscard]] std::expected<std::vector<RecordOf<Read>>, StoreError> read_all(
    file::FileSystem& file_system, std::string_view folder, Read read) {
  return detail::list(file_system, folder, detail::MissingFolder::kEmpty, detail::BadFile::kFails,
                      read);
}

// Returns the records of `folder`, leaving out the files that cannot be read or do not decode
// (named on standard error) and those that have gone; a missing folder is empty.
template <RecordReader Read>
[[nodiscard]] std::expected<std::vector<RecordOf<Read>>, StoreError> read_skipping(
    file::FileSystem& file_system, std::string_view folder, Read read) {
  return detail::list(file_system, folder, detail::MissingFolder::kEmpty, detail::BadFile::kLeftOut,
                      read);
}

// The policies over the records held in `cache`: the same results and failures, each record as
// held (RecordCache::Held). Given `keep`, a predicate over a record, or over a record and what its
// rich text mentions (domain::Mentions), only the records it accepts are listed.
template <gocompat::json::Readable Record, typename Keep = KeepAll>
[[nodiscard]] auto scan_strict(file::FileSystem& file_system, std::string_view folder,
                               const RecordCache<Record>& cache, const Keep& keep = {}) {
  return detail::list(file_system, folder, detail::MissingFolder::kFails, detail::BadFile::kFails,
                      cache, keep);
}
template <gocompat::json::Readable Record, typename Keep = KeepAll>
[[nodiscard]] auto read_all(file::FileSystem& file_system, std::string_view folder,
                            const RecordCache<Record>& cache, const Keep& keep = {}) {
  return detail::list(file_system, folder, detail::MissingFolder::kEmpty, detail::BadFile::kFails,
                      cache, keep);
}
template <gocompat::json::Readable Record, typename Keep = KeepAll>
[[nodiscard]] auto read_skipping(file::FileSystem& file_system, std::string_view folder,
                                 const RecordCache<Record>& cache, const Keep& keep = {}) {
  return detail::list(file_system, folder, detail::MissingFolder::kEmpty, detail::BadFile::kLeftOut,
                      cache, keep);
}

// Removes each record file of `folder` whose record satisfies `matches`. Files that cannot be read
// or do not decode are left alone and passed over as read_skipping does, and a missing folder
// removes nothing. Returns the failure to list the folder or to remove a matching file (one
// already gone counts as removed); the files removed before a failure stay removed. The folder
// is synced once the files are gone, so that the removals survive a power cut.
template <RecordReader Read, typename Predicate>
[[nodiscard]] std::expected<void, StoreError> remove_matching(file::FileSystem& file_system,
                                                              std::string_view folder,
                                                              Predicate matches, Read read) {
  TESSEL_TRY(std::optional<std::vector<std::string>> files, fs::entity_files(file_system, folder));
  if (!files) return {};
  bool removed_any = false;
  for (const std::string& path : *files) {
    auto record = read(path);
    if (!record) {
      detail::pass_over(record.error());
      continue;
    }
    if (!matches(std::as_const(*record))) continue;
    if (auto removed = fs::remove_file(file_system, path); !removed) {
      if (removed.error().is_not_found()) continue;
      return std::unexpected(StoreError::io(path, removed.error()));
    }
    removed_any = true;
  }
  if (!removed_any) return {};
  return fs::sync_folder(file_system, folder);
}

// The policies for a record kind read with read_json: scan_strict<Task>(file_system, folder) and
// so on.
template <gocompat::json::Readable Record>
[[nodiscard]] auto json_reader(file::FileSystem& file_system) {
  return
      [&file_system](const std::string& path) { return fs::read_json<Record>(file_system, path); };
}
template <gocompat::json::Readable Record>
[[nodiscard]] std::expected<std::vector<Record>, StoreError> scan_strict(
    file::FileSystem& file_system, std::string_view folder) {
  return scan_strict(file_system, folder, json_reader<Record>(file_system));
}
template <gocompat::json::Readable Record>
[[nodiscard]] std::expected<std::vector<Record>, StoreError> read_all(file::FileSystem& file_system,
                                                                      std::string_view folder) {
  return read_all(file_system, folder, json_reader<Record>(file_system));
}
template <gocompat::json::Readable Record>
[[nodiscard]] std::expected<std::vector<Record>, StoreError> read_skipping(
    file::FileSystem& file_system, std::string_view folder) {
  return read_skipping(file_system, folder, json_reader<Record>(file_system));
}
template <gocompat::json::Readable Record, typename Predicate>
[[nodiscard]] std::expected<void, StoreError> remove_matching(file::FileSystem& file_system,
                                                              std::string_view folder,
                                                              Predicate matches) {
  return remove_matching(file_system, folder, std::move(matches), json_reader<Record>(file_system));
}

// Removes the record file at `path` and syncs its folder, so that the removal survives a power cut;
// StoreError::NotFound when it does not exist, StoreError::Io naming the path (or the folder, when
// its sync fails) for any other failure.
[[nodiscard]] std::expected<void, StoreError> delete_strict(file::FileSystem& file_system,
                                                            std::string_view path);

// The removal of one record of the project-held kinds and of reminders. It answers as
// delete_strict does: a file that cannot be removed is reported, never counted as removed.
[[nodiscard]] std::expected<void, StoreError> remove_swallowing(file::FileSystem& file_system,
                                                                std::string_view path);

}  // namespace tessel::store::records
