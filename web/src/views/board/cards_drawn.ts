// A large board is drawn a screenful first: this many cards of each cell at once, then this many
// more of each in every frame after, until every card is in (Infinity from then on, so that later
// changes draw at once). A board wider than its place is drawn likewise: its first frame fills
// only the columns that can be in view, and each frame after fills a few more; the cells of the
// others hold spacers until then, so that counts and places are those of the whole board at once.
import type { Board } from "../../state/tasks/board";

export const cardsDrawnFirst = 30;
export const cardsDrawnPerFrame = 100;
export const columnsDrawnPerFrame = 2;

// The narrowest a column gets and the space between two (`--board-column-min` with a task's
// details open, and `.board-grid`'s gap, in board.css): counting with these never leaves a column
// in view undrawn.
const narrowestColumn = 184;
const columnGap = 12;

export function longestCell(board: Board): number {
  return Math.max(0, ...board.cells.flatMap((row) => row.map((cell) => cell.length)));
}

// How many cards of each cell the next frame draws, after `drawn` in a board whose longest cell
// holds `longest`.
export function nextDrawn(drawn: number, longest: number): number {
  return drawn >= longest ? Infinity : drawn + cardsDrawnPerFrame;
}

// How many columns, from the first, can be seen at once in a board `width` pixels wide.
export function columnsInView(width: number): number {
  return Math.max(1, Math.ceil((width + columnGap) / (narrowestColumn + columnGap)));
}

// How many columns the next frame fills, after `drawn` of `count`.
export function nextColumns(drawn: number, count: number): number {
  return drawn >= count ? Infinity : drawn + columnsDrawnPerFrame;
}
