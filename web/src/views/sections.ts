// The views a project offers, in the sidebar's order: Home and Tasks always, then the sections the
// project has switched on, in their fixed order. A view is listed only once it exists here.
import type { ComponentType } from "preact";
import type { ProjectDto } from "../backend/commands";
import { sectionWords, shownSections } from "../state/projects";

// What a project's view is given: the project, and from the route the record it shows ("item")
// and a place in that record ("anchor"), when the address names them.
export interface ProjectViewProps {
  project: ProjectDto;
  item?: string;
  anchor?: string;
}

export interface ProjectView {
  key: string; // the route's third part: "home", "tasks", or a section word
  label: string;
  component: ComponentType<ProjectViewProps>;
}

const views = new Map<string, ProjectView>();

export function registerProjectView(view: ProjectView): void {
  views.set(view.key, view);
}

export function projectViewsOf(project: ProjectDto): ProjectView[] {
  const shown = new Set(shownSections(project));
  const keys = ["home", "tasks", ...sectionWords.filter((word) => shown.has(word))];
  return keys.flatMap((key) => {
    const view = views.get(key);
    return view ? [view] : [];
  });
}

export function projectView(project: ProjectDto, key: string): ProjectView | undefined {
  return projectViewsOf(project).find((view) => view.key === key);
}
