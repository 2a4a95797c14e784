// The projects as the page holds them: listed once, then kept current by the page's own changes.
// Every change goes through the write queue under the project's key.
import { signal } from "@preact/signals";
import {
  clearProjectImage,
  createProject,
  deleteProject,
  listProjects,
  pickAndSetProjectImage,
  renameProject,
  setProjectDeadline,
  setProjectSections,
  type ProjectDto,
} from "../backend/commands";
import { registerCache } from "./caches";
import { attempt, confirm } from "./notices";
import { offerUndo } from "./undo";
import type { Route } from "./router";
import { trimWhiteSpace } from "./time_and_order";
import { write } from "./writes";
import { writeKey } from "./write_keys";

// The sections a project can show, in their fixed order.
export const sectionWords = ["wiki", "meetings", "topics", "actors", "deadlines", "standups"] as const;
export type SectionWord = (typeof sectionWords)[number];

export const sectionLabels: Record<SectionWord, string> = {
  wiki: "Wiki",
  meetings: "Meeting notes",
  topics: "Topics",
  actors: "People",
  deadlines: "Deadlines",
  standups: "Standups",
};

// The section words a project shows, as stored; a project that holds no selection (null, as the
// demonstration data is stored) shows every section, while an empty selection shows none.
// What a project's view is given: the project, and from the route the record it shows ("item")
// and a place in that record ("anchor"), when the address names them.
export interface ProjectViewProps {
  project: ProjectDto;
  item?: string;
  anchor?: string;
}

export function shownSections(project: Pick<ProjectDto, "sections">): readonly string[] {
  return project.sections ?? sectionWords;
}

export const projects = signal<ProjectDto[] | null>(null);

// Whether a record names no project the page knows, once the projects are listed: deleting a
// project leaves its tasks with none, and a task may name one that is gone.
export function inNoProject(projectId: string): boolean {
  const list = projects.value;
  return list !== null && !list.some((project) => project.id === projectId);
}

// Those who hold records of a project hear when it is deleted (its tasks stay, without one).
const removalListeners = new Set<(projectId: string) => void>();
export function onProjectRemoved(listener: (projectId: string) => void): void {
  removalListeners.add(listener);
}

// Where a task is shown: its project's board, or the place of the tasks without a project.
export function taskRoute(task: { id: string; projectId: string }): Route {
  return inNoProject(task.projectId) || task.projectId === ""
    ? { name: "withoutProject", item: task.id }
    : { name: "project", id: task.projectId, section: "tasks", item: task.id };
}
let loading: Promise<void> | null = null;

registerCache(() => {
  projects.value = null;
  loading = null;
});

export function projectNamed(id: string): ProjectDto | undefined {
  return projects.value?.find((project) => project.id === id);
}

export function loadProjects(): Promise<void> {
  loading ??= (async () => {
    const listed = await attempt("Couldn't list the projects", () => listProjects());
    if (listed) projects.value = listed;
    else loading = null;
  })();
  return loading;
}

function replace(project: ProjectDto): void {
  const current = projects.value ?? [];
  const index = current.findIndex((entry) => entry.id === project.id);
  projects.value = index < 0 ? [...current, project] : current.map((entry, at) => (at === index ? project : entry));
}

function change(id: string, update: (project: ProjectDto) => ProjectDto): ProjectDto | undefined {
  const before = projectNamed(id);
  if (before) replace(update(before));
  return before;
}

export async function addProject(name: string): Promise<ProjectDto | undefined> {
  const outcome = await write(writeKey({ kind: "projects" }), "Couldn't create the project", () =>
    createProject({ name }),
  );
  if (!outcome.ok) return undefined;
  replace(outcome.value);
  return outcome.value;
}

export async function renameProjectTo(id: string, name: string, undoable = true): Promise<boolean> {
  const before = projectNamed(id);
  const outcome = await write(writeKey({ kind: "project", projectId: id }), "Couldn't rename the project", () =>
    renameProject({ id, name }),
  );
  if (!outcome.ok) return false;
  change(id, (project) => ({ ...project, name: trimWhiteSpace(name) }));
  if (undoable && before && before.name !== trimWhiteSpace(name)) {
    offerUndo(`Project renamed to “${trimWhiteSpace(name)}”`, () => renameProjectTo(id, before.name, false));
  }
  return true;
}

export async function setSections(id: string, sections: string[], undoable = true): Promise<boolean> {
  const before = projectNamed(id);
  const outcome = await write(
    writeKey({ kind: "project", projectId: id }),
    "Couldn't change the project's sections",
    () => setProjectSections({ id, sections }),
  );
  if (!outcome.ok) return false;
  change(id, (project) => ({ ...project, sections: outcome.value.sections }));
  if (undoable && before) {
    offerUndo("Sections updated", () => setSections(id, [...shownSections(before)], false));
  }
  return true;
}

export async function setMainDeadline(id: string, deadlineId: string, undoable = true): Promise<boolean> {
  const before = projectNamed(id);
  const outcome = await write(writeKey({ kind: "project", projectId: id }), "Couldn't set the project's deadline", () =>
    setProjectDeadline({ id, deadlineId }),
  );
  if (!outcome.ok) return false;
  change(id, (project) => {
    const { deadlineId: _, ...rest } = project;
    return deadlineId === "" ? rest : { ...rest, deadlineId };
  });
  if (undoable && before) {
    offerUndo(deadlineId === "" ? "Main deadline cleared" : "Main deadline set", () =>
      setMainDeadline(id, before.deadlineId ?? "", false),
    );
  }
  return true;
}

export async function chooseImage(id: string) {
  const outcome = await write(writeKey({ kind: "project", projectId: id }), "Couldn't set the project's image", () =>
    pickAndSetProjectImage({ id }),
  );
  if (outcome.ok && outcome.value) {
    const chosen = outcome.value;
    change(id, (project) => {
      const { imageDataUrl: _, ...rest } = project;
      return chosen.imageDataUrl ? { ...rest, imageDataUrl: chosen.imageDataUrl } : rest;
    });
  }
}

export async function clearImage(id: string) {
  const outcome = await write(writeKey({ kind: "project", projectId: id }), "Couldn't remove the project's image", () =>
    clearProjectImage({ id }),
  );
  if (!outcome.ok) return;
  change(id, (project) => {
    const { imageDataUrl: _, ...rest } = project;
    return rest;
  });
  confirm("Image removed");
}

export async function removeProject(id: string): Promise<boolean> {
  const name = projectNamed(id)?.name ?? "";
  const outcome = await write(writeKey({ kind: "data-folder" }), "Couldn't delete the project", () =>
    deleteProject({ id }),
  );
  if (!outcome.ok) return false;
  projects.value = (projects.value ?? []).filter((project) => project.id !== id);
  for (const listener of removalListeners) listener(id);
  confirm(`Project “${name}” deleted`);
  return true;
}
