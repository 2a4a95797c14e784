// What a project holds, counted for the confirmation before it is deleted: what goes with it, and
// its tasks, which stay without a project.
import {
  listActors,
  listAttachments,
  listDeadlines,
  listMeetings,
  listReminders,
  listStandups,
  listTaskGroups,
  listTopics,
  listWikiPages,
} from "../backend/commands";
import { projectTaskCount } from "./held_tasks";

export interface ContentCount {
  label: string; // plural noun: "wiki pages"
  count: number | null; // null when the list could not be read
}

function plural(count: number, one: string, many: string): string {
  return count === 1 ? one : many;
}

export async function countProjectContents(projectId: string) {
  const known = async (count: () => Promise<number>) => {
    try {
      return await count();
    } catch {
      return null;
    }
  };
  const counted = (list: () => Promise<unknown[]>) => known(async () => (await list()).length);
  const [wiki, meetings, topics, actors, deadlines, standups, attachments, groups, reminders, tasks] =
    await Promise.all([
      counted(() => listWikiPages({ projectId })),
      counted(() => listMeetings({ projectId })),
      counted(() => listTopics({ projectId })),
      counted(() => listActors({ projectId })),
      counted(() => listDeadlines({ projectId })),
      counted(() => listStandups({ projectId })),
      counted(() => listAttachments({ projectId })),
      counted(() => listTaskGroups({ projectId })),
      counted(async () => (await listReminders()).filter((reminder) => reminder.projectId === projectId)),
      known(() => projectTaskCount(projectId)),
    ]);
  const entry = (count: number | null, one: string, many: string): ContentCount => ({
    label: count === null ? many : plural(count, one, many),
    count,
  });
  return {
    removed: [
      entry(wiki, "wiki page", "wiki pages"),
      entry(meetings, "meeting note", "meeting notes"),
      entry(topics, "topic with its threads", "topics with their threads"),
      entry(actors, "person", "people"),
      entry(deadlines, "deadline", "deadlines"),
      entry(standups, "standup", "standups"),
      entry(attachments, "attachment", "attachments"),
      entry(groups, "task group", "task groups"),
      entry(reminders, "reminder", "reminders"),
    ],
    keptTasks: tasks,
  };
}
