// Erasing every project and task, confirmed by typing the word shown, with a backup offered first.
import { useSignal } from "@preact/signals";
import { makeBackup } from "../../state/backups";
import { eraseAllData } from "../../state/data_folder";
import { confirm } from "../../state/notices";
import { navigate } from "../../state/router";
import { ConfirmDialog } from "../../ui/ConfirmDialog";

export const eraseWord = "erase";

export function EraseData() {
  const asking = useSignal(false);
  const typed = useSignal("");
  const backUpFirst = useSignal(true);
  const close = () => {
    asking.value = false;
    typed.value = "";
  };
  const erase = async () => {
    if (typed.value !== eraseWord) return false;
    if (backUpFirst.value && !(await makeBackup())) return false;
    const erased = await eraseAllData();
    if (erased) {
      confirm("All projects and tasks were erased");
      navigate({ name: "projects" });
    }
    return erased;
  };
  return (
    <section class="panel panel-danger" aria-labelledby="erase-heading">
      <h2 id="erase-heading" class="panel-title">
        Erase all data
      </h2>
      <p class="panel-note">
        Removes every project with everything kept in it, and every task. Statuses, task groups and reminders without a
        project stay, and so do the settings and your backups.
      </p>
      <button type="button" class="button-danger" onClick={() => (asking.value = true)}>
        Erase all data…
      </button>
      {asking.value && (
        <ConfirmDialog
          title="Erase all projects and tasks?"
          keepLabel="Cancel"
          confirmLabel="Erase all data"
          ready={typed.value === eraseWord}
          onConfirm={erase}
          onClose={close}
        >
          <p>This cannot be undone, except by restoring a backup.</p>
          <label class="check-row">
            <input
              type="checkbox"
              checked={backUpFirst.value}
              onChange={(event) => (backUpFirst.value = event.currentTarget.checked)}
            />
            Create a backup first
          </label>
          <label class="field">
            <span class="field-label">
              Type <strong class="typed-word">{eraseWord}</strong> to confirm
            </span>
            <input
              class="text-input"
              type="text"
              autocomplete="off"
              value={typed.value}
              onInput={(event) => (typed.value = event.currentTarget.value)}
            />
          </label>
        </ConfirmDialog>
      )}
    </section>
  );
}
