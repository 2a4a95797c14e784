// One record as one file: encoded with the compatible codec as two-space indented JSON and written
// atomically, read back and decoded by the earlier generation's rules. These serve every stored
// record kind; the kinds differ only in their declared fields.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "tessel/base/expected.hpp"
#include "tessel/gocompat/json/from_slice.hpp"
#include "tessel/gocompat/json/record_reader.hpp"
#include "tessel/gocompat/json/record_writer.hpp"
#include "tessel/gocompat/json/scan.hpp"
#include "tessel/gocompat/json/ser.hpp"
#include "tessel/store/error.hpp"
#include "tessel/store/fs.hpp"
#include "tessel/store/paths.hpp"

namespace tessel::store::fs {

// Returns the record stored at `path`: StoreError::NotFound when the file or one of its folders
// does not exist, StoreError::Io naming the path when it cannot be read (a pipe or device in its
// place included), StoreError::Decode naming the path when the codec refuses its content.
template <gocompat::json::Readable Record>
[[nodiscard]] std::expected<Record, StoreError> read_json(file::FileSystem& file_system,
                                                          std::string_view path) {
  TESSEL_TRY(const std::string bytes, read_file(file_system, path));
  auto record = gocompat::json::from_slice<Record>(bytes);
  if (!record) return std::unexpected(StoreError::decode(path, std::move(record).error()));
  return std::move(*record);
}

// The deepest a content node's content may nest, its own object counted: in a record file it
// sits inside the record, the record's node list and the node, and the reader admits
// kMaxNesting arrays and objects in all.
inline constexpr std::size_t kMaxNodeContentNesting = gocompat::json::kMaxNesting - 3;

// Returns the refusal of record file bytes that read_json would refuse for their size or their
// nesting (StoreError::Encode naming `target`), or nothing when they can be read back.
[[nodiscard]] std::expected<void, StoreError> check_readable(std::string_view target,
                                                             std::string_view bytes);

// Writes `record` to `target` atomically. Returns StoreError::Encode naming the target when the
// codec cannot write it, or when the file would be refused on reading (larger than
// kMaxRecordFileBytes, or nested deeper than the reader's limit); nothing on disk changes then.
// Otherwise returns write_atomic's failure as StoreError::Io.
template <gocompat::json::Writable Record>
[[nodiscard]] std::expected<void, StoreError> write_json(file::FileSystem& file_system,
                                                         std::string_view target,
                                                         const Record& record) {
  auto bytes = gocompat::json::to_vec_indent(record);
  if (!bytes) return std::unexpected(StoreError::encode(target, std::move(bytes).error()));
  TESSEL_TRY_VOID(check_readable(target, *bytes));
  if (auto written = file::write_atomic(file_system, target, *bytes); !written) {
    return std::unexpected(StoreError(std::move(written).error()));
  }
  return {};
}

// Writes `record` as `folder`/<id>.json, creating the folder and its parents (mode 0700) first.
// An id that is not one safe path element is refused with "invalid id {quoted id}" before anything
// is created; a folder that cannot be made is StoreError::Io naming the folder.
template <gocompat::json::Writable Record>
[[nodiscard]] std::expected<void, StoreError> write_in(file::FileSystem& file_system,
                                                       std::string_view folder, std::string_view id,
                                                       const Record& record) {
  TESSEL_TRY(const std::string target, record_path(folder, id, IdUse::kCreate));
  TESSEL_TRY_VOID(ensure_dir(file_system, folder));
  return write_json(file_system, target, record);
}

}  // namespace tessel::store::fs
