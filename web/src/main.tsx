// Start-up: the theme and the gate asked at once (the page stays hidden until the theme is known,
// app.css), then the workspace. Opening the page reads only: it changes no data and runs no upgrade
// unasked. The task list is asked for before anything else: on a large workspace it is the longest
// answer to travel, and the backend has been reading it since the program started. The statuses
// and groups, which the board needs besides, are asked with it: short answers, so that the first
// piece of the list can be drawn as soon as it lands rather than after a round trip the board would
// start only then. The projects, which every view's frame draws first, are asked as soon as the
// gate opens, rather than once the workspace's first frame is painted.
import { render } from "preact";
import { App } from "./App";
import { answerCloseRequests } from "./state/leaving";
import { loadProjects } from "./state/projects";
import { startRouting } from "./state/router";
import { loadTaskGroups } from "./state/tasks/groups";
import { loadStatuses } from "./state/tasks/statuses";
import { loadTasks } from "./state/tasks/tasks";
import { loadTheme } from "./state/theme";
import { checkGate, gate } from "./state/upgrade";
import { installShortcuts } from "./frame/ShortcutSheet";
import "./style/app.css";

async function start(): Promise<void> {
  // Quietly: while a restore stands cut short the backend refuses it, and the gate says why.
  void loadTasks(true);
  void loadStatuses(true);
  void loadTaskGroups(true);
  answerCloseRequests();
  startRouting();
  installShortcuts();
  const root = document.getElementById("root");
  if (root) render(<App />, root);
  const themed = loadTheme();
  await checkGate();
  if (gate.value.kind === "open") void loadProjects();
  await themed;
}

void start();
