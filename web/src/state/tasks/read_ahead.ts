// The board's lists read ahead once the page is idle after its start: a large task list takes a
// while to travel and to be read, so the first board opened finds it held, or on its way.
import { afterNextFrameWhenIdle } from "../idle";
import { loadTaskGroups } from "./groups";
import { loadStatuses } from "./statuses";
import { loadTasks } from "./tasks";

let asked = false;

function read(): void {
  void loadTasks(true);
  void loadStatuses();
  void loadTaskGroups();
}

// Reads the tasks, statuses and groups once, after the next frame is painted and the page is idle.
export function readBoardListsAhead(): void {
  if (asked) return;
  asked = true;
  afterNextFrameWhenIdle(read);
}

// Reads them at once: for a board the page starts at, whose first frame waits for the task list
// above all, so that the list is asked beside the projects rather than after them.
export function readBoardListsNow(): void {
  asked = true;
  read();
}
