// A task's checklist: add, rename, tick, reorder and delete items. Each change shows at once and
// goes through the task's write queue; a refusal lists the tasks again, so the screen shows what
// the backend holds. Deleting an item offers Undo, which adds it again at its place.
import {
  addChecklistItem,
  deleteChecklistItem,
  moveChecklistItem,
  renameChecklistItem,
  setChecklistItemDone,
  type ChecklistItemDto,
  type TaskDto,
} from "../../backend/commands";
import { refreshTasks, replaceTask, taskNamed, writeTask } from "./tasks";
import { trimWhiteSpace } from "../time_and_order";
import { offerUndo } from "../undo";

function items(id: string): ChecklistItemDto[] {
  return taskNamed(id)?.checklist ?? [];
}

function setItems(id: string, list: ChecklistItemDto[]): void {
  replaceTask(id, (task) => {
    if (list.length > 0) return { ...task, checklist: list };
    const { checklist: _, ...rest } = task;
    return rest as TaskDto;
  });
}

// Moves `item` to `toIndex`, counted in the list without it and clamped, as the backend does.
export function movedItems(list: readonly ChecklistItemDto[], itemId: string, toIndex: number): ChecklistItemDto[] {
  const item = list.find((entry) => entry.id === itemId);
  if (!item) return [...list];
  const others = list.filter((entry) => entry.id !== itemId);
  const at = Math.max(0, Math.min(toIndex, others.length));
  return [...others.slice(0, at), item, ...others.slice(at)];
}

async function run(id: string, action: string, work: () => Promise<unknown>): Promise<boolean> {
  const outcome = await writeTask(id, action, work);
  if (!outcome.ok) refreshTasks();
  return outcome.ok;
}

export async function addItem(id: string, text: string, toIndex?: number): Promise<ChecklistItemDto | undefined> {
  const outcome = await writeTask(id, "Couldn't add the checklist item", async () => {
    const item = await addChecklistItem({ taskId: id, text });
    if (toIndex !== undefined && toIndex < items(id).length) {
      await moveChecklistItem({ taskId: id, itemId: item.id, toIndex });
    }
    return item;
  });
  if (!outcome.ok) {
    refreshTasks();
    return undefined;
  }
  const list = [...items(id).filter((entry) => entry.id !== outcome.value.id), outcome.value];
  setItems(id, toIndex === undefined ? list : movedItems(list, outcome.value.id, toIndex));
  return outcome.value;
}

export function renameItem(id: string, itemId: string, text: string): Promise<boolean> {
  setItems(
    id,
    items(id).map((item) => (item.id === itemId ? { ...item, text: trimWhiteSpace(text) } : item)),
  );
  return run(id, "Couldn't rename the checklist item", () => renameChecklistItem({ taskId: id, itemId, text }));
}

export function tickItem(id: string, itemId: string, done: boolean): Promise<boolean> {
  setItems(
    id,
    items(id).map((item) => (item.id === itemId ? { ...item, done } : item)),
  );
  return run(id, "Couldn't tick the checklist item", () => setChecklistItemDone({ taskId: id, itemId, done }));
}

export function moveItem(id: string, itemId: string, toIndex: number): Promise<boolean> {
  setItems(id, movedItems(items(id), itemId, toIndex));
  return run(id, "Couldn't move the checklist item", () => moveChecklistItem({ taskId: id, itemId, toIndex }));
}

export async function deleteItem(id: string, itemId: string): Promise<boolean> {
  const list = items(id);
  const index = list.findIndex((item) => item.id === itemId);
  const item = list[index];
  if (!item) return false;
  setItems(
    id,
    list.filter((entry) => entry.id !== itemId),
  );
  if (!(await run(id, "Couldn't delete the checklist item", () => deleteChecklistItem({ taskId: id, itemId })))) {
    return false;
  }
  offerUndo(`Deleted the checklist item “${item.text}”`, async () => {
    const again = await addItem(id, item.text, index);
    if (again && item.done) await tickItem(id, again.id, true);
    return again !== undefined;
  });
  return true;
}
