// The records a mention can name, for the mention menus, the topic links' picker and the names
// mentions show. The lists are their owners' (people, wiki, meetings, topics, tasks, deadlines,
// reminders): held there, read once when not held, and kept current by the page's own changes.
// Single records are looked up by id, since a mention names no project.
import type {
  ActorDto,
  DeadlineDto,
  MeetingNoteDto,
  ReminderDto,
  TaskDto,
  TopicDto,
  WikiPageDto,
} from "../../backend/commands";
import { everyDeadline } from "../deadlines";
import { meetingsOf } from "../meetings";
import { peopleOf } from "../people";
import { lookups } from "../record_lookups";
import { heldReminders } from "../reminders";
import { heldTask, heldTasks } from "../tasks/tasks";
import { topicsOf } from "../topics";
import { wikiPagesOf } from "../wiki";

// A copy the caller may sort or narrow without touching the owner's list.
const copied = <T>(list: Promise<readonly T[]>): Promise<T[]> => list.then((held) => [...held]);

export const records = {
  actors: (projectId: string): Promise<ActorDto[]> => copied(peopleOf(projectId)),
  wikiPages: (projectId: string): Promise<WikiPageDto[]> => copied(wikiPagesOf(projectId)),
  meetings: (projectId: string): Promise<MeetingNoteDto[]> => copied(meetingsOf(projectId)),
  topics: (projectId: string): Promise<TopicDto[]> => copied(topicsOf(projectId)),
  tasks: (): Promise<TaskDto[]> => copied(heldTasks()),
  task: (id: string): Promise<TaskDto | undefined> => heldTask(id),
  deadlines: (): Promise<DeadlineDto[]> => copied(everyDeadline()),
  reminders: (): Promise<ReminderDto[]> => copied(heldReminders()),
  ...lookups,
};

// Whether `name` matches what was typed: every word typed starts a word of the name, or the name
// holds the typed text.
export function nameMatches(name: string, query: string): boolean {
  const wanted = query.trim().toLocaleLowerCase();
  if (wanted === "") return true;
  const lower = name.toLocaleLowerCase();
  if (lower.includes(wanted)) return true;
  const words = lower.split(/[\s\-_/.]+/);
  return wanted.split(/\s+/).every((part) => words.some((word) => word.startsWith(part)));
}
