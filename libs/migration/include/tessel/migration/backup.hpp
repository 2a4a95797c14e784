// Zip backups of the data folder. A backup is one archive holding every file of the data folder
// (without any folder named "_backup" and without the settings file) and, last, "manifest.json",
// which records the data version of those files and when the archive was made. The same writer
// makes the user's backups and the safety archive a migration or a restore keeps in "_backup".
// Archives are read in two independent ways, our own central-directory reader and the zip
// library, and only an archive on which both agree is trusted.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tessel/clock/clock.hpp"
#include "tessel/gocompat/json/any.hpp"
#include "tessel/migration/context.hpp"
#include "tessel/migration/error.hpp"

namespace tessel::migration::backup {

// A manifest: its members by key, in byte order.
using Manifest = gocompat::json::GoAny::Object;

// The folder of the data folder that backups leave out and restores neither replace nor enter.
inline constexpr std::string_view kKeptFolder = "_backup";
// The name of the manifest entry.
inline constexpr std::string_view kManifestName = "manifest.json";

// Writes a new archive of the context's data folder into `target_dir` (created with mode 0700
// when missing) and returns its full path. The archive is named from one reading of `clock`
// (archive_name), written 0600 under a temporary name in the target folder, synced and renamed
// into place, so an archive of that name is always whole; an archive of the same name made in
// the same second is replaced. A failure leaves no archive and no temporary file behind.
[[nodiscard]] std::expected<std::string, Error> backup(const Context& context,
                                                       std::string_view target_dir,
                                                       const Manifest& manifest,
                                                       const clock::Clock& clock);

// Returns "backup-YYYYMMDD-HHMMSS.zip" for `time` in its own zone offset.
std::string archive_name(const time::GoTime& time);

// Returns the manifest {"createdAt": time in RFC 3339 without fraction, "dataVersion": version}.
Manifest manifest(const time::GoTime& created_at, std::int64_t data_version);

// Checks the archive at `archive_path` (both listings must agree) and returns its manifest, or
// none when it has none (or its manifest is the JSON null).
[[nodiscard]] std::expected<std::optional<Manifest>, Error> read_manifest(
    std::string_view archive_path);

// Returns the manifest's "dataVersion" when it is a number, cut toward zero and held within the
// signed 64-bit range (NaN gives 0); none otherwise.
std::optional<std::int64_t> manifest_version(const Manifest& manifest);

// Returns the manifest's "createdAt" when it is a string.
std::optional<std::string> manifest_created_at(const Manifest& manifest);

// Returns the folder for a migration's safety archives: the data folder joined with "_backup".
std::string safety_backup_dir(std::string_view data_dir);

}  // namespace tessel::migration::backup
