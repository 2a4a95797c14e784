// The changes the page makes to one task, each as data: the command that carries it to the backend,
// and what the backend will then store, predicted by the backend's own rules so the screen shows
// the change at once. Times are sent with the local offset and whole seconds. Undoing a change is
// sending the edits that give back what the task held before (`restoreEdits`).
import {
  addTaskDependency,
  moveTask,
  removeTaskDependency,
  setTaskAttributes,
  setTaskBuiltinStatus,
  setTaskDeadline,
  setTaskDoneAt,
  setTaskGroup,
  setTaskPriority,
  setTaskStartedAt,
  setTaskStatus,
  updateTaskTitle,
  type TaskDto,
} from "../../backend/commands";
import { dayOf, trimWhiteSpace } from "../time_and_order";
import type { BuiltinStatus, ColumnKey } from "./board";

export type TaskEdit =
  | { kind: "builtin"; status: BuiltinStatus }
  | { kind: "status"; statusId: string } // "" clears it
  | { kind: "started"; at: string } // "" for none
  | { kind: "done"; at: string } // "" for none
  | { kind: "title"; title: string }
  | { kind: "priority"; priority: string }
  | { kind: "group"; groupId: string }
  | { kind: "deadline"; deadlineId: string }
  | { kind: "attributes"; attributes: Record<string, unknown> }
  | { kind: "add-blocker"; blockerId: string }
  | { kind: "remove-blocker"; blockerId: string }
  | { kind: "move"; afterId: string; beforeId: string }; // positions: see task_positions.ts

function without<K extends keyof TaskDto>(task: TaskDto, ...keys: K[]): TaskDto {
  const copy = { ...task };
  for (const key of keys) delete copy[key];
  return copy;
}

// Whether the calendar day of `a`, read in its own offset, comes after that of `b`.
function dayAfter(a: string, b: string): boolean {
  return (dayOf(a) ?? "") > (dayOf(b) ?? "");
}

// What the task holds once the backend has taken `edit` (moves change positions only, and are
// worked out over the whole list elsewhere). `now` is the time the backend will read its clock at.
export function predict(task: TaskDto, edit: TaskEdit, now: string): TaskDto {
  switch (edit.kind) {
    case "builtin": {
      const base = without(task, "statusId");
      if (edit.status === "todo") return without(base, "startedAt", "doneAt");
      if (edit.status === "doing") return { ...without(base, "doneAt"), startedAt: base.startedAt ?? now };
      const startedAt = base.startedAt ?? now;
      const doneAt = base.doneAt ?? now;
      return { ...base, startedAt: dayAfter(startedAt, doneAt) ? doneAt : startedAt, doneAt };
    }
    case "status":
      return edit.statusId === "" ? without(task, "statusId") : { ...task, statusId: edit.statusId };
    case "started":
      return edit.at === "" ? without(task, "startedAt", "doneAt") : { ...task, startedAt: edit.at };
    case "done":
      if (edit.at === "") return without(task, "doneAt");
      return { ...task, startedAt: task.startedAt ?? edit.at, doneAt: edit.at };
    case "title":
      return { ...task, title: trimWhiteSpace(edit.title) };
    case "priority":
      return { ...task, priority: edit.priority };
    case "group":
      return edit.groupId === "" ? without(task, "groupId") : { ...task, groupId: edit.groupId };
    case "deadline":
      return edit.deadlineId === "" ? without(task, "deadlineId") : { ...task, deadlineId: edit.deadlineId };
    case "attributes": {
      const attributes = edit.attributes;
      return Object.keys(attributes).length === 0 ? without(task, "attributes") : { ...task, attributes };
    }
    case "add-blocker": {
      const dependsOn = task.dependsOn ?? [];
      return dependsOn.includes(edit.blockerId) ? task : { ...task, dependsOn: [...dependsOn, edit.blockerId] };
    }
    case "remove-blocker": {
      const dependsOn = (task.dependsOn ?? []).filter((id) => id !== edit.blockerId);
      return dependsOn.length === 0 ? without(task, "dependsOn") : { ...task, dependsOn };
    }
    case "move":
      return task;
  }
}

// Sends `edit` of the task `id` to the backend.
export function send(id: string, edit: TaskEdit): Promise<unknown> {
  switch (edit.kind) {
    case "builtin":
      return setTaskBuiltinStatus({ id, status: edit.status });
    case "status":
      return setTaskStatus({ id, statusId: edit.statusId });
    case "started":
      return setTaskStartedAt({ id, dateIso: edit.at });
    case "done":
      return setTaskDoneAt({ id, dateIso: edit.at });
    case "title":
      return updateTaskTitle({ id, title: edit.title });
    case "priority":
      return setTaskPriority({ id, priority: edit.priority });
    case "group":
      return setTaskGroup({ id, groupId: edit.groupId });
    case "deadline":
      return setTaskDeadline({ id, deadlineId: edit.deadlineId });
    case "attributes":
      return setTaskAttributes({ id, attributes: edit.attributes });
    case "add-blocker":
      return addTaskDependency({ id, blockerId: edit.blockerId });
    case "remove-blocker":
      return removeTaskDependency({ id, blockerId: edit.blockerId });
    case "move":
      return moveTask({ id, afterId: edit.afterId, beforeId: edit.beforeId });
  }
}

// The edit that puts a task into `column`: a built-in status word, or a custom status's id.
export function columnEdit(column: ColumnKey): TaskEdit {
  return column.startsWith("status:")
    ? { kind: "status", statusId: column.slice("status:".length) }
    : { kind: "builtin", status: column as BuiltinStatus };
}

// The edits that give the task back the progress `before` held (its start, its end and its custom
// status), whatever it holds now: to do first, which clears all three, then each one set again.
export function restoreProgressEdits(before: TaskDto): TaskEdit[] {
  const edits: TaskEdit[] = [{ kind: "builtin", status: "todo" }];
  if (before.startedAt !== undefined) edits.push({ kind: "started", at: before.startedAt });
  if (before.doneAt !== undefined) edits.push({ kind: "done", at: before.doneAt });
  if (before.statusId) edits.push({ kind: "status", statusId: before.statusId });
  return edits;
}
