// How migration steps reach record files. The records they meet are of older shapes that today's
// record types no longer describe, so a step reads a whole file as a map of dynamic JSON values,
// changes a few keys and writes the map back: keys come out in byte order, numbers in the codec's
// float form, and every key the step does not touch is carried over. Writes go through the
// store's atomic write, so an interrupted step never leaves a half-written record.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/file/file_system.hpp"
#include "tessel/gocompat/json/any.hpp"
#include "tessel/migration/error.hpp"

namespace tessel::migration::records {

// A record file's content: absent when the file holds the JSON null.
using Record = std::optional<gocompat::json::GoAny::Object>;

// Returns Error::Invalid on `path` with the reason "the file holds null".
Error null_record(std::string_view path);

// Returns the record in the file at `path`: Error::Io when it cannot be read, Error::Decode when
// it is not JSON of an object or null.
[[nodiscard]] std::expected<Record, Error> read_record(file::FileSystem& file_system,
                                                       std::string_view path);

// Writes `record` (null when absent) to `path` with two-space indentation and no final line end,
// atomically but without a sync of its own: the runner makes each step's files durable together
// once the step is done. Error::Encode when it cannot be written as JSON, Error::Io naming the
// path of the failed step otherwise.
[[nodiscard]] std::expected<void, Error> write_record(file::FileSystem& file_system,
                                                      std::string_view path, const Record& record);

// Returns the value of `key` when the record is present and holds a JSON string there; else "".
std::string_view text(const Record& record, std::string_view key);

// Returns the names of the folders directly in `folder` (links not followed), in byte order;
// Error::Io on the folder when it cannot be listed, a missing folder included.
[[nodiscard]] std::expected<std::vector<std::string>, Error> folders(file::FileSystem& file_system,
                                                                     std::string_view folder);

// Returns the record files of `folder` (names not starting with "." and ending in ".json", no
// folders) in byte order; none when the folder does not exist, Error::Io on the folder otherwise.
[[nodiscard]] std::expected<std::optional<std::vector<std::string>>, Error> record_files(
    file::FileSystem& file_system, std::string_view folder);

}  // namespace tessel::migration::records
