// A cell's cards are drawn in runs, each drawn again only when one of its own cards changes. A
// run starts at the cell's first card and at each card whose id marks a start (about one card in
// `runLength`, the same card wherever it stands), so a card that comes or goes changes the run it
// is in and no other: moving one card of a long column redraws a few dozen cards, not the column.
import type { TaskDto } from "../../backend/commands";

const runLength = 32;

export interface CardRun {
  key: string; // the id of the card that starts it, or "" for the run before the first such card
  cards: TaskDto[];
}

function startsRun(id: string): boolean {
  let hash = 2166136261;
  for (let index = 0; index < id.length; index++) hash = Math.imul(hash ^ id.charCodeAt(index), 16777619);
  return (hash >>> 0) % runLength === 0;
}

export function runsOf(cards: readonly TaskDto[]): CardRun[] {
  const runs: CardRun[] = [];
  for (const task of cards) {
    const starts = startsRun(task.id);
    if (runs.length === 0 || starts) runs.push({ key: starts ? task.id : "", cards: [] });
    runs[runs.length - 1]!.cards.push(task);
  }
  return runs;
}
