// The backups folder, making a backup, and the backups in it: renamed, restored or deleted, each
// change asked for once more where it cannot be taken back. A backup that cannot be restored says
// why before anyone tries, and the folder where a restore moved what no backup could hold stays
// named until it is dismissed.
import { useSignal } from "@preact/signals";
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import type { BackupInfoDto } from "../../backend/commands";
import {
  backupActivity,
  backups,
  formatCreated,
  formatSize,
  keptAside,
  loadBackups,
  makeBackup,
  removeBackup,
  renameBackupTo,
  restoreFrom,
} from "../../state/backups";
import { confirm } from "../../state/notices";
import { chooseBackupsFolder, loadSettings, saveBackupsFolder, settingsInfo, showFolder } from "../../state/settings";
import { ConfirmDialog } from "../../ui/ConfirmDialog";
import { closeError, errors } from "../../state/notices";
import { focusWhenShown, keepFocusFromFalling } from "../../ui/focus";

function RenameCell({ backup, onDone }: { backup: BackupInfoDto; onDone: () => void }) {
  const draft = useSignal(backup.filename.replace(/\.zip$/, ""));
  const input = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);
  // Leaving the field gives the focus back to the row's Rename, under the old name or the new.
  const leave = () => {
    const names = [`Rename ${backup.filename}`, `Rename ${draft.value.trim()}.zip`];
    onDone();
    focusWhenShown(() =>
      [...document.querySelectorAll<HTMLElement>(".row-actions button")].find((button) =>
        names.includes(button.getAttribute("aria-label") ?? ""),
      ),
    );
  };
  const save = async (event: Event) => {
    event.preventDefault();
    if (await renameBackupTo(backup.filename, draft.value)) leave();
  };
  return (
    <form class="inline-form" onSubmit={save}>
      <input
        ref={input}
        class="text-input"
        type="text"
        aria-label={`New name for ${backup.filename}`}
        value={draft.value}
        onInput={(event) => (draft.value = event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.preventDefault();
            leave();
          }
        }}
      />
      <button type="submit" class="button-primary">
        Save name
      </button>
      <button type="button" class="button-quiet" onClick={leave}>
        Cancel
      </button>
    </form>
  );
}

function RestoreDialog({ backup, onClose }: { backup: BackupInfoDto; onClose: () => void }) {
  // The backend always keeps the data as it stands in a before-restore backup first; another,
  // ordinary backup of the same data is only made when asked for.
  const backUpFirst = useSignal(false);
  const problem = useSignal<string | null>(null);
  const restoreButton = useRef<HTMLButtonElement>(null);
  const busy = backupActivity.value !== null;
  const restore = async () => {
    problem.value = null;
    const before = errors.value.length;
    if ((!backUpFirst.value || (await makeBackup())) && (await restoreFrom(backup.filename))) {
      // The page redraws from the restored folder: the focus stays on this backup's Restore, or
      // on Create a backup when the restored folder's list lacks it.
      const label = `Restore ${backup.filename}`;
      keepFocusFromFalling(
        () =>
          [...document.querySelectorAll<HTMLElement>(".row-actions button")].find(
            (button) => button.getAttribute("aria-label") === label,
          ) ?? document.querySelector<HTMLElement>(".backups-create"),
      );
      return true;
    }
    // The failure is told here, in the dialog that stays open, rather than behind it; the problem
    // list keeps it. The focus stays in the dialog, on Restore, to try again.
    const failed = errors.value.slice(before).at(-1);
    if (failed) {
      problem.value = `${failed.action}: ${failed.text}`;
      closeError(failed.id);
    }
    focusWhenShown(() => (restoreButton.current && !restoreButton.current.disabled ? restoreButton.current : null));
    return false;
  };
  return (
    <ConfirmDialog
      title={`Restore ${backup.filename}?`}
      keepLabel="Cancel"
      confirmLabel="Restore"
      onConfirm={restore}
      onClose={onClose}
      ready={!busy}
      lockWhileBusy
      confirmRef={restoreButton}
    >
      <p>
        The data folder's records are replaced by what this backup holds, made {formatCreated(backup.createdAt)}. Tessel
        first keeps the data as it stands now in a before-restore backup in the backups folder, so the changes made
        since can be restored later.
      </p>
      <label class="check-row">
        <input
          type="checkbox"
          checked={backUpFirst.value}
          aria-describedby="restore-extra-backup-note"
          onChange={(event) => (backUpFirst.value = event.currentTarget.checked)}
        />
        Back up the current data first
      </label>
      <p id="restore-extra-backup-note" class="empty-note">
        Makes an ordinary backup as well, beside the before-restore one.
      </p>
      {busy && <Progress text={backupActivity.value ?? ""} />}
      {problem.value && (
        <p class="dialog-problem" role="alert">
          {problem.value}
        </p>
      )}
    </ConfirmDialog>
  );
}

function DeleteDialog({ backup, onClose }: { backup: BackupInfoDto; onClose: () => void }) {
  return (
    <ConfirmDialog
      title={`Delete ${backup.filename}?`}
      keepLabel="Keep it"
      confirmLabel="Delete backup"
      onConfirm={() => removeBackup(backup.filename)}
      onClose={onClose}
    >
      <p>The archive is removed from the backups folder for good.</p>
    </ConfirmDialog>
  );
}

export function Progress({ text }: { text: string }) {
  return (
    <div class="progress" role="status">
      <span class="progress-bar" role="progressbar" aria-label={text} />
      <span>{text}</span>
    </div>
  );
}

type Asking = { kind: "restore" | "delete"; backup: BackupInfoDto } | null;

export function Backups() {
  const info = settingsInfo.value;
  const renaming = useSignal<string | null>(null);
  const asking = useSignal<Asking>(null);
  useEffect(() => {
    void loadBackups();
  }, []);
  const folder = info?.config.backupsDir ?? "";
  const chooseFolder = async () => {
    const chosen = await chooseBackupsFolder();
    if (!chosen) return;
    if (await saveBackupsFolder(chosen)) {
      await loadSettings();
      await loadBackups();
      confirm("Backups now go to the chosen folder");
    }
  };
  const list = backups.value;
  const activity = backupActivity.value;
  const aside = keptAside.value;
  return (
    <>
      {aside && (
        <section class="panel" aria-labelledby="kept-aside-heading">
          <h2 id="kept-aside-heading" class="panel-title">
            Kept aside by the last restore
          </h2>
          <p>
            What the safety backup could not hold (such as a file whose name is not UTF-8, a link or a pipe) was moved
            here rather than removed:
          </p>
          <div class="path-row">
            <code class="path-text">{aside}</code>
            <button type="button" class="button-quiet" onClick={() => void showFolder(aside)}>
              Show kept-aside folder
            </button>
            <button type="button" class="button-quiet" onClick={() => (keptAside.value = null)}>
              Dismiss
            </button>
          </div>
        </section>
      )}
      <section class="panel" aria-labelledby="backups-folder-heading">
        <h2 id="backups-folder-heading" class="panel-title">
          Backups folder
        </h2>
        <div class="path-row">
          <code class="path-text">{folder}</code>
          <button type="button" class="button-quiet" onClick={() => void showFolder(folder)}>
            Show in file manager
          </button>
          <button type="button" class="button-quiet" onClick={chooseFolder}>
            Choose folder…
          </button>
        </div>
      </section>
      <section class="panel" aria-labelledby="backups-heading">
        <div class="panel-head">
          <h2 id="backups-heading" class="panel-title">
            Backups
          </h2>
          {/* Not disabled while a backup is made, which would drop the focus: a click then does nothing. */}
          <button
            type="button"
            class="button-primary backups-create"
            aria-disabled={activity !== null ? true : undefined}
            onClick={() => {
              if (activity === null) void makeBackup();
            }}
          >
            Create a backup
          </button>
        </div>
        {activity && !asking.value && <Progress text={activity} />}
        {list === null ? (
          <p class="empty-note">Loading…</p>
        ) : list.length === 0 ? (
          <p class="empty-state">No backups yet. A backup is a zip archive of the whole data folder.</p>
        ) : (
          <table class="table" aria-labelledby="backups-heading">
            <thead>
              <tr>
                <th scope="col">Name</th>
                <th scope="col">Created</th>
                <th scope="col" class="numeric">
                  Size
                </th>
                <th scope="col">
                  <span class="visually-hidden">Actions</span>
                </th>
              </tr>
            </thead>
            <tbody>
              {list.map((backup, index) => (
                <tr key={backup.filename}>
                  <td>
                    {renaming.value === backup.filename ? (
                      <RenameCell backup={backup} onDone={() => (renaming.value = null)} />
                    ) : (
                      <span class="backup-name">{backup.filename}</span>
                    )}
                    {backup.unrestorable !== undefined && (
                      <p id={`backup-unrestorable-${index}`} class="danger-text">
                        Can't be restored: {backup.unrestorable}
                      </p>
                    )}
                  </td>
                  <td>{formatCreated(backup.createdAt)}</td>
                  <td class="numeric">{formatSize(backup.size)}</td>
                  <td class="row-actions">
                    <button
                      type="button"
                      class="button-quiet"
                      aria-label={`Rename ${backup.filename}`}
                      onClick={() => (renaming.value = backup.filename)}
                    >
                      Rename
                    </button>
                    <button
                      type="button"
                      class="button-quiet"
                      aria-label={`Restore ${backup.filename}`}
                      disabled={backup.unrestorable !== undefined}
                      {...(backup.unrestorable !== undefined
                        ? { "aria-describedby": `backup-unrestorable-${index}` }
                        : {})}
                      onClick={() => (asking.value = { kind: "restore", backup })}
                    >
                      Restore
                    </button>
                    <button
                      type="button"
                      class="button-quiet danger-text"
                      aria-label={`Delete ${backup.filename}`}
                      onClick={() => (asking.value = { kind: "delete", backup })}
                    >
                      Delete
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </section>
      {asking.value?.kind === "restore" && (
        <RestoreDialog backup={asking.value.backup} onClose={() => (asking.value = null)} />
      )}
      {asking.value?.kind === "delete" && (
        <DeleteDialog backup={asking.value.backup} onClose={() => (asking.value = null)} />
      )}
    </>
  );
}
