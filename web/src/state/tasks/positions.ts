// Where a moved task lands in the one global order the backend keeps (see compareTasks). The
// arithmetic is the backend's own, number for number, so a card dropped on the board shows at once
// where the backend will put it: the order is by position, then creation time, then id; a moved
// task goes halfway between its neighbours, or 1024 past the end; and when two neighbours are too
// close for a halfway point, every task is first spread 1024 apart past the last one. The cases are
// checked against the backend's in libs/service/tests/data/shared_rules.json.
import type { Positioned } from "../time_and_order";

export const positionStep = 1024;
const smallestGap = 0.000001;

export type Placement =
  | { kind: "position"; position: number }
  | { kind: "no-room" } // the neighbours are too close for a distinct halfway point
  | { kind: "missing" }; // the moved task or a named neighbour is not in the list

function midpoint(low: number, high: number): Placement {
  const middle = (high - low) * 0.5 + low;
  if (high - low < smallestGap || middle <= low || middle >= high) return { kind: "no-room" };
  return { kind: "position", position: middle };
}

// Where the task `movingId` lands between `afterId` (the task right before it) and `beforeId`
// (right after it) in `tasks`, listed in the backend's order. At least one neighbour is named.
export function positionBetween(
  tasks: readonly Positioned[],
  movingId: string,
  afterId: string,
  beforeId: string,
): Placement {
  const others = tasks.filter((task) => task.id !== movingId);
  if (others.length === tasks.length) return { kind: "missing" };
  const indexOf = (id: string) => others.findIndex((task) => task.id === id);
  if (afterId !== "") {
    const after = indexOf(afterId);
    if (after < 0) return { kind: "missing" };
    let next = after + 1;
    if (beforeId !== "") {
      const before = indexOf(beforeId);
      if (before < 0) return { kind: "missing" };
      next = Math.max(next, before);
    }
    const low = others[after]!;
    const high = others[next];
    return high ? midpoint(low.position, high.position) : { kind: "position", position: low.position + positionStep };
  }
  if (others.length === 0) return { kind: "missing" };
  const before = indexOf(beforeId);
  if (before < 0) return { kind: "missing" };
  if (before === 0) return { kind: "position", position: others[0]!.position - positionStep };
  return midpoint(others[before - 1]!.position, others[before]!.position);
}

// The positions of tasks listed in order once they are spread out: the one at index k gets the last
// one's position plus (k + 1) steps.
export function spreadPositions(positions: readonly number[]): number[] {
  const base = positions[positions.length - 1] ?? 0;
  return positions.map((_, index) => base + (index + 1) * positionStep);
}

export type MovePlan =
  | { kind: "unchanged" } // the backend accepts the move and writes nothing
  | { kind: "moved"; positions: Map<string, number>; renumbered: boolean }
  | { kind: "missing" }
  | { kind: "no-room" }; // no room even after spreading the tasks out

// The positions that `move_task(id, afterId, beforeId)` gives, over every task in the backend's
// order: the moved task's alone, or every task's when the move spreads them out first.
export function planMove(tasks: readonly Positioned[], id: string, afterId: string, beforeId: string): MovePlan {
  if ((afterId === "" && beforeId === "") || afterId === id || beforeId === id) return { kind: "unchanged" };
  const first = positionBetween(tasks, id, afterId, beforeId);
  if (first.kind === "position")
    return { kind: "moved", positions: new Map([[id, first.position]]), renumbered: false };
  if (first.kind === "missing") return first;
  const spreadTo = spreadPositions(tasks.map((task) => task.position));
  const spread = tasks.map((task, index) => ({ ...task, position: spreadTo[index]! }));
  const second = positionBetween(spread, id, afterId, beforeId);
  if (second.kind !== "position") return { kind: "no-room" };
  const positions = new Map(spread.map((task) => [task.id, task.position]));
  positions.set(id, second.position);
  return { kind: "moved", positions, renumbered: true };
}

// The neighbours that put `id` back where it stands now in `tasks` (listed in order): the task
// right before it and the task right after it.
export function neighboursOf(tasks: readonly Positioned[], id: string): { afterId: string; beforeId: string } {
  const index = tasks.findIndex((task) => task.id === id);
  if (index < 0) return { afterId: "", beforeId: "" };
  return { afterId: tasks[index - 1]?.id ?? "", beforeId: tasks[index + 1]?.id ?? "" };
}
