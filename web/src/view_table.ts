// The one table of the page's views: the pages outside any project, each project's views in the
// sidebar's order, the layers drawn over every view, and the keys the views add to the shortcut
// sheet. A new view is one row here. Every style sheet a view needs is reached from here in the
// page's first script (a lazily loaded chunk's style sheet is never loaded), in a fixed order,
// since later rules win over earlier ones.
import type { ComponentType } from "preact";
import type { ProjectDto } from "./backend/commands";
import { sectionWords, shownSections, type ProjectViewProps } from "./state/projects";
import { whenIdle } from "./state/idle";
import type { Shortcut } from "./state/panes";
import { editorShortcuts } from "./editor/shortcuts";
import { ProjectHome } from "./views/ProjectHome";
import { ProjectsView } from "./views/ProjectsView";
import { SettingsView, settingsTitle } from "./views/settings/SettingsView";
import { UpgradeScreen } from "./views/UpgradeScreen";
import { WikiView } from "./views/wiki/WikiView";
import { DeadlinesView } from "./views/deadlines/DeadlinesView";
import { OverviewView } from "./views/overview/OverviewView";
import { ReminderLayer } from "./views/reminders/ReminderLayer";
import { StandupsView } from "./views/standups/StandupsView";
import { QuickSwitcher, switcherShortcuts } from "./views/switcher/QuickSwitcher";
import "./editor/mention_kinds";
import { loadEditor } from "./editor/load";
import { TasksView, TasksWithoutProject } from "./views/board/TasksView";
import { boardShortcuts } from "./views/board/shortcuts";
import "./views/board/board.css";
import { MeetingsView } from "./views/meetings/MeetingsView";
import { PeopleView } from "./views/people/PeopleView";
import { TopicsView } from "./views/topics/TopicsView";
import "./views/topics/discussions.css";

export { OverviewView, ProjectsView, SettingsView, settingsTitle, TasksWithoutProject, UpgradeScreen };

export interface ProjectView {
  key: string; // the route's third part: "home", "tasks", or a section word
  label: string;
  component: ComponentType<ProjectViewProps>;
}

const projectViews: readonly ProjectView[] = [
  { key: "home", label: "Home", component: ProjectHome },
  { key: "tasks", label: "Tasks", component: TasksView },
  { key: "wiki", label: "Wiki", component: WikiView },
  { key: "meetings", label: "Meeting notes", component: MeetingsView },
  { key: "topics", label: "Topics", component: TopicsView },
  { key: "actors", label: "People", component: PeopleView },
  { key: "deadlines", label: "Deadlines", component: DeadlinesView },
  { key: "standups", label: "Standups", component: StandupsView },
];

// Drawn over every view while the workspace is open.
export const layers: readonly ComponentType[] = [ReminderLayer, QuickSwitcher];

// The views' lines of the shortcut sheet, by where their keys work: everywhere (after the page's
// own), in text, and on the board.
export const viewShortcuts: Readonly<Record<"everywhere" | "text" | "board", readonly Shortcut[]>> = {
  everywhere: switcherShortcuts,
  text: editorShortcuts,
  board: boardShortcuts,
};

// The views a project offers, in the sidebar's order: Home and Tasks always, then the sections the
// project has switched on, in their fixed order.
export function projectViewsOf(project: ProjectDto): ProjectView[] {
  const shown = new Set(shownSections(project));
  const keys = ["home", "tasks", ...sectionWords.filter((word) => shown.has(word))];
  return keys.flatMap((key) => {
    const view = projectViews.find((row) => row.key === key);
    return view ? [view] : [];
  });
}

export function projectView(project: ProjectDto, key: string): ProjectView | undefined {
  return projectViewsOf(project).find((view) => view.key === key);
}

// Loads the code that comes as chunks of its own (the editor, the board) ahead of the first view
// that needs it, once the page has started and is idle, so that the first wiki page, note, topic or
// board a person opens does not wait for it. A failure here is left to that view, which tells it.
export function loadViewCodeAhead(): void {
  const ahead = () => {
    void loadEditor().catch(() => undefined);
    TasksView.preload();
  };
  whenIdle(ahead, 200, 1000);
}
