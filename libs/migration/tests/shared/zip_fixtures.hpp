// Archives for the tests: written with the zip library under any names (the crafted ones a
// restore must refuse included), patched byte for byte, and checked with Info-ZIP's unzip.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessel::migration::testing {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes an archive at `path` holding `entries` in order (names as given, duplicates allowed).
void write_zip(const std::string& path, const Entries& entries);

// Replaces every occurrence of `from` in the file at `path` with `to` (of the same length) and
// returns how many there were.
int patch_file(const std::string& path, std::string_view from, std::string_view to);

// Writes an archive at `path` holding `entries` in which the checksum of the entry whose content
// is `damaged` no longer matches it (in its data descriptor and in the central directory).
void write_zip_with_bad_checksum(const std::string& path, const Entries& entries,
                                 std::string_view damaged);

// Returns the exit status of `unzip -tqq` on the archive, its output appended to `output`.
int unzip_test(const std::string& path, std::string* output = nullptr);

// One central-directory header as the tests see it: the raw name and the DOS date and time.
struct DirectoryEntry {
  std::string name;
  unsigned dos_date;
  unsigned dos_time;
};
// Returns the central-directory headers of a small archive, found by their signature.
std::vector<DirectoryEntry> directory_of(const std::string& path);

// Returns the content of the archive entry `name`, extracted by `unzip -p`.
std::string unzip_entry(const std::string& path, const std::string& name);

}  // namespace tessel::migration::testing
