// The data folder that a migration, a backup or a restore works on, the settings file that must
// never be archived, restored over or counted as data, and the file system their path-based work
// goes through, and the claim on the folder that a restore carries over. A caller builds one per
// command and lends it to every operation of that command.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tessel/file/file_system.hpp"
#include "tessel/migration/folder_claim.hpp"

namespace tessel::migration {
namespace backup {
class LeftoverRemoval;
}

struct Context {
  std::string data_dir;
  std::optional<std::string> settings_file;
  // Never null: the state's file system in the app, a double or the real one in tests.
  file::FileSystem* file_system;
  // The process's claim on the data folder, carried over to the folder a restore trades in; null
  // when nothing claims it (tests, tools).
  FolderClaim* claim = nullptr;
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

  // Returns whether `relative` names, beside the settings file in the data folder, one of the
  // settings' temporary files (".settings-...json"): what a save writes before it takes the
  // settings file's place.
  bool is_settings_temporary(std::string_view relative) const;
};

}  // namespace tessel::migration
