// The titles of each card's open blockers, the same array while they stay the same, so that a cell
// whose cards show nothing new is not drawn again. The tasks by id are only asked for when a card
// has blockers: a board without any does not build that map anew after every move.
import type { TaskDto } from "../../backend/commands";
import { openBlockers } from "../../state/tasks/board";

export function blockerTitles(
  projectTasks: readonly TaskDto[],
  byId: () => ReadonlyMap<string, TaskDto>,
  previous: ReadonlyMap<string, string[]>,
): Map<string, string[]> {
  const next = new Map<string, string[]>();
  let tasks: ReadonlyMap<string, TaskDto> | null = null;
  for (const task of projectTasks) {
    if (!task.dependsOn?.length) continue;
    tasks ??= byId();
    const titles = openBlockers(task, tasks).map((blocker) => blocker.title);
    if (titles.length === 0) continue;
    const before = previous.get(task.id);
    next.set(task.id, before && before.join("\n") === titles.join("\n") ? before : titles);
  }
  return next;
}

// The ids of the tasks that a task of `projectTasks` waits for.
export function wantedBlockers(projectTasks: readonly TaskDto[]): Set<string> {
  const wanted = new Set<string>();
  for (const task of projectTasks) for (const id of task.dependsOn ?? []) wanted.add(id);
  return wanted;
}

// The cards of `projectTasks` that name a blocker not among `found` (the tasks arrived so far).
export function blockersComing(projectTasks: readonly TaskDto[], found: ReadonlyMap<string, TaskDto>): Set<string> {
  const coming = new Set<string>();
  for (const task of projectTasks) {
    if (task.dependsOn?.some((id) => !found.has(id))) coming.add(task.id);
  }
  return coming;
}
