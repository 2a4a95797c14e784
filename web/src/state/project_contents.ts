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
  listTasks,
  listTopics,
  listWikiPages,
} from "../backend/commands";

export interface ContentCount {
  label: string; // plural noun: "wiki pages"
  count: number | null; // null when the list could not be read
}

function plural(count: number, one: string, many: string): string {
  return count === 1 ? one : many;
}

export async function countProjectContents(projectId: string) {
  const counted = async (list: () => Promise<unknown[]>) => {
    try {
      return (await list()).length;
    } catch {
      return null;
    }
  };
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
      counted(async () => (await listTasks()).filter((task) => task.projectId === projectId)),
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
