// The operations that the status and task-group stores share: both keep small named records, one
// file per record in a global folder, with strict lists, a lenient rename and no times. Each runs
// under the store's lock, taken here.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessel/base/expected.hpp"
#include "tessel/file/file_system.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/lock.hpp"
#include "tessel/store/paths.hpp"
#include "tessel/store/record_file.hpp"
#include "tessel/store/records.hpp"

namespace tessel::store::named_records {

// Returns the records of `folder` that `keep` accepts, sorted with `sort`.
template <typename Record, typename Keep, typename Sort>
std::expected<std::vector<Record>, StoreError> list(file::FileSystem& file_system,
                                                    const std::string& folder, const Lock& lock,
                                                    Keep keep, Sort sort) {
  const auto guard = lock.read();
  TESSEL_TRY(std::vector<Record> records, records::scan_strict<Record>(file_system, folder));
  std::erase_if(records, [&](const Record& record) { return !keep(record); });
  sort(records);
  return records;
}

// Returns the record stored at `file`; any failure to read it is StoreError::NotFound.
template <typename Record>
std::expected<Record, StoreError> read_or_not_found(file::FileSystem& file_system,
                                                    const std::string& file) {
  auto record = fs::read_json<Record>(file_system, file);
  if (!record) return std::unexpected(StoreError::not_found());
  return std::move(*record);
}

template <typename Record>
std::expected<Record, StoreError> create(file::FileSystem& file_system, const std::string& folder,
                                         const Lock& lock, ids::Ids& ids, Record record) {
  if (record.id.empty()) record.id = ids.new_id();
  TESSEL_TRY(const std::string file, fs::record_path(folder, record.id, fs::IdUse::kCreate));
  const auto guard = lock.write();
  TESSEL_TRY_VOID(fs::write_json(file_system, file, record));
  return record;
}

template <typename Record>
std::expected<void, StoreError> rename(file::FileSystem& file_system, const std::string& folder,
                                       const Lock& lock, std::string_view id,
                                       std::string_view name) {
  const auto guard = lock.write();
  TESSEL_TRY(const std::string file, fs::record_path(folder, id, fs::IdUse::kLookup));
  TESSEL_TRY(Record record, read_or_not_found<Record>(file_system, file));
  record.name = std::string(name);
  return fs::write_json(file_system, file, record);
}

inline std::expected<void, StoreError> delete_(file::FileSystem& file_system,
                                               const std::string& folder, const Lock& lock,
                                               std::string_view id) {
  const auto guard = lock.write();
  TESSEL_TRY(const std::string file, fs::record_path(folder, id, fs::IdUse::kLookup));
  return records::delete_strict(file_system, file);
}

}  // namespace tessel::store::named_records
