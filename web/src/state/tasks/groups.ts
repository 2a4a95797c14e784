// The task groups of every project, in the backend's order (by name, then id). A group belongs to
// one project; deleting it takes it off that project's tasks.
import { signal } from "@preact/signals";
import {
  createTaskGroup,
  deleteTaskGroup,
  listAllTaskGroups,
  renameTaskGroup,
  type TaskGroupDto,
} from "../../backend/commands";
import { onProjectRemoved } from "../projects";
import { changeTask, clearReference } from "./tasks";
import { byNameThenId, trimWhiteSpace } from "../time_and_order";
import { offerUndo } from "../undo";
import { write } from "../writes";
import { writeKey } from "../write_keys";
import { quietFirstLoader } from "./quiet_list";

export const taskGroups = signal<TaskGroupDto[] | null>(null);

// A deleted project's groups go with it; its tasks, now in no project, keep none.
onProjectRemoved((projectId) => {
  if (taskGroups.value?.some((group) => group.projectId === projectId)) {
    taskGroups.value = taskGroups.value.filter((group) => group.projectId !== projectId);
  }
});

// Lists the groups once; later calls wait for the same listing (see quiet_list.ts for `quietly`).
export const loadTaskGroups = quietFirstLoader(taskGroups, () => listAllTaskGroups(), "Couldn't list the task groups");

export function groupsOf(projectId: string): TaskGroupDto[] {
  return (taskGroups.value ?? []).filter((group) => group.projectId === projectId);
}

function put(group: TaskGroupDto): void {
  taskGroups.value = [...(taskGroups.value ?? []).filter((entry) => entry.id !== group.id), group].sort(byNameThenId);
}

export async function addTaskGroup(projectId: string, name: string, offer = true): Promise<TaskGroupDto | undefined> {
  const outcome = await write(writeKey({ kind: "task-groups" }), "Couldn't add the group", () =>
    createTaskGroup({ projectId, name }),
  );
  if (!outcome.ok) return undefined;
  const created = outcome.value;
  put(created);
  if (offer) offerUndo(`Group “${created.name}” added`, () => removeTaskGroup(created.id, false));
  return created;
}

export async function renameTaskGroupTo(id: string, name: string, offer = true): Promise<boolean> {
  const before = taskGroups.value?.find((group) => group.id === id);
  const outcome = await write(writeKey({ kind: "task-groups" }), "Couldn't rename the group", () =>
    renameTaskGroup({ id, name }),
  );
  if (!outcome.ok) return false;
  if (before) put({ ...before, name: trimWhiteSpace(name) });
  if (offer && before && before.name !== trimWhiteSpace(name)) {
    offerUndo(`Group renamed to “${trimWhiteSpace(name)}”`, () => renameTaskGroupTo(id, before.name, false));
  }
  return true;
}

// Deletes a group; its tasks stay, in no group. Undo makes the group again (with a new id) and
// puts those tasks back in it.
export async function removeTaskGroup(id: string, offer = true): Promise<boolean> {
  const before = taskGroups.value?.find((group) => group.id === id);
  const outcome = await write(
    [writeKey({ kind: "task-groups" }), writeKey({ kind: "tasks" })],
    "Couldn't delete the group",
    () => deleteTaskGroup({ id }),
  );
  if (!outcome.ok) return false;
  taskGroups.value = (taskGroups.value ?? []).filter((group) => group.id !== id);
  const cleared = clearReference("groupId", id);
  if (offer && before) {
    offerUndo(`Group “${before.name}” deleted`, async () => {
      const again = await addTaskGroup(before.projectId, before.name, false);
      if (!again) return false;
      const back = await Promise.all(
        cleared.map((task) =>
          changeTask(task.id, "Couldn't put the task back in its group", [{ kind: "group", groupId: again.id }]),
        ),
      );
      return back.every(Boolean);
    });
  }
  return true;
}
