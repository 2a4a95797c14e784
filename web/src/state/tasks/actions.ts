// What a person does to tasks on the board and in a task's details, each as one change with its
// confirmation and, where it can be reversed, its Undo (the inverse commands): moving a card to
// another column or place, adding a task at the top of a column, and editing one field.
import type { TaskDto } from "../../backend/commands";
import { confirm } from "../notices";
import { neighboursOf } from "./positions";
import { changeTask, createTaskIn, editable, moveTaskToProject, taskNamed } from "./tasks";
import type { ColumnKey } from "./board";
import { columnEdit, restoreProgressEdits, type TaskEdit } from "./edits";
import { offerUndo } from "../undo";

const quoted = (title: string) => `“${title}”`;

// Moves a card into `column` (when it is another one) between the visible cards `afterId` and
// `beforeId`: the status change first, then the place. `columnLabel` names the column for the
// confirmation. `groupId`, when given, files the task in that group ("" for none) as well, for a
// card dropped in another row.
export async function moveCard(
  id: string,
  from: ColumnKey,
  to: ColumnKey,
  columnLabel: string,
  afterId: string,
  beforeId: string,
  groupId?: string,
): Promise<boolean> {
  const before = taskNamed(id);
  if (!before) return false;
  const placeBefore = neighboursOf(editable() ?? [], id);
  const regroup = groupId !== undefined && groupId !== (before.groupId ?? "");
  const edits: TaskEdit[] = [];
  if (from !== to) edits.push(columnEdit(to));
  if (regroup) edits.push({ kind: "group", groupId: groupId ?? "" });
  if (afterId !== "" || beforeId !== "") edits.push({ kind: "move", afterId, beforeId });
  if (edits.length === 0) return true;
  if (!(await changeTask(id, "Couldn't move the task", edits))) return false;
  const undo: TaskEdit[] = from !== to ? restoreProgressEdits(before) : [];
  if (regroup) undo.push({ kind: "group", groupId: before.groupId ?? "" });
  if (placeBefore.afterId !== "" || placeBefore.beforeId !== "") undo.push({ kind: "move", ...placeBefore });
  offerUndo(from !== to ? `Moved ${quoted(before.title)} to ${columnLabel}` : `Moved ${quoted(before.title)}`, () =>
    changeTask(id, "Couldn't undo the move", undo),
  );
  return true;
}

// Adds a task to `projectId` in `column`, in the group `groupId` ("" for none). Its place is read
// once the backend has made the task (`placeOf` gives the visible cards it goes between, "" at
// either end), so tasks added in quick turns each see the ones added before them.
// Gives the new task once it is in its column.
export async function addCard(
  projectId: string,
  title: string,
  column: ColumnKey,
  columnLabel: string,
  placeOf: (createdId: string) => { afterId: string; beforeId: string },
  groupId = "",
): Promise<TaskDto | undefined> {
  const created = await createTaskIn(projectId, title, column === "doing");
  if (!created) return undefined;
  const { afterId, beforeId } = placeOf(created.id);
  const edits: TaskEdit[] = [];
  if (column !== "todo" && column !== "doing") edits.push(columnEdit(column));
  if (groupId !== "") edits.push({ kind: "group", groupId });
  if (afterId !== "" || beforeId !== "") edits.push({ kind: "move", afterId, beforeId });
  if (edits.length > 0) await changeTask(created.id, "Couldn't put the new task in its place", edits);
  confirm(`Added ${quoted(created.title)} to ${columnLabel}`);
  return created;
}

export interface FieldChange {
  edits: TaskEdit[]; // what is sent
  undo: TaskEdit[]; // what gives the task back
  action: string; // "Couldn't change the priority"
  done: string; // "Priority set to High"
}

// Changes fields of one task and offers to change them back.
export async function changeField(id: string, change: FieldChange): Promise<boolean> {
  if (!(await changeTask(id, change.action, change.edits))) return false;
  offerUndo(change.done, () => changeTask(id, `Couldn't undo: ${change.done}`, change.undo));
  return true;
}

// Files the task in another project. The backend drops a group or deadline of the old project;
// the dropped group is named in the confirmation. Undo files it back with its group and deadline.
export async function changeProject(id: string, projectId: string, projectLabel: string): Promise<boolean> {
  const before = taskNamed(id);
  if (!before) return false;
  const droppedGroup = await moveTaskToProject(id, projectId);
  if (droppedGroup === null) return false;
  const text =
    droppedGroup === ""
      ? `Moved ${quoted(before.title)} to ${projectLabel}`
      : `Moved ${quoted(before.title)} to ${projectLabel}; it left the group ${quoted(droppedGroup)}, which belongs to its former project`;
  offerUndo(text, async () => {
    if ((await moveTaskToProject(id, before.projectId)) === null) return false;
    const back: TaskEdit[] = [];
    if (before.groupId) back.push({ kind: "group", groupId: before.groupId });
    if (before.deadlineId) back.push({ kind: "deadline", deadlineId: before.deadlineId });
    return back.length === 0 || changeTask(id, "Couldn't put the task back in its group", back);
  });
  return true;
}
