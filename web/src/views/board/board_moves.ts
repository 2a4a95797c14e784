// What the board asks of the tasks when a card moves, is deleted or added, and what its summary
// line says, worked out from the board as drawn.
import type { TaskDto } from "../../backend/commands";
import {
  isFiltered,
  placeOf,
  visibleNeighbours,
  type Board,
  type BoardFilter,
  type ColumnKey,
  type Place,
} from "../../state/tasks/board";

export interface MoveRequest {
  fromColumn: ColumnKey;
  toColumn: ColumnKey;
  toLabel: string;
  afterId: string; // the visible card it lands after, "" at the top
  beforeId: string; // the visible card it lands before, "" at the end
  groupId: string | undefined; // the row's group when rows are shown and the row changes
}

// The move of card `id` from `from` to `to`, or null when it would land where it stands.
export function moveRequest(
  board: Board,
  id: string,
  from: Place,
  to: Place,
  rowsByGroup: boolean,
): MoveRequest | null {
  const cell = board.cells[to.row]![to.column]!;
  const { afterId, beforeId } = visibleNeighbours(cell, id, to.index);
  if (from.row === to.row && from.column === to.column) {
    const now = visibleNeighbours(cell, id, from.index);
    if (now.afterId === afterId && now.beforeId === beforeId) return null;
  }
  const fromColumn = board.columns[from.column]!;
  const toColumn = board.columns[to.column]!;
  const groupId = rowsByGroup && from.row !== to.row ? (board.rows[to.row]!.groupId ?? "") : undefined;
  return { fromColumn: fromColumn.key, toColumn: toColumn.key, toLabel: toColumn.label, afterId, beforeId, groupId };
}

// The card that takes the focus once `id` is deleted: the one below it, else the one above, else
// none.
export function focusAfterDelete(board: Board, id: string): string | null {
  const place = placeOf(board, id);
  if (!place) return null;
  const cell = board.cells[place.row]![place.column]!;
  return (cell[place.index + 1] ?? cell[place.index - 1])?.id ?? null;
}

// The visible card a task added at the top of a cell goes before, "" in an empty cell.
export function topOfCell(board: Board, row: number, column: number, createdId: string): string {
  return visibleNeighbours(board.cells[row]?.[column] ?? [], createdId, 0).beforeId;
}

// Where a task typed into a cell's field goes: right below the task typed before it in the same
// field while that one is still shown in the cell, so a list typed one after another reads in the
// order typed; the first at the top of the cell.
export function typedPlace(
  board: Board,
  row: number,
  column: number,
  createdId: string,
  typedBefore: string | null,
): { afterId: string; beforeId: string } {
  const cell = board.cells[row]?.[column] ?? [];
  const others = cell.filter((task) => task.id !== createdId);
  const previous = typedBefore === null ? -1 : others.findIndex((task) => task.id === typedBefore);
  return visibleNeighbours(cell, createdId, previous + 1);
}

export function shownCount(board: Board): number {
  return board.cells.reduce((sum, row) => sum + row.reduce((inner, cell) => inner + cell.length, 0), 0);
}

// While the list still arrives, the counts are of the tasks so far and say so.
export function summaryText(board: Board, filter: BoardFilter, complete = true): string {
  if (!complete) {
    const shown = isFiltered(filter) ? `${shownCount(board)} of ${board.total}` : `${board.total}`;
    return `${shown} ${board.total === 1 ? "task" : "tasks"} so far, still loading…`;
  }
  if (isFiltered(filter)) return `${shownCount(board)} of ${board.total} tasks shown`;
  return board.total === 1 ? "1 task" : `${board.total} tasks`;
}

// The card that takes the Tab key: the active one while it is shown, else the first shown.
export function rovingCard(board: Board, activeId: string | null): string | null {
  if (activeId !== null && placeOf(board, activeId)) return activeId;
  return board.cells.flatMap((row) => row.flatMap((cell: TaskDto[]) => cell.slice(0, 1)))[0]?.id ?? null;
}
