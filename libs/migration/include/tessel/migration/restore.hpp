// Restoring the data folder from a backup archive. A restore refuses before it changes anything:
// it lists the entry names with our own central-directory reader, checks every name, requires
// the zip library to list the same entries, refuses an archive that would unpack to more than a
// set total, and reads every entry to its end (which checks sizes and checksums). Only then does
// it clear the data folder, keeping "_backup" and the settings file, and write the entries.
//
// Nothing it writes can land outside the data folder: every folder and file is opened relative
// to a handle of the data folder without following symbolic links, files are created 0600 and
// folders 0700. It takes no lock; the caller keeps it apart from migrations.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/context.hpp"
#include "tessel/migration/error.hpp"

namespace tessel::migration::backup {

// The most an archive may unpack to, all entries together: 16 GiB. Far above any data folder of
// records and attachments, it keeps a small crafted archive from filling the disk.
inline constexpr std::uint64_t kRestoreSizeLimit = std::uint64_t{16} << 30;

struct RestoreOptions {
  // When set, the data folder as it stands is first archived into its "_backup" folder (with a
  // manifest of `safety_data_version` and this clock's time), after the archive passed every
  // check and before anything is removed; a failure after that names the safety archive.
  const clock::Clock* safety_clock = nullptr;
  std::int64_t safety_data_version = 0;
  // The most the archive may unpack to.
  std::uint64_t size_limit = kRestoreSizeLimit;
};

// Checks the entry names of the archive at `archive_path` (for errors) before anything else:
// the first name refused gives Error::Archive "cannot restore the entry {name}: {reason}".
[[nodiscard]] std::expected<void, Error> check_tree(const Context& context,
                                                    std::string_view archive_path,
                                                    const std::vector<std::string>& names);

// Replaces the content of the context's data folder with the archive's files and returns the
// archive's manifest (none when it has none).
[[nodiscard]] std::expected<std::optional<Manifest>, Error> restore(
    const Context& context, std::string_view archive_path, const RestoreOptions& options = {});

}  // namespace tessel::migration::backup
