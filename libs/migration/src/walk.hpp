// The walk of the data folder that a backup archives: every regular file, and every file that a
// symbolic link inside the folder leads to (archived with its content under the link's name), in
// name order, each folder entered by its handle without following links and the levels kept on
// the heap, so no depth exhausts the stack. It passes over what stays in place through a restore
// (the top-level entries Context::keeps_in_place names), the backups folder when it lies inside
// the data folder, and every other folder named "_backup". What no archive can hold (a name that
// is not UTF-8, a link that leads out of the folder, nowhere, to a folder or to the settings, a
// hard link to the settings file or its copies (checked by identity, wherever the settings lie),
// a pipe or device, a path deeper or longer than a restore accepts) is never passed over in
// silence: the caller chooses whether it fails the walk, naming the entry and why, or is noted for
// a restore to keep aside, with the nested "_backup" folders that a restore would otherwise
// remove. A folder on which another file system is mounted fails every walk, as a restore can
// neither move nor remove it.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/clock/clock.hpp"
#include "tessel/migration/backup.hpp"
#include "tessel/migration/context.hpp"
#include "tessel/migration/error.hpp"
#include "zip_file.hpp"

namespace tessel::migration::backup {

// An entry of the data folder that an archive does not hold: its path relative to the data folder
// (raw bytes, the names joined by "/") and why.
struct LeftOut {
  std::string relative;
  std::string reason;
  bool operator==(const LeftOut&) const = default;
};

// What the walk does with an entry that no archive can hold.
enum class Unarchivable {
  kFail,  // the walk fails with Error::Invalid (or Error::Io) on the entry's path
  kNote,  // the entry is noted, and so is every nested "_backup" folder
};

struct WalkRules {
  Unarchivable unarchivable = Unarchivable::kFail;
  // The backups folder's path relative to the data folder when it lies inside it: never walked.
  std::optional<std::string> backups_folder{};
};

// Walks the context's data folder (a folder that does not exist holds nothing), adding each file
// to `writer` as an entry named by its relative path; with no writer nothing is read and only the
// notes are made. `archive_path` names the archive in the writer's failures. Returns what was
// noted, in walk order.
[[nodiscard]] std::expected<std::vector<LeftOut>, Error> walk_data_folder(
    const Context& context, std::string_view archive_path, zip::Writer* writer,
    const WalkRules& rules);

// An archive written, and what it left out.
struct Written {
  std::string path;
  std::vector<LeftOut> left_out;
};

// Writes a new archive as backup() does, walking by `rules` (whose backups folder is found from
// `target_dir`), and returns its path with what was noted.
[[nodiscard]] std::expected<Written, Error> write_backup(const Context& context,
                                                         std::string_view target_dir,
                                                         const Manifest& manifest,
                                                         const clock::Clock& clock,
                                                         std::string_view prefix, WalkRules rules);

}  // namespace tessel::migration::backup
