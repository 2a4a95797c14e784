// Small file helpers for setting up and checking folders in tests; each fails the test on error
// where it writes.
#pragma once

#include <string>
#include <string_view>

namespace tessel::test_support {

// Writes `content` to `path`, creating missing folders; fails the test on error.
void write_file(const std::string& path, std::string_view content);
// Returns the content of `path`, or "<missing>" when it cannot be read.
std::string read_file_or_missing(const std::string& path);
// Creates `path` and its parents.
void make_folder(const std::string& path);
// Returns whether anything (a symbolic link included) exists at `path`.
bool exists(const std::string& path);
// Returns the permission bits of `path`.
unsigned mode_of(const std::string& path);

}  // namespace tessel::test_support
