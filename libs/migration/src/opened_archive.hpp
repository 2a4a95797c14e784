// An archive opened with the zip library after its listing was checked against our own reading
// of the central directory, the reading of its manifest, and how the zip library's failures
// become migration errors. Shared by the manifest reader and the restore.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/file/folder.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/error.hpp"
#include "zip_file.hpp"

namespace tessel::migration::backup {

// The largest manifest read into memory; a real one is well under a hundred bytes.
inline constexpr std::uint64_t kManifestSizeLimit = 1 << 20;

struct OpenedArchive {
  std::unique_ptr<file::ReadableFile> file;
  zip::Reader reader;
};

// Opens the archive `file` (named `path` in errors) with the zip library and checks that its
// entry names, taken one by one after locating each entry's data, equal `expected` exactly;
// otherwise Error::Archive "the zip reader lists other entries than the central directory".
[[nodiscard]] std::expected<OpenedArchive, Error> open_archive(
    std::unique_ptr<file::ReadableFile> file, std::string_view path,
    const std::vector<std::string>& expected);

// Returns the manifest of an opened archive: none without a "manifest.json" entry or when it
// holds the JSON null; Error::Decode for any other JSON kind or for text that is not JSON.
[[nodiscard]] std::expected<std::optional<Manifest>, Error> manifest_of(OpenedArchive& archive,
                                                                        std::string_view path);

// Returns the migration error for a failure of the zip library while reading `path`.
Error unreadable(std::string_view path, const zip::Failure& failure);

// Returns the migration error for a failure of the zip library while writing `path`.
Error write_failed(std::string_view path, const zip::Failure& failure);

}  // namespace tessel::migration::backup
