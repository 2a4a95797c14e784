// The data folder that a migration, a backup or a restore works on, the settings file that must
// never be archived, restored over or counted as data, the file system their work goes through,
// and where a restore hands the folder it replaced. A caller builds one per command and lends it
// to every operation of that command.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tessel/file/file_system.hpp"

namespace tessel::migration {
namespace backup {
class LeftoverRemoval;
}

// The top-level names of the data folder that the app keeps for its own work: the work folder of a
// restore under way, the mark of a migration under way (and its temporary file), and the folders
// a restore replaced that wait for their removal (the prefix and a number). No backup archives
// them, no archive may restore over them, and the data check passes over them.
inline constexpr std::string_view kRestoreFolder = ".tessel-restore";
inline constexpr std::string_view kMigrationMark = ".tessel-migration";
// The temporary file the mark is written through, which a run killed while writing it leaves.
inline constexpr std::string_view kMigrationMarkTemporary = ".tessel-migration.tmp";
inline constexpr std::string_view kReplacedPrefix = ".tessel-replaced-";
// The folder where a file system's own check puts what it recovers, at the top of a mounted file
// system: no data of the app's, and often unreadable to the user.
inline constexpr std::string_view kLostAndFound = "lost+found";

// Returns whether `name` is one of the app's own top-level names in the data folder.
[[nodiscard]] bool is_work_name(std::string_view name);

struct Context {
  std::string data_dir;
  std::optional<std::string> settings_file;
  // Never null: the state's file system in the app, a double or the real one in tests.
  file::FileSystem* file_system;
  // Where a restore hands the folder it replaced, to be removed after it answers; null removes it
  // before the restore returns.
  backup::LeftoverRemoval* leftovers = nullptr;

  // Returns whether `relative` (a path relative to the data folder) names the settings file: it
  // must be one plain name, the settings file must lie directly in the data folder (folder paths
  // compared component by component, ASCII case ignored, nothing resolved on disk), and its name
  // must equal `relative` ignoring ASCII case.
  bool is_settings_file(std::string_view relative) const;

  // Returns whether `relative` names the settings file, or beside it in the data folder one of
  // the settings' kept copies ("{settings name}.corrupt-...") or temporary files
  // (".settings-...json"), which hold what the settings file holds.
  bool is_settings_file_or_copy(std::string_view relative) const;

  // Returns whether the top-level entry `name` of the data folder stays where it is when a restore
  // replaces the folder's content, and so is never archived either: the folder "_backup",
  // "lost+found", the restore's work folder and the replaced folders, and the settings file with
  // its kept copies and temporary files. (The mark of a migration under way is not archived but
  // moves with the content it marks: a restore ends the migration it finds.)
  bool keeps_in_place(std::string_view name) const;

  // Returns whether `relative` names, beside the settings file in the data folder, one of the
  // settings' temporary files (".settings-...json"): what a save writes before it takes the
  // settings file's place.
  bool is_settings_temporary(std::string_view relative) const;
};

}  // namespace tessel::migration
