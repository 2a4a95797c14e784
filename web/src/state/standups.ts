// Each project's standups as the page holds them: today's first, then the other days, latest
// first. A standup is written for today or a day that has passed; the backend refuses a later one
// and the refusal is shown as it gave it.
import { signal } from "@preact/signals";
import { createStandup, deleteStandup, listStandups, type StandupDto } from "../backend/commands";
import { takeAhead } from "./ahead";
import { registerCache } from "./caches";
import { formatDay } from "./formats";
import { onProjectRemoved } from "./projects";
import { attempt, confirm } from "./notices";
import { write } from "./writes";
import { writeKey } from "./write_keys";

export const projectStandups = signal<ReadonlyMap<string, StandupDto[]>>(new Map());

registerCache(() => {
  projectStandups.value = new Map();
});
onProjectRemoved((projectId) => {
  const next = new Map(projectStandups.value);
  next.delete(projectId);
  projectStandups.value = next;
});

// Today's standup first, then every other day, latest first.
export function standupOrder(list: readonly StandupDto[], today: string): StandupDto[] {
  const others = list
    .filter((standup) => standup.day !== today)
    .sort((a, b) => (a.day < b.day ? 1 : a.day > b.day ? -1 : 0));
  const todays = list.filter((standup) => standup.day === today);
  return [...todays, ...others];
}

// The standup a view of `ordered` (in standupOrder) shows for the address's `item`: the one of that
// day, or that id where a reminder or a mention names it; without one, the first.
export function shownStandup(ordered: readonly StandupDto[], item: string | undefined): StandupDto | undefined {
  const chosenDay = item ?? ordered[0]?.day;
  return ordered.find((standup) => standup.day === chosenDay || standup.id === chosenDay);
}

function set(projectId: string, list: StandupDto[]): void {
  const next = new Map(projectStandups.value);
  next.set(projectId, list);
  projectStandups.value = next;
}

export async function loadStandups(projectId: string): Promise<void> {
  const listed = await attempt("Couldn't list the standups", () =>
    takeAhead(`standups:${projectId}`, () => listStandups({ projectId })),
  );
  if (listed) set(projectId, listed);
}

export async function addStandup(projectId: string, day: string): Promise<StandupDto | undefined> {
  const outcome = await write(writeKey({ kind: "standups", projectId }), "Couldn't create the standup", () =>
    createStandup({ projectId, day }),
  );
  if (!outcome.ok) return undefined;
  const list = projectStandups.value.get(projectId) ?? [];
  set(projectId, [...list.filter((standup) => standup.id !== outcome.value.id), outcome.value]);
  confirm(`Standup for ${formatDay(day)} created`);
  return outcome.value;
}

export async function removeStandup(standup: StandupDto): Promise<boolean> {
  const outcome = await write(
    writeKey({ kind: "standups", projectId: standup.projectId }),
    "Couldn't delete the standup",
    () => deleteStandup({ id: standup.id }),
  );
  if (!outcome.ok) return false;
  const list = projectStandups.value.get(standup.projectId) ?? [];
  set(
    standup.projectId,
    list.filter((entry) => entry.id !== standup.id),
  );
  confirm(`Standup for ${formatDay(standup.day)} deleted`);
  return true;
}
