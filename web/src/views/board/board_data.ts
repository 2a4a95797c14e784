// What the board shows, read from the kinds' lists (loaded when the board opens for a project):
// the board itself under the filter, the project's tasks, deadlines and groups, and the titles of
// each card's open blockers. While the task list arrives the board is drawn from its start, which
// holds the first cards of every column in their order (`complete` false until the rest is in).
// A part arrived is drawn only while it can change what is in view: while some cell in view could
// show more cards than it holds (`short`), after a change made meanwhile, and once the list is in.
// Building and drawing the board again for each part would otherwise take the main thread from
// reading the rest, which is what the cards not in view are waiting for.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { DeadlineDto, TaskDto } from "../../backend/commands";
import { deadlinesOf, loadDeadlines } from "../../state/deadlines";
import { buildBoard, keepUnchangedCells, type Board, type BoardFilter } from "../../state/tasks/board";
import { groupsOf, loadTaskGroups, taskGroups } from "../../state/tasks/groups";
import { loadStatuses, statuses } from "../../state/tasks/statuses";
import { arrivedSince, loadTasks, shownTasks, shownTasksNamed, tasksComplete } from "../../state/tasks/tasks";
import { blockerTitles, blockersComing, wantedBlockers } from "./card_blockers";
import type { CellsWaiting } from "./cards_drawn";

const noDeadlines: DeadlineDto[] = [];
const noneComing: ReadonlySet<string> = new Set();

// The part of the list to draw from: the one arrived, unless it only adds tasks to `taken` (the
// part last drawn, of the same listing with no change between) and no cell in view could show them.
export function partToDraw(
  taken: readonly TaskDto[] | null,
  arrived: readonly TaskDto[] | null,
  complete: boolean,
  anyShort: boolean,
): readonly TaskDto[] | null {
  if (complete || anyShort || taken === null || arrived === null) return arrived;
  return arrivedSince(taken, arrived) === null ? arrived : taken;
}

export function useBoardData(projectId: string, filter: BoardFilter, rowsByGroup: boolean, short: CellsWaiting) {
  useEffect(() => {
    void loadTasks();
    void loadStatuses();
    void loadTaskGroups();
    void loadDeadlines(projectId, true);
  }, [projectId]);

  const complete = tasksComplete.value;
  const taken = useRef<{ list: readonly TaskDto[] | null; projectId: string } | null>(null);
  const [, retake] = useState(0);
  useLayoutEffect(() => {
    short.started = () => retake((count) => count + 1);
  }, [short]);
  const last = taken.current?.projectId === projectId ? taken.current.list : null;
  const list = partToDraw(last, shownTasks.value, complete, short.any);
  taken.current = { list, projectId };
  const statusList = statuses.value;
  const groupList = taskGroups.value;
  const ready = list !== null && statusList !== null && groupList !== null;
  // While the list arrives, each new part adds only the tasks that came since the last one.
  const lastProjectTasks = useRef<{ list: readonly TaskDto[]; projectId: string; tasks: TaskDto[] } | null>(null);
  const projectTasks = useMemo(() => {
    const last = lastProjectTasks.current;
    const added = last && list && last.projectId === projectId ? arrivedSince(last.list, list) : null;
    const ofProject = (tasks: readonly TaskDto[]) => tasks.filter((task) => task.projectId === projectId);
    const next = last && added ? last.tasks.concat(ofProject(added)) : ofProject(list ?? []);
    lastProjectTasks.current = list ? { list, projectId, tasks: next } : null;
    return next;
  }, [list, projectId]);
  // The board is built from the project's tasks alone, which keep the global order.
  // Cells that hold the same tasks as before keep their arrays, so they are not drawn again.
  const lastBoard = useRef<Board | null>(null);
  const board = useMemo(() => {
    const built = buildBoard(projectTasks, projectId, statusList ?? [], groupList ?? [], filter, rowsByGroup);
    lastBoard.current = keepUnchangedCells(lastBoard.current, built);
    return lastBoard.current;
  }, [projectTasks, statusList, groupList, projectId, filter, rowsByGroup]);
  const deadlines = deadlinesOf(projectId) ?? noDeadlines;
  const deadlineById = useMemo(() => new Map(deadlines.map((deadline) => [deadline.id, deadline])), [deadlines]);
  const blockersShown = useRef<ReadonlyMap<string, string[]>>(new Map());
  const blockers = useMemo(() => {
    blockersShown.current = blockerTitles(
      projectTasks,
      () => shownTasksNamed(wantedBlockers(projectTasks)),
      blockersShown.current,
    );
    return blockersShown.current;
  }, [projectTasks]);
  // The cards some of whose blockers have not arrived yet: their titles are still coming.
  const coming = useMemo(
    () => (complete ? noneComing : blockersComing(projectTasks, shownTasksNamed(wantedBlockers(projectTasks)))),
    [projectTasks, complete],
  );
  const groups = useMemo(() => groupsOf(projectId), [groupList, projectId]);
  return { board, ready, complete, projectTasks, deadlines, deadlineById, blockers, coming, groups };
}
