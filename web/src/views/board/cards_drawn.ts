// A board is drawn in steps, one a frame, so that no frame's work grows with the board or with the
// part of its list that has just arrived: while the list arrives, first the board without cards,
// then a few cards of each column that can be in view, then a few more of each in every step
// after, as many as the last step's cost says fit in about one frame's worth of work, for as long
// as some cell has cards in view not drawn yet. The columns that cannot be in view at first are
// filled after those, one a step; their cells hold spacers until then, so that counts and places
// are those of the whole board at once. Once the list is in and every card is drawn, later changes
// draw at once (Infinity).
import type { Board } from "../../state/tasks/board";

export const cardsDrawnFirst = 4;

// How many cards of each cell the board's first frame draws: none while the list arrives (the
// board's frame alone, its cards a frame later), else the first step's.
export function firstCards(listComplete: boolean): number {
  return listComplete ? cardsDrawnFirst : 0;
}

// The work a step may take, rendering and laying out its cards (ms), and the most cards of each
// cell one step adds, however cheap cards seem.
export const stepBudget = 16;
export const mostCardsPerStep = 40;

// The narrowest a column gets and the space between two (`--board-column-min` with a task's
// details open, and `.board-grid`'s gap, in board.css): counting with these never leaves a column
// in view undrawn.
const narrowestColumn = 184;
const columnGap = 12;

export function longestCell(board: Board): number {
  return Math.max(0, ...board.cells.flatMap((row) => row.map((cell) => cell.length)));
}

// How many more cards of each cell the next step draws, after a step that drew `added` more of
// each and took `took` ms (its cards' rendering and the frame's layout): scaled to the budget,
// from one to `mostCardsPerStep`. A step that drew no card tells nothing of their cost.
export function nextStep(added: number, took: number, drewCards: boolean): number {
  if (!drewCards || took <= 0) return added;
  return Math.max(1, Math.min(mostCardsPerStep, Math.floor((added * stepBudget) / took)));
}

// How many cards of each cell are drawn after the next step, from `drawn` with `step` more, in a
// board whose longest cell holds `longest`: never further than the longest cell, so that a part of
// the list arriving later is drawn in steps as well.
export function nextDrawn(drawn: number, step: number, longest: number): number {
  return Math.min(drawn + step, longest);
}

// How many columns, from the first, can be seen at once in a board `width` pixels wide.
export function columnsInView(width: number): number {
  return Math.max(1, Math.ceil((width + columnGap) / (narrowestColumn + columnGap)));
}

// Cells told apart by one question, asked by the cells each time they are drawn, and whoever
// listens hearing when a cell starts answering yes: those with cards in view not drawn yet (the
// board takes another step while there are any), and those that more of the list arriving would
// add cards in view to (the board is drawn from the next part arrived while there are any).
export class CellsWaiting {
  private readonly cells = new Set<string>();
  started: () => void = () => {};

  set(cell: string, waiting: boolean): void {
    if (waiting === this.cells.has(cell)) return;
    if (waiting) {
      this.cells.add(cell);
      this.started();
    } else {
      this.cells.delete(cell);
    }
  }

  get any(): boolean {
    return this.cells.size > 0;
  }
}
