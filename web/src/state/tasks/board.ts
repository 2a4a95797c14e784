// The board of one project, computed from the tasks the page holds: its columns (To do, Doing, each
// custom status, Done), its rows (one per group when asked for), the filters, and the cards of
// each cell in the global task order. Pure: the view renders what this gives, and a move asks it
// for the visible neighbours of the place where a card is dropped.
import type { StatusDto, TaskDto, TaskGroupDto } from "../../backend/commands";

export type BuiltinStatus = "todo" | "doing" | "done";

export type ColumnKey = BuiltinStatus | `status:${string}`;

export interface Column {
  key: ColumnKey;
  label: string;
  statusId?: string;
}

export interface Row {
  key: string; // the group's id, "" for the tasks in no group, "all" when rows are off
  label: string;
  groupId?: string;
}

export const priorities = ["urgent", "high", "normal", "low", "none"] as const;
export type Priority = (typeof priorities)[number];

export const priorityLabels: Record<Priority, string> = {
  urgent: "Urgent",
  high: "High",
  normal: "Normal",
  low: "Low",
  none: "No priority",
};

export interface BoardFilter {
  groupId: string; // "all", "none", or a group's id
  priority: string; // "all" or a priority word
  deadlineId: string; // "all", "none", or a deadline's id
  text: string;
}

export const noFilter: BoardFilter = { groupId: "all", priority: "all", deadlineId: "all", text: "" };

export function columnsFor(statuses: readonly StatusDto[]): Column[] {
  return [
    { key: "todo", label: "To do" },
    { key: "doing", label: "Doing" },
    ...statuses.map((status): Column => ({ key: `status:${status.id}`, label: status.name, statusId: status.id })),
    { key: "done", label: "Done" },
  ];
}

// A task's column: its custom status when it names one that exists, else Done when it has a done
// time, Doing when it has a start time, else To do.
export function columnOf(task: TaskDto, statusIds: ReadonlySet<string>): ColumnKey {
  if (task.statusId && statusIds.has(task.statusId)) return `status:${task.statusId}`;
  if (task.doneAt !== undefined) return "done";
  if (task.startedAt !== undefined) return "doing";
  return "todo";
}

export function isFiltered(filter: BoardFilter): boolean {
  return (
    filter.groupId !== "all" || filter.priority !== "all" || filter.deadlineId !== "all" || filter.text.trim() !== ""
  );
}

export function matches(task: TaskDto, filter: BoardFilter): boolean {
  if (filter.groupId !== "all" && (task.groupId ?? "none") !== filter.groupId) return false;
  if (filter.priority !== "all" && task.priority !== filter.priority) return false;
  if (filter.deadlineId !== "all" && (task.deadlineId || "none") !== filter.deadlineId) return false;
  const text = filter.text.trim().toLocaleLowerCase();
  return text === "" || task.title.toLocaleLowerCase().includes(text);
}

export interface Board {
  columns: Column[];
  rows: Row[];
  cells: TaskDto[][][]; // [row][column] → the cards, in the global order
  total: number; // the project's tasks, before filtering
}

// The board of `projectId` over `tasks`, which are listed in the global order.
export function buildBoard(
  tasks: readonly TaskDto[],
  projectId: string,
  statuses: readonly StatusDto[],
  groups: readonly TaskGroupDto[],
  filter: BoardFilter,
  rowsByGroup: boolean,
): Board {
  const columns = columnsFor(statuses);
  const columnIndex = new Map(columns.map((column, index) => [column.key, index]));
  const statusIds = new Set(statuses.map((status) => status.id));
  const projectGroups = groups.filter((group) => group.projectId === projectId);
  const rows: Row[] = rowsByGroup
    ? [
        ...projectGroups.map((group): Row => ({ key: group.id, label: group.name, groupId: group.id })),
        { key: "", label: "No group" },
      ]
    : [{ key: "all", label: "All tasks" }];
  const rowIndex = new Map(rows.map((row, index) => [row.key, index]));
  const cells = rows.map(() => columns.map((): TaskDto[] => []));
  let total = 0;
  for (const task of tasks) {
    if (task.projectId !== projectId) continue;
    total++;
    if (!matches(task, filter)) continue;
    const row = rowsByGroup ? (rowIndex.get(task.groupId ?? "") ?? rowIndex.get("")!) : 0;
    cells[row]![columnIndex.get(columnOf(task, statusIds))!]!.push(task);
  }
  return { columns, rows, cells, total };
}

// The visible neighbours of the place `index` in `cell`, once `movingId` is taken out of it: the
// card that will be right above the moved one and the card right below ("" where there is none).
export function visibleNeighbours(cell: readonly TaskDto[], movingId: string, index: number) {
  const others = cell.filter((task) => task.id !== movingId);
  const at = Math.max(0, Math.min(index, others.length));
  return { afterId: others[at - 1]?.id ?? "", beforeId: others[at]?.id ?? "" };
}

export interface Place {
  row: number;
  column: number;
  index: number;
}

// Where the card `id` stands on the board, or null when it is not shown.
export function placeOf(board: Board, id: string): Place | null {
  for (let row = 0; row < board.cells.length; row++) {
    const columns = board.cells[row]!;
    for (let column = 0; column < columns.length; column++) {
      const index = columns[column]!.findIndex((task) => task.id === id);
      if (index >= 0) return { row, column, index };
    }
  }
  return null;
}

// How many of the checklist's items are done, or null for a task without a checklist.
export function checklistProgress(task: TaskDto): { done: number; total: number } | null {
  const items = task.checklist ?? [];
  if (items.length === 0) return null;
  return { done: items.filter((item) => item.done).length, total: items.length };
}

// The tasks that still block `task`: its blockers that exist and are not done.
export function openBlockers(task: TaskDto, byId: ReadonlyMap<string, TaskDto>): TaskDto[] {
  const blockers: TaskDto[] = [];
  for (const id of new Set(task.dependsOn ?? [])) {
    const blocker = byId.get(id);
    if (blocker && blocker.doneAt === undefined) blockers.push(blocker);
  }
  return blockers;
}

// `next` with each cell that holds the same tasks as the same place of `previous` given as that
// cell's own array, so that what is drawn from an unchanged cell is known unchanged at a glance:
// while the list arrives most cells stay as they were from one part to the next.
export function keepUnchangedCells(previous: Board | null, next: Board): Board {
  if (!previous || previous.rows.length !== next.rows.length || previous.columns.length !== next.columns.length) {
    return next;
  }
  const cells = next.cells.map((row, rowIndex) =>
    row.map((cell, columnIndex) => {
      const before = previous.cells[rowIndex]![columnIndex]!;
      if (before.length !== cell.length || previous.rows[rowIndex]!.key !== next.rows[rowIndex]!.key) return cell;
      if (previous.columns[columnIndex]!.key !== next.columns[columnIndex]!.key) return cell;
      for (let index = 0; index < cell.length; index++) if (before[index] !== cell[index]) return cell;
      return before;
    }),
  );
  return { ...next, cells };
}
