// The views a project offers, in the sidebar's order: Home and Tasks always, then the sections the
// project has switched on, in their fixed order. A view is listed only once it exists here.
import type { ComponentType } from "preact";
import type { ProjectDto } from "../backend/commands";
import { sectionWords } from "../state/projects";

export interface ProjectView {
  key: string; // the route's last part: "home", "tasks", or a section word
  label: string;
  component: ComponentType<{ project: ProjectDto }>;
}

const views = new Map<string, ProjectView>();

export function registerProjectView(view: ProjectView): void {
  views.set(view.key, view);
}

export function projectViewsOf(project: ProjectDto): ProjectView[] {
  const shown = new Set(project.sections ?? []);
  const keys = ["home", "tasks", ...sectionWords.filter((word) => shown.has(word))];
  return keys.flatMap((key) => {
    const view = views.get(key);
    return view ? [view] : [];
  });
}

export function projectView(project: ProjectDto, key: string): ProjectView | undefined {
  return projectViewsOf(project).find((view) => view.key === key);
}
