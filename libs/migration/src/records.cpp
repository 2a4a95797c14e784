/*
 * Reads and writes single JSON records for migrations, and lists the folders and files that hold
 * them. Failures become migration errors that carry a path: io for the file system, decode or
 * encode for the JSON. No state is kept between calls.
 */
#include "tessel/migration/records.hpp"

#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/store/fs.hpp"

namespace tessel::migration::records {

Error null_record(std::string_view path) { return Error::invalid(path, "the file holds null"); }

std::expected<Record, Error> read_record(file::FileSystem& file_system, std::string_view path) {
  auto bytes = file_system.read_file(path, store::fs::kMaxRecordFileBytes);
  if (!bytes) return std::unexpected(Error::io(path, bytes.error()));
  auto record = gocompat::json::from_slice<Record>(*bytes);
  if (!record) return std::unexpected(Error::decode(path, std::move(record).error()));
  return std::move(*record);
}

// Encodes the whole record before the file is touched, so a record that cannot be encoded leaves
// the existing file as it was.
std::expected<void, Error> write_record(file::FileSystem& file_system, std::string_view path,
                                        const Record& record) {
  auto bytes = gocompat::json::to_vec_indent(record);
  if (!bytes) return std::unexpected(Error::encode(path, std::move(bytes).error()));
  if (auto written = file::write_atomic(file_system, path, *bytes, file::Durability::kLater);
      !written) {
    // The path comes from the failed write, which may name something other than `path`.
    return std::unexpected(Error::io(written.error().path, written.error().source));
  }
  return {};
}

// An empty record, a missing key, a value that is not a string and an empty string all give the
// same empty view, so callers cannot tell them apart. Keep the record alive and unchanged while
// using the result.
std::string_view text(const Record& record, std::string_view key) {
  if (!record) return {};
  const auto found = record->find(key);
  if (found == record->end()) return {};
  return found->second.as_string().value_or(std::string_view());
}

std::expected<std::vector<std::string>, Error> folders(file::FileSystem& file_system,
                                                       std::string_view folder) {
  auto entries = store::fs::read_dir(file_system, folder);
  if (!entries) return std::unexpected(Error::io(folder, entries.error()));
  std::vector<std::string> names;
  for (store::fs::Entry& entry : *entries) {
    // Gives bare names, not paths; callers must join them to `folder` themselves.
    if (entry.is_dir) names.push_back(std::move(entry.name));
  }
  return names;
}

// A success may still hold none, passed on from the store, so callers must check both layers
// before using the list.
std::expected<std::optional<std::vector<std::string>>, Error> record_files(
    file::FileSystem& file_system, std::string_view folder) {
  auto files = store::fs::record_files(file_system, folder);
  if (!files) return std::unexpected(Error::io(folder, files.error()));
  return std::move(*files);
}

}  // namespace tessel::migration::records
