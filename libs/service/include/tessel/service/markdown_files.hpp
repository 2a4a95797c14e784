// Markdown files that the user links from anywhere on the disk: the check before such a file is
// opened with the operating system or read, and the bounded read of its text (at most 1 MB).
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "tessel/file/file_system.hpp"
#include "tessel/service/error.hpp"

namespace tessel::service::markdown_files {

// The largest markdown file read, in bytes (1 MB).
inline constexpr std::size_t kMaxBytes = 1'048'576;

// Returns success when `path` is absolute, ends in ".md" or ".markdown" (any letter case) and
// names a regular file (symbolic links followed) on `file_system`; otherwise the reason.
[[nodiscard]] std::expected<void, ServiceError> check(file::FileSystem& file_system,
                                                      std::string_view path);

// Returns the text of the checked file, each byte of an invalid UTF-8 sequence as U+FFFD; refuses
// a file larger than kMaxBytes without reading more than one byte past it.
[[nodiscard]] std::expected<std::string, ServiceError> read(file::FileSystem& file_system,
                                                            std::string_view path);

}  // namespace tessel::service::markdown_files
