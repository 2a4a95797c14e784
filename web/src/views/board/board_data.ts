// What the board shows, read from the kinds' lists (loaded when the board opens for a project):
// the board itself under the filter, the project's tasks, deadlines and groups, and the titles of
// each card's open blockers. While the task list arrives the board is drawn from its start, which
// holds the first cards of every column in their order (`complete` false until the rest is in).
import { useEffect, useMemo, useRef } from "preact/hooks";
import type { DeadlineDto } from "../../backend/commands";
import { deadlinesOf, loadDeadlines } from "../../state/deadlines";
import { buildBoard, type BoardFilter } from "../../state/tasks/board";
import { groupsOf, loadTaskGroups, taskGroups } from "../../state/tasks/groups";
import { loadStatuses, statuses } from "../../state/tasks/statuses";
import { loadTasks, shownTasks, tasksComplete } from "../../state/tasks/tasks";
import { blockersById, blockerTitles, blockersComing } from "./card_blockers";

const noDeadlines: DeadlineDto[] = [];
const noneComing: ReadonlySet<string> = new Set();

export function useBoardData(projectId: string, filter: BoardFilter, rowsByGroup: boolean) {
  useEffect(() => {
    void loadTasks();
    void loadStatuses();
    void loadTaskGroups();
    void loadDeadlines(projectId, true);
  }, [projectId]);

  const list = shownTasks.value;
  const complete = tasksComplete.value;
  const statusList = statuses.value;
  const groupList = taskGroups.value;
  const ready = list !== null && statusList !== null && groupList !== null;
  const projectTasks = useMemo(() => (list ?? []).filter((task) => task.projectId === projectId), [list, projectId]);
  // The board is built from the project's tasks alone, which keep the global order.
  const board = useMemo(
    () => buildBoard(projectTasks, projectId, statusList ?? [], groupList ?? [], filter, rowsByGroup),
    [projectTasks, statusList, groupList, projectId, filter, rowsByGroup],
  );
  const deadlines = deadlinesOf(projectId) ?? noDeadlines;
  const deadlineById = useMemo(() => new Map(deadlines.map((deadline) => [deadline.id, deadline])), [deadlines]);
  const blockersShown = useRef<ReadonlyMap<string, string[]>>(new Map());
  const blockers = useMemo(() => {
    blockersShown.current = blockerTitles(
      projectTasks,
      () => blockersById(list ?? [], projectTasks),
      blockersShown.current,
    );
    return blockersShown.current;
  }, [projectTasks]);
  // The cards some of whose blockers have not arrived yet: their titles are still coming.
  const coming = useMemo(
    () => (complete ? noneComing : blockersComing(projectTasks, blockersById(list ?? [], projectTasks))),
    [projectTasks, complete],
  );
  const groups = useMemo(() => groupsOf(projectId), [groupList, projectId]);
  return { board, ready, complete, projectTasks, deadlines, deadlineById, blockers, coming, groups };
}
