// Where a reminder was set, as the panel names it and as Go to opens it: the page and block of
// its context, in its project.
import type { ReminderDto } from "../backend/commands";
import { contextRoute } from "./places";
import { projectNamed } from "./projects";
import { navigate } from "./router";

const contextNouns: Record<string, string> = {
  wiki: "a wiki page",
  meeting: "a meeting note",
  task: "a task",
  project: "the project's home",
  topic: "a topic",
  standup: "a standup",
};

// "Launch plan · on a wiki page", the project left out when `withProject` is false.
export function reminderPlaceName(reminder: ReminderDto, withProject: boolean): string {
  const project = withProject && reminder.projectId ? (projectNamed(reminder.projectId)?.name ?? "") : "";
  const noun = reminder.contextType ? contextNouns[reminder.contextType] : undefined;
  const where = noun ? `on ${noun}` : "";
  return [project, where].filter((part) => part !== "").join(" · ");
}

export function canGoTo(reminder: ReminderDto): boolean {
  return Boolean(reminder.projectId && reminder.contextType && reminder.contextId);
}

// Opens the page the reminder was set on, at its block.
export function goToReminder(reminder: ReminderDto): void {
  if (!canGoTo(reminder)) return;
  navigate(contextRoute(reminder.contextType!, reminder.contextId!, reminder.projectId!, reminder.nodeId));
}
