// What the quick switcher finds: projects, and every project's wiki pages, meeting notes, topics,
// people, deadlines and tasks, plus the page's actions. The index is built the first time the
// switcher opens; each later opening shows it at once and reads it anew behind the scenes, and
// the page's own changes to projects and deadlines show at once.
import { computed, signal } from "@preact/signals";
import {
  listActors,
  listAllDeadlines,
  listMeetings,
  listTasks,
  listTopics,
  listWikiPages,
  type ProjectDto,
} from "../../backend/commands";
import { registerCache } from "../../state/caches";
import { dayOf } from "../../state/time_and_order";
import { formatDay } from "../../state/formats";
import { onDeadlinesChanged } from "../../state/deadlines";
import { loadProjects, projects } from "../../state/projects";
import { settingsTabs, type Route } from "../../state/router";
import { fold, type Searchable } from "./fuzzy";

export type EntryKind = "action" | "project" | "wiki" | "meeting" | "topic" | "person" | "deadline" | "task";

export const kindLabels: Record<EntryKind, string> = {
  action: "Action",
  project: "Project",
  wiki: "Wiki page",
  meeting: "Meeting note",
  topic: "Topic",
  person: "Person",
  deadline: "Deadline",
  task: "Task",
};

export interface SwitcherEntry extends Searchable {
  key: string;
  kind: EntryKind;
  label: string;
  detail: string; // the project, or what an action does
  route?: Route;
  action?: string; // the name of an action the switcher runs
}

// Entries of the records, by source; projects come from the page's own list.
const recordEntries = signal<readonly SwitcherEntry[]>([]);
export const indexState = signal<"empty" | "building" | "ready">("empty");
let refreshing: Promise<void> | null = null;

registerCache(() => {
  recordEntries.value = [];
  indexState.value = "empty";
});
onDeadlinesChanged(() => {
  if (indexState.value === "ready") void refreshIndex();
});

const kindRank: Record<EntryKind, number> = {
  action: 0,
  project: 1,
  wiki: 2,
  meeting: 3,
  topic: 4,
  person: 5,
  deadline: 6,
  task: 7,
};

// Folded names by name, so reading the index anew folds only the names that changed.
let foldedNames = new Map<string, string>();

function foldedName(label: string): string {
  let folded = foldedNames.get(label);
  if (folded === undefined) {
    folded = fold(label);
    foldedNames.set(label, folded);
  }
  return folded;
}

export function entry(
  kind: EntryKind,
  id: string,
  label: string,
  detail: string,
  target: { route?: Route; action?: string },
): SwitcherEntry {
  return { key: `${kind}:${id}`, kind, label, detail, folded: foldedName(label), rank: kindRank[kind], ...target };
}

const settingsLabels: Record<string, string> = {
  appearance: "Appearance",
  data: "Data",
  integrations: "Integrations",
  backups: "Backups",
  demo: "Demonstration data",
  erase: "Erase all data",
};

export const actions: readonly SwitcherEntry[] = [
  entry("action", "overview", "Go to the overview", "Deadlines, reminders, topics and tasks", {
    route: { name: "overview" },
  }),
  entry("action", "projects", "Go to all projects", "Every project", { route: { name: "projects" } }),
  entry("action", "reminders", "Show the reminders", "The reminder panel", { action: "reminders" }),
  entry("action", "shortcuts", "Show the keyboard shortcuts", "Every key that works everywhere", {
    action: "shortcuts",
  }),
  ...settingsTabs.map((tab) =>
    entry("action", `settings-${tab}`, `Settings: ${settingsLabels[tab] ?? tab}`, "Open the settings", {
      route: { name: "settings", tab },
    }),
  ),
];

function projectEntries(list: readonly ProjectDto[]): SwitcherEntry[] {
  return list.map((project) =>
    entry("project", project.id, project.name, "Project", { route: { name: "project", id: project.id, section: "home" } }),
  );
}

function place(projectId: string, section: string, item: string): { route: Route } {
  return { route: { name: "project", id: projectId, section, item } };
}

// Reads every record the switcher finds, one project after another side by side. A list that
// cannot be read is left out; the rest still shows.
async function readRecords(list: readonly ProjectDto[]): Promise<SwitcherEntry[]> {
  const names = new Map(list.map((project) => [project.id, project.name]));
  const quietly = <T>(work: () => Promise<T[]>) => work().catch(() => [] as T[]);
  const perProject = await Promise.all(
    list.map(async (project) => {
      const [pages, meetings, topics, people] = await Promise.all([
        quietly(() => listWikiPages({ projectId: project.id })),
        quietly(() => listMeetings({ projectId: project.id })),
        quietly(() => listTopics({ projectId: project.id })),
        quietly(() => listActors({ projectId: project.id })),
      ]);
      return [
        ...pages.map((page) => entry("wiki", page.id, page.title, project.name, place(project.id, "wiki", page.id))),
        ...meetings.map((meeting) => {
          const day = dayOf(meeting.date);
          const detail = day ? `${project.name} · ${formatDay(day)}` : project.name;
          return entry("meeting", meeting.id, meeting.title, detail, place(project.id, "meetings", meeting.id));
        }),
        ...topics.map((topic) => entry("topic", topic.id, topic.name, project.name, place(project.id, "topics", topic.id))),
        ...people.map((person) =>
          entry("person", person.id, `${person.name} ${person.lastName}`.trim(), project.name, place(project.id, "actors", person.id)),
        ),
      ];
    }),
  );
  const [deadlines, tasks] = await Promise.all([quietly(() => listAllDeadlines()), quietly(() => listTasks())]);
  const deadlineEntries = deadlines.map((deadline) => {
    const day = dayOf(deadline.date);
    const project = names.get(deadline.projectId) ?? "";
    const detail = day ? (project ? `${project} · ${formatDay(day)}` : formatDay(day)) : project;
    return entry("deadline", deadline.id, deadline.name, detail, place(deadline.projectId, "deadlines", deadline.id));
  });
  // A task of a deleted project is found where the tasks without a project are.
  const taskEntries = tasks.map((task) =>
    names.has(task.projectId)
      ? entry("task", task.id, task.title, names.get(task.projectId) ?? "", place(task.projectId, "tasks", task.id))
      : entry("task", task.id, task.title, "No project", { route: { name: "withoutProject", item: task.id } }),
  );
  return [...perProject.flat(), ...deadlineEntries, ...taskEntries];
}

// Builds the index, or reads it anew when it exists; one reading at a time.
export function refreshIndex(): Promise<void> {
  refreshing ??= (async () => {
    if (indexState.value === "empty") indexState.value = "building";
    try {
      await loadProjects();
      const read = await readRecords(projects.value ?? []);
      recordEntries.value = read;
      // Keep the folded names still in use, no more.
      foldedNames = new Map(read.map((found) => [found.label, found.folded]));
      indexState.value = "ready";
      // Read by the page's benchmark, which types only once the index has been read.
      performance.mark("tessel:switcher-index-read");
    } finally {
      refreshing = null;
    }
  })();
  return refreshing;
}

// Every entry: the actions, the projects as the page knows them now, and the records.
export const switcherEntries = computed<readonly SwitcherEntry[]>(() => [
  ...actions,
  ...projectEntries(projects.value ?? []),
  ...recordEntries.value,
]);
