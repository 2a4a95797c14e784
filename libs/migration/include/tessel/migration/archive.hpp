// Our own reading of a zip archive's central directory. Before the system trusts an archive it
// lists the raw entry names itself, independently of the zip library, and uses the archive only
// when both listings agree; a restore also checks every name of this list before it touches the
// data folder. The reader finds the end record, follows the zip64 pointers where the 32-bit
// fields are saturated and walks the fixed-size directory headers; it reads no local header, no
// content and no extra field, and never changes the file.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/file/file_system.hpp"
#include "tessel/file/folder.hpp"
#include "tessel/migration/error.hpp"

namespace tessel::migration::archive {

// Opens the archive at `path` for reading: only a regular file, and never waiting (a pipe in its
// place is refused at once, as is a symbolic link in the place of the archive itself); Error::Io
// when it cannot be opened.
[[nodiscard]] std::expected<std::unique_ptr<file::ReadableFile>, Error> open_file(
    file::FileSystem& file_system, std::string_view path);

// Returns the raw names of the archive's entries in directory order, duplicates kept, or the
// error: Error::Io when the file cannot be opened or read, Error::Archive "not a zip archive:
// {reason}" when its directory does not hold together.
[[nodiscard]] std::expected<std::vector<std::string>, Error> entry_names(
    file::FileSystem& file_system, std::string_view path);

// As entry_names, on an archive already open as `file`; `path` names it in errors.
[[nodiscard]] std::expected<std::vector<std::string>, Error> entry_names_of(
    file::ReadableFile& file, std::string_view path);

// Returns exactly `length` bytes at `offset` of the open file `file`; refuses a range past its
// end with "not a zip archive: a record runs past its end", and turns a failed read into
// Error::reading_archive (a file that shrank meanwhile gives Error::Archive).
[[nodiscard]] std::expected<std::string, Error> read_at(file::ReadableFile& file,
                                                        std::string_view path, std::uint64_t offset,
                                                        std::uint64_t length);

// Returns Error::Archive on `path` with the reason "not a zip archive: {reason}".
Error not_a_zip(std::string_view path, std::string_view reason);

}  // namespace tessel::migration::archive
