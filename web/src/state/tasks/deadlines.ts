// The deadlines a project's tasks can be tied to, listed per project for the board's cards, its
// filter and the deadline picker of a task's details.
import { signal } from "@preact/signals";
import { listDeadlines, type DeadlineDto } from "../../backend/commands";
import { registerCache } from "../caches";
import { attempt } from "../notices";

export const deadlinesByProject = signal<ReadonlyMap<string, DeadlineDto[]>>(new Map());
const loading = new Map<string, Promise<void>>();

registerCache(() => {
  deadlinesByProject.value = new Map();
  loading.clear();
});

export function deadlinesOf(projectId: string): DeadlineDto[] | undefined {
  return deadlinesByProject.value.get(projectId);
}

// Lists the project's deadlines once; `again` lists them anew (another view may have added one).
export function loadDeadlines(projectId: string, again = false): Promise<void> {
  if (again) loading.delete(projectId);
  let pending = loading.get(projectId);
  if (!pending) {
    pending = (async () => {
      const listed = await attempt("Couldn't list the project's deadlines", () => listDeadlines({ projectId }));
      if (!listed) {
        loading.delete(projectId);
        return;
      }
      const next = new Map(deadlinesByProject.value);
      next.set(projectId, listed);
      deadlinesByProject.value = next;
    })();
    loading.set(projectId, pending);
  }
  return pending;
}
