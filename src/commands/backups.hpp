// The backup commands: choosing and recording the backups folder, and listing, making, renaming,
// deleting and restoring the archives in it.
#pragma once

#include "command/request.hpp"

namespace tessel::commands::backups {

// none -> the new archive's file name.
void create_backup(CommandRequest request);
// none -> list of BackupInfoDto, newest first.
void list_backups(CommandRequest request);
// "filename" -> null.
void delete_backup(CommandRequest request);
// "oldFilename", "newFilename" -> null.
void rename_backup(CommandRequest request);
// "filename" -> null.
void restore_backup(CommandRequest request);
// none (takes the application handle) -> the chosen folder's path, "" when cancelled.
void pick_backups_folder(CommandRequest request);
// "path" -> null; stored as sent under "backupsDir".
void save_backups_dir(CommandRequest request);

}  // namespace tessel::commands::backups
