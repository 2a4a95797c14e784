/*
 * Binds the operations of backups_api to the command names and parameter keys they answer to, as
 * one constant table. Keys pair with the operation's parameters by position, after the state or
 * app handle, so "oldFilename" must stay before "newFilename".
 */
#include "commands/backups/backups_commands.hpp"

#include <span>

#include "commands/backups/backups_api.hpp"

namespace tessel::commands::backups {

std::span<const CommandDeclaration> commands() {
  // Static storage is needed because the returned span only points at this array. Restoring and
  // finishing a restore carry without_records() so that they stay callable while a restore cut
  // short blocks the commands that touch records; create_backup is the one entry without that
  // mark.
  static constexpr CommandDeclaration kCommands[] = {
      command<&backups_api::create>("create_backup", {}),
      command<&backups_api::list>("list_backups", {}).without_records(),
      command<&backups_api::delete_backup>("delete_backup", {"filename"}).without_records(),
      command<&backups_api::rename>("rename_backup", {"oldFilename", "newFilename"})
          .without_records(),
      command<&backups_api::restore>("restore_backup", {"filename"}).without_records(),
      command<&backups_api::pick_backups_folder>("pick_backups_folder", {})
          .without_records()
          .documented(" A native folder picker for the folder where backups go; the empty text "
                      "when cancelled, as\n"
                      " the earlier generation answered."),
      command<&backups_api::save_backups_dir>("save_backups_dir", {"path"}).without_records(),
      command<&backups_api::unfinished_restore>("unfinished_restore", {}).without_records(),
      command<&backups_api::finish_restore>("finish_restore", {}).without_records(),
      command<&backups_api::set_restore_journal_aside>("set_restore_journal_aside", {})
          .without_records(),
  };
  return kCommands;
}

}  // namespace tessel::commands::backups
