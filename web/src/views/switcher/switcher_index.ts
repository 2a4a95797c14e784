// What the quick switcher finds: projects, and every project's wiki pages, meeting notes, topics,
// people, deadlines and tasks, plus the page's actions. The records are their owners' lists: the
// first opening reads what the page does not hold yet; the entries then follow the page's own
// changes at once, and a later opening shows them at once and, when the last reading is a minute
// old, reads the small lists anew behind the scenes (the tasks and deadlines are kept current by
// the page's own changes).
import { computed, signal } from "@preact/signals";
import type {
  ActorDto,
  DeadlineDto,
  MeetingNoteDto,
  ProjectDto,
  TaskDto,
  TopicDto,
  WikiPageDto,
} from "../../backend/commands";
import { registerCache } from "../../state/caches";
import { dayOf } from "../../state/time_and_order";
import { formatDay } from "../../state/formats";
import { allDeadlines, everyDeadline } from "../../state/deadlines";
import { meetings, meetingsOf } from "../../state/meetings";
import { people, peopleOf } from "../../state/people";
import { loadProjects, projects } from "../../state/projects";
import { settingsTabs, type Route } from "../../state/router";
import { heldTasks, tasks } from "../../state/tasks/tasks";
import { topics, topicsOf } from "../../state/topics";
import { wikiPages, wikiPagesOf } from "../../state/wiki";
import { fold, Matcher, type Searchable } from "./fuzzy";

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

export const indexState = signal<"empty" | "building" | "ready">("empty");
let refreshing: Promise<void> | null = null;
// When the last reading ended (performance.now()).
let readAt = Number.NEGATIVE_INFINITY;

registerCache(() => {
  indexState.value = "empty";
  readAt = Number.NEGATIVE_INFINITY;
  projectPart.clear();
  foldedNames.clear();
  matching = null;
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

// Folded names by name, so entries made anew fold only the names that changed.
const foldedNames = new Map<string, string>();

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

// Whether two lists of entries find the same things in the same places: a list read anew that
// holds what it held keeps its entries, so the switcher's index and what it shows stay as they are.
function sameEntries(a: readonly SwitcherEntry[], b: readonly SwitcherEntry[]): boolean {
  return (
    a.length === b.length &&
    a.every((one, index) => {
      const other = b[index]!;
      return (
        one.key === other.key &&
        one.label === other.label &&
        one.detail === other.detail &&
        one.action === other.action &&
        JSON.stringify(one.route) === JSON.stringify(other.route)
      );
    })
  );
}

// The entries made anew, or the ones before when they find the same.
function keptIfSame(
  before: readonly SwitcherEntry[] | undefined,
  made: readonly SwitcherEntry[],
): readonly SwitcherEntry[] {
  return before && sameEntries(before, made) ? before : made;
}

let shownProjects: { list: readonly ProjectDto[]; entries: readonly SwitcherEntry[] } | null = null;

function projectEntries(list: readonly ProjectDto[]): readonly SwitcherEntry[] {
  if (shownProjects?.list === list) return shownProjects.entries;
  const made = list.map((project) =>
    entry("project", project.id, project.name, "Project", {
      route: { name: "project", id: project.id, section: "home" },
    }),
  );
  shownProjects = { list, entries: keptIfSame(shownProjects?.entries, made) };
  return shownProjects.entries;
}

function place(projectId: string, section: string, item: string): { route: Route } {
  return { route: { name: "project", id: projectId, section, item } };
}

// Entries made from a list with the project names as they were, made anew only when either changes:
// a change of one owner's list makes the entries of that list alone anew.
function madeOnce<T>(make: (item: T, names: ReadonlyMap<string, string>) => SwitcherEntry) {
  let last: { list: readonly T[]; names: string; entries: readonly SwitcherEntry[] } | null = null;
  return (list: readonly T[] | null, names: ReadonlyMap<string, string>, namesKey: string) => {
    if (!list) return none;
    if (last?.list !== list || last.names !== namesKey) {
      last = {
        list,
        names: namesKey,
        entries: keptIfSame(
          last?.entries,
          list.map((item) => make(item, names)),
        ),
      };
    }
    return last.entries;
  };
}

const none: readonly never[] = [];

// Per project, the entries of each list with the project's name in them: kept by project name too.
const projectPart = new Map<string, { name: string; sources: readonly object[]; entries: readonly SwitcherEntry[] }>();

function projectEntriesOf(project: ProjectDto): readonly SwitcherEntry[] {
  const lists = {
    pages: wikiPages.value.get(project.id),
    notes: meetings.all.value.get(project.id),
    topics: topics.all.value.get(project.id),
    people: people.all.value.get(project.id),
  };
  const sources = [lists.pages, lists.notes, lists.topics, lists.people].map((list) => list ?? none);
  const kept = projectPart.get(project.id);
  if (kept && kept.name === project.name && kept.sources.every((source, index) => source === sources[index])) {
    return kept.entries;
  }
  const made = [
    ...(lists.pages ?? []).map((page: WikiPageDto) =>
      entry("wiki", page.id, page.title, project.name, place(project.id, "wiki", page.id)),
    ),
    ...(lists.notes ?? []).map((meeting: MeetingNoteDto) => {
      const day = dayOf(meeting.date);
      const detail = day ? `${project.name} · ${formatDay(day)}` : project.name;
      return entry("meeting", meeting.id, meeting.title, detail, place(project.id, "meetings", meeting.id));
    }),
    ...(lists.topics ?? []).map((topic: TopicDto) =>
      entry("topic", topic.id, topic.name, project.name, place(project.id, "topics", topic.id)),
    ),
    ...(lists.people ?? []).map((person: ActorDto) =>
      entry(
        "person",
        person.id,
        `${person.name} ${person.lastName}`.trim(),
        project.name,
        place(project.id, "actors", person.id),
      ),
    ),
  ];
  const entries = keptIfSame(kept?.entries, made);
  projectPart.set(project.id, { name: project.name, sources, entries });
  return entries;
}
const deadlineEntries = madeOnce<DeadlineDto>((deadline, names) => {
  const day = dayOf(deadline.date);
  const project = names.get(deadline.projectId) ?? "";
  const detail = day ? (project ? `${project} · ${formatDay(day)}` : formatDay(day)) : project;
  return entry("deadline", deadline.id, deadline.name, detail, place(deadline.projectId, "deadlines", deadline.id));
});

// A task of a deleted project is found where the tasks without a project are.
const taskEntries = madeOnce<TaskDto>((task, names) =>
  names.has(task.projectId)
    ? entry("task", task.id, task.title, names.get(task.projectId) ?? "", place(task.projectId, "tasks", task.id))
    : entry("task", task.id, task.title, "No project", { route: { name: "withoutProject", item: task.id } }),
);

// Joins lists of entries into one; the list joined before when every part is the one it was, so
// that nothing that reads the entries hears of a change when there is none.
function joiner(): (parts: readonly (readonly SwitcherEntry[])[]) => readonly SwitcherEntry[] {
  let last: { parts: readonly (readonly SwitcherEntry[])[]; joined: readonly SwitcherEntry[] } | null = null;
  return (parts) => {
    const same = last?.parts.length === parts.length && last.parts.every((part, index) => part === parts[index]);
    if (!same || !last) last = { parts, joined: parts.flat() };
    return last.joined;
  };
}

const joinRecords = joiner();

const recordEntries = computed<readonly SwitcherEntry[]>(() => {
  if (indexState.value !== "ready") return none;
  const list = projects.value ?? [];
  const names = new Map(list.map((project) => [project.id, project.name]));
  const namesKey = JSON.stringify([...names]);
  return joinRecords([
    ...list.map(projectEntriesOf),
    deadlineEntries(allDeadlines.value, names, namesKey),
    taskEntries(tasks.value, names, namesKey),
  ]);
});

// Reads what the switcher finds: the first time, every list the page does not hold; later, the
// small lists anew. A list that cannot be read is left out; the rest still shows.
async function readRecords(list: readonly ProjectDto[], again: boolean): Promise<void> {
  const quietly = (work: Promise<unknown>) => work.catch(() => undefined);
  await Promise.all([
    ...list.flatMap((project) => [
      quietly(wikiPagesOf(project.id, again)),
      quietly(meetingsOf(project.id, again)),
      quietly(topicsOf(project.id, again)),
      quietly(peopleOf(project.id, again)),
    ]),
    quietly(everyDeadline()),
    quietly(heldTasks()),
  ]);
}

// Builds the index, or reads it anew when it exists; one reading at a time.
export function refreshIndex(): Promise<void> {
  refreshing ??= (async () => {
    const again = indexState.value === "ready";
    if (indexState.value === "empty") indexState.value = "building";
    try {
      await loadProjects();
      await readRecords(projects.value ?? [], again);
      if (indexState.value === "building") indexState.value = "ready";
      readAt = performance.now();
      // Read by the page's benchmark, which types only once the index has been read.
      performance.mark("tessel:switcher-index-read");
    } finally {
      refreshing = null;
    }
  })();
  return refreshing;
}

// An opening reads the lists anew only when the last reading is this old: between readings the
// page's own changes keep the entries current, and a reading anew is a burst of answers (four
// lists a project) for the page to take in while the person types.
export const readAgainAfter = 60_000;

// What an opening reads: everything the first time, the lists anew when the last reading is old.
export function refreshIndexAtOpening(now = performance.now()): Promise<void> {
  if (indexState.value === "ready" && refreshing === null && now - readAt < readAgainAfter) {
    performance.mark("tessel:switcher-index-read");
    return Promise.resolve();
  }
  return refreshIndex();
}

const joinAll = joiner();

// Every entry: the actions, the projects as the page knows them now, and the records. A reading
// anew that finds what the page held changes nothing here.
export const switcherEntries = computed<readonly SwitcherEntry[]>(() =>
  joinAll([actions, projectEntries(projects.value ?? []), recordEntries.value]),
);

// The matcher over the entries, kept from one opening to the next while they stay the same.
let matching: { entries: readonly SwitcherEntry[]; matcher: Matcher<SwitcherEntry> } | null = null;

export function matcherOf(entries: readonly SwitcherEntry[]): Matcher<SwitcherEntry> {
  if (matching?.entries !== entries) matching = { entries, matcher: new Matcher(entries) };
  return matching.matcher;
}
