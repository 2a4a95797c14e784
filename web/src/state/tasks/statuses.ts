// The custom task statuses, shared by every project, in the backend's order (by name, then id).
// Deleting one takes it off every task, which then shows in its built-in column again.
import { signal } from "@preact/signals";
import { createStatus, deleteStatus, listStatuses, renameStatus, type StatusDto } from "../../backend/commands";
import { byNameThenId, trimWhiteSpace } from "../time_and_order";
import { changeTask, clearReference } from "./tasks";
import { offerUndo } from "../undo";
import { write } from "../writes";
import { writeKey } from "../write_keys";
import { quietFirstLoader } from "./quiet_list";

export const statuses = signal<StatusDto[] | null>(null);

// Lists the statuses once; later calls wait for the same listing (see quiet_list.ts for `quietly`).
export const loadStatuses = quietFirstLoader(statuses, () => listStatuses(), "Couldn't list the statuses");

function put(status: StatusDto): void {
  statuses.value = [...(statuses.value ?? []).filter((entry) => entry.id !== status.id), status].sort(byNameThenId);
}

export async function addStatus(name: string, offer = true): Promise<StatusDto | undefined> {
  const outcome = await write(writeKey({ kind: "statuses" }), "Couldn't add the status", () => createStatus({ name }));
  if (!outcome.ok) return undefined;
  const created = outcome.value;
  put(created);
  if (offer) offerUndo(`Status “${created.name}” added`, () => removeStatus(created.id, false));
  return created;
}

export async function renameStatusTo(id: string, name: string, offer = true): Promise<boolean> {
  const before = statuses.value?.find((status) => status.id === id);
  const outcome = await write(writeKey({ kind: "statuses" }), "Couldn't rename the status", () =>
    renameStatus({ id, name }),
  );
  if (!outcome.ok) return false;
  if (before) put({ ...before, name: trimWhiteSpace(name) });
  if (offer && before && before.name !== trimWhiteSpace(name)) {
    offerUndo(`Status renamed to “${trimWhiteSpace(name)}”`, () => renameStatusTo(id, before.name, false));
  }
  return true;
}

// Deletes a status; its tasks show in their built-in columns. Undo makes the status again (with a
// new id, the only kind the backend gives) and puts those tasks back in it.
export async function removeStatus(id: string, offer = true): Promise<boolean> {
  const before = statuses.value?.find((status) => status.id === id);
  const outcome = await write(
    [writeKey({ kind: "statuses" }), writeKey({ kind: "tasks" })],
    "Couldn't delete the status",
    () => deleteStatus({ id }),
  );
  if (!outcome.ok) return false;
  statuses.value = (statuses.value ?? []).filter((status) => status.id !== id);
  const cleared = clearReference("statusId", id);
  if (offer && before) {
    offerUndo(`Status “${before.name}” deleted`, async () => {
      const again = await addStatus(before.name, false);
      if (!again) return false;
      const back = await Promise.all(
        cleared.map((task) =>
          changeTask(task.id, "Couldn't put the task back in its status", [{ kind: "status", statusId: again.id }]),
        ),
      );
      return back.every(Boolean);
    });
  }
  return true;
}
