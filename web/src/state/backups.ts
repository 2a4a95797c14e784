// The backups in the backups folder, and what can be done with them. Backup changes run one after
// the other; a restore, done or failed, drops every list the page holds and runs the start-up gate
// again, since the restored folder may be from an older version, or cut short. The backend keeps the data as it stood before a
// restore in a before-restore backup of its own, and moves what that backup cannot hold into a
// kept-aside folder, which the page names until the person has seen it.
import { signal } from "@preact/signals";
import {
  createBackup,
  deleteBackup,
  listBackups,
  renameBackup,
  restoreBackup,
  type BackupInfoDto,
} from "../backend/commands";
import { dropAllCaches, registerCache } from "./caches";
import { attempt, confirm } from "./notices";
import { offerUndo } from "./undo";
import { loadSettings } from "./settings";
import { checkGate } from "./upgrade";
import { write } from "./writes";
import { formatDateTime } from "./formats";
import { writeKey } from "./write_keys";

export const backups = signal<BackupInfoDto[] | null>(null);
// What is running now, shown as progress: "Creating a backup…", "Restoring …".
export const backupActivity = signal<string | null>(null);
// The folder where the last restore moved what its safety backup could not hold, if it moved any.
export const keptAside = signal<string | null>(null);

registerCache(() => {
  backups.value = null;
});

export async function loadBackups(): Promise<void> {
  const listed = await attempt("Couldn't list the backups", () => listBackups());
  if (listed) backups.value = listed;
}

async function during<T>(activity: string, work: () => Promise<T>): Promise<T> {
  backupActivity.value = activity;
  try {
    return await work();
  } finally {
    backupActivity.value = null;
  }
}

export async function makeBackup(): Promise<string | undefined> {
  const outcome = await during("Creating a backup…", () =>
    write(writeKey({ kind: "backups" }), "Couldn't create a backup", () => createBackup()),
  );
  if (!outcome.ok) return undefined;
  confirm(`Backup saved as ${outcome.value}`);
  await loadBackups();
  return outcome.value;
}

export async function renameBackupTo(oldFilename: string, newFilename: string, undoable = true) {
  const outcome = await write(writeKey({ kind: "backups" }), "Couldn't rename the backup", () =>
    renameBackup({ oldFilename, newFilename }),
  );
  if (!outcome.ok) return false;
  await loadBackups();
  const stored = newFilename.endsWith(".zip") ? newFilename : `${newFilename}.zip`;
  if (undoable) {
    offerUndo(`Backup renamed to ${stored}`, () => renameBackupTo(stored, oldFilename, false));
  }
  return true;
}

export async function removeBackup(filename: string): Promise<boolean> {
  const outcome = await write(writeKey({ kind: "backups" }), "Couldn't delete the backup", () =>
    deleteBackup({ filename }),
  );
  if (!outcome.ok) return false;
  confirm(`Backup ${filename} deleted`);
  await loadBackups();
  return true;
}

export async function restoreFrom(filename: string): Promise<boolean> {
  // The gate answers before any list is read again, so that nothing reads the restored records
  // until they are known to be current; what the workspace shows stays meanwhile.
  const outcome = await during(`Restoring ${filename}…`, async () => {
    const restored = await write(writeKey({ kind: "data-folder" }), "Couldn't restore the backup", () =>
      restoreBackup({ filename }),
    );
    if (restored.ok) await checkGate();
    return restored;
  });
  if (!outcome.ok) {
    // A restore that failed may have left the folder cut short, its old records set aside: no list
    // shown before stands for the folder now, and the gate says what does.
    dropAllCaches();
    await Promise.all([checkGate(), loadBackups()]);
    return false;
  }
  dropAllCaches();
  if (outcome.value) keptAside.value = outcome.value;
  await Promise.all([loadBackups(), loadSettings()]);
  confirm(
    outcome.value
      ? `Data restored from ${filename}; what its safety backup could not hold was moved to ${outcome.value}`
      : `Data restored from ${filename}`,
  );
  return true;
}

export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  const units = ["KB", "MB", "GB", "TB"];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  return `${value < 10 ? value.toFixed(1) : Math.round(value)} ${units[unit]}`;
}

export function formatCreated(createdAt: string): string {
  return createdAt === "" ? "Unknown date" : formatDateTime(createdAt);
}
