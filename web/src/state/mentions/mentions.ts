// The records a mention can name, looked up for the mention menus and for the names mentions show:
// each list or record is asked once and kept until the page forgets its caches or a change made
// here makes it stale.
import {
  getActor,
  getMeeting,
  getTopic,
  getWikiPage,
  listActors,
  listAllDeadlines,
  listMeetings,
  listReminders,
  listTasks,
  listTopics,
  listWikiPages,
  type ActorDto,
  type DeadlineDto,
  type MeetingNoteDto,
  type ReminderDto,
  type TaskDto,
  type TopicDto,
  type WikiPageDto,
} from "../backend/commands";
import { registerCache } from "./caches";

const kept = new Map<string, Promise<unknown>>();
registerCache(() => kept.clear());

function once<T>(key: string, load: () => Promise<T>): Promise<T> {
  let found = kept.get(key) as Promise<T> | undefined;
  if (!found) {
    found = load();
    found.catch(() => kept.delete(key));
    kept.set(key, found);
  }
  return found;
}

// Forgets what was kept under keys that start with `prefix` ("wiki", "actors:p1"), after a change.
export function forgetRecords(prefix: string): void {
  for (const key of [...kept.keys()]) if (key.startsWith(prefix)) kept.delete(key);
}

// A record looked up by id; null when the backend has no such record.
async function orNull<T>(load: Promise<T>): Promise<T | null> {
  try {
    return await load;
  } catch (error) {
    if (error instanceof Error && /not found/.test(error.message)) return null;
    throw error;
  }
}

export const records = {
  actors: (projectId: string) => once<ActorDto[]>(`actors:${projectId}`, () => listActors({ projectId })),
  wikiPages: (projectId: string) => once<WikiPageDto[]>(`wiki:${projectId}`, () => listWikiPages({ projectId })),
  meetings: (projectId: string) => once<MeetingNoteDto[]>(`meetings:${projectId}`, () => listMeetings({ projectId })),
  topics: (projectId: string) => once<TopicDto[]>(`topics:${projectId}`, () => listTopics({ projectId })),
  tasks: () => once<TaskDto[]>("tasks", () => listTasks()),
  deadlines: () => once<DeadlineDto[]>("deadlines", () => listAllDeadlines()),
  reminders: () => once<ReminderDto[]>("reminders", () => listReminders()),
  actor: (id: string) => once(`actors/${id}`, () => orNull(getActor({ id }))),
  wikiPage: (id: string) => once(`wiki/${id}`, () => orNull(getWikiPage({ id }))),
  meeting: (id: string) => once(`meetings/${id}`, () => orNull(getMeeting({ id }))),
  topic: (id: string) => once(`topics/${id}`, () => orNull(getTopic({ id }))),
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
