// Where tasks stand in the one global order the backend keeps, and where a moved task lands. The
// arithmetic is the backend's own, number for number, so a card dropped on the board shows at once
// where the backend will put it: the order is by position, then creation time, then id; a moved
// task goes halfway between its neighbours, or 1024 past the end; and when two neighbours are too
// close for a halfway point, every task is first spread 1024 apart above the highest position.
export const positionStep = 1024;
const smallestGap = 0.000001;

export interface Positioned {
  id: string;
  position: number;
  createdAt: string;
}

export type Placement =
  | { kind: "position"; position: number }
  | { kind: "no-room" } // the neighbours are too close for a distinct halfway point
  | { kind: "missing" }; // the moved task or a named neighbour is not in the list

// Seconds since the epoch and the nanoseconds after them, read from a stored time's text
// ("2024-05-01T10:00:00.123456789+02:00"); a text that is no such time counts as the epoch.
export function instantOf(text: string): [number, number] {
  const match = /^(\d{4,})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)(?:\.(\d{1,9}))?(Z|[+-]\d\d:\d\d)$/.exec(text);
  if (!match) return [0, 0];
  const [, year, month, day, hour, minute, second, fraction, zone] = match;
  const days = daysFromCivil(Number(year), Number(month), Number(day));
  let seconds = days * 86_400 + Number(hour) * 3600 + Number(minute) * 60 + Number(second);
  if (zone && zone !== "Z") {
    const sign = zone.startsWith("-") ? -1 : 1;
    seconds -= sign * (Number(zone.slice(1, 3)) * 3600 + Number(zone.slice(4, 6)) * 60);
  }
  return [seconds, Number((fraction ?? "").padEnd(9, "0"))];
}

// Days from 1970-01-01 to a proleptic Gregorian date, for any year (Date.UTC shifts years 0-99).
function daysFromCivil(year: number, month: number, day: number): number {
  const shifted = month <= 2 ? year - 1 : year;
  const era = Math.floor(shifted / 400);
  const yearOfEra = shifted - era * 400;
  const dayOfYear = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146_097 + dayOfEra - 719_468;
}

// Compares two texts by code point, which is the order of their UTF-8 bytes.
export function compareCodePoints(a: string, b: string): number {
  if (a === b) return 0;
  const left = a[Symbol.iterator]();
  const right = b[Symbol.iterator]();
  for (;;) {
    const x = left.next();
    const y = right.next();
    if (x.done || y.done) return x.done ? (y.done ? 0 : -1) : 1;
    const difference = x.value.codePointAt(0)! - y.value.codePointAt(0)!;
    if (difference !== 0) return difference;
  }
}

// The backend's task order: position, then creation time (oldest first), then id.
export function compareTasks(a: Positioned, b: Positioned): number {
  if (a.position < b.position) return -1;
  if (b.position < a.position) return 1;
  if (a.createdAt !== b.createdAt) {
    const [secondsA, nanosA] = instantOf(a.createdAt);
    const [secondsB, nanosB] = instantOf(b.createdAt);
    if (secondsA !== secondsB) return secondsA - secondsB;
    if (nanosA !== nanosB) return nanosA - nanosB;
  }
  return compareCodePoints(a.id, b.id);
}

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
  if (first.kind === "position") return { kind: "moved", positions: new Map([[id, first.position]]), renumbered: false };
  if (first.kind === "missing") return first;
  const base = tasks[tasks.length - 1]!.position;
  const spread = tasks.map((task, index) => ({ ...task, position: base + (index + 1) * positionStep }));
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
