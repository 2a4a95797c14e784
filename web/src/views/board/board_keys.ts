// What a key pressed on a board card does, worked out from the board alone: arrows move the focus
// between cards (past a cell's end into the nearest card of the row above or below, when rows are
// shown), Alt+arrows move the card, Enter opens it, N adds a task to its cell, Delete asks to
// delete it. The view carries the answer out.
import type { Board, Place } from "../../state/tasks/board";

export interface KeyPress {
  key: string;
  altKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

export type CardKeyAction =
  | { kind: "move"; to: Place }
  | { kind: "focus"; id: string }
  | { kind: "open" }
  | { kind: "add"; row: number; column: number }
  | { kind: "delete" }
  | { kind: "stay" }; // the key is the board's, but there is nowhere to go

// The action of `press` on the card at `place`, or null when the key is not the board's.
export function cardKeyAction(press: KeyPress, board: Board, place: Place, rowsByGroup: boolean): CardKeyAction | null {
  const cell = board.cells[place.row]![place.column]!;
  const plain = !press.altKey && !press.ctrlKey && !press.metaKey;
  const { key } = press;
  if (press.altKey && !press.ctrlKey && (key === "ArrowLeft" || key === "ArrowRight")) {
    const column = place.column + (key === "ArrowLeft" ? -1 : 1);
    if (column < 0 || column >= board.columns.length) return { kind: "stay" };
    const target = board.cells[place.row]![column]!;
    return { kind: "move", to: { row: place.row, column, index: Math.min(place.index, target.length) } };
  }
  if (press.altKey && !press.ctrlKey && (key === "ArrowUp" || key === "ArrowDown")) {
    const index = place.index + (key === "ArrowUp" ? -1 : 1);
    if (index < 0 || index >= cell.length) return { kind: "stay" };
    return { kind: "move", to: { row: place.row, column: place.column, index } };
  }
  if (plain && (key === "ArrowUp" || key === "ArrowDown")) {
    const step = key === "ArrowUp" ? -1 : 1;
    const next = cell[place.index + step];
    const id = next ? next.id : rowsByGroup ? nearestInRow(board, place, step) : null;
    return id === null ? { kind: "stay" } : { kind: "focus", id };
  }
  if (plain && (key === "ArrowLeft" || key === "ArrowRight")) {
    const step = key === "ArrowLeft" ? -1 : 1;
    for (let column = place.column + step; column >= 0 && column < board.columns.length; column += step) {
      const target = board.cells[place.row]![column]!;
      if (target.length > 0) return { kind: "focus", id: target[Math.min(place.index, target.length - 1)]!.id };
    }
    return { kind: "stay" };
  }
  if (plain && key === "Enter") return { kind: "open" };
  if (plain && !press.shiftKey && key.toLowerCase() === "n")
    return { kind: "add", row: place.row, column: place.column };
  if (plain && key === "Delete") return { kind: "delete" };
  return null;
}

// Past the end of a cell with rows shown: the nearest card of the same column in the rows above
// (its last) or below (its first), or null when there is none.
export function nearestInRow(board: Board, place: Place, step: number): string | null {
  for (let row = place.row + step; row >= 0 && row < board.rows.length; row += step) {
    const target = board.cells[row]![place.column]!;
    if (target.length > 0) return (step < 0 ? target[target.length - 1] : target[0])!.id;
  }
  return null;
}
