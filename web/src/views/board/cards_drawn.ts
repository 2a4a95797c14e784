// A large board is drawn a screenful first: this many cards of each cell at once, then this many
// more of each in every frame after, until every card is in (Infinity from then on, so that later
// changes draw at once).
import type { Board } from "../../state/tasks/board";

export const cardsDrawnFirst = 30;
export const cardsDrawnPerFrame = 100;

export function longestCell(board: Board): number {
  return Math.max(0, ...board.cells.flatMap((row) => row.map((cell) => cell.length)));
}

// How many cards of each cell the next frame draws, after `drawn` in a board whose longest cell
// holds `longest`.
export function nextDrawn(drawn: number, longest: number): number {
  return drawn >= longest ? Infinity : drawn + cardsDrawnPerFrame;
}
