// The mention kinds the editor ships with: "@" for the project's people, "[[" for wiki pages (the
// project's first, then other projects'), "+" for meeting notes, tasks, topics, deadlines and
// reminders. Each shows its record's current name and opens the record in its project's view;
// views may register refined versions of any kind (see registry.ts). Each kind's label and trigger
// are its own (editor/kinds).
import { kindByWord, kindOf, type MentionKind } from "./kinds";
import { mentionKind, registerMentionKind, type MentionItem } from "./registry";
import { dayOf } from "../state/time_and_order";
import { formatDay } from "../state/formats";
import { nameMatches, records } from "../state/mentions/mentions";
import { projects } from "../state/projects";
import { navigate } from "../state/router";
import { contextRoute } from "../state/places";
import { onDeadlinesChanged } from "../state/deadlines";
import { onRemindersChanged } from "../state/reminders";
import { loadTree, type ContentContext, type TreeOutcome } from "../state/content";
import { isContentGroup } from "../state/content_nodes";
import type { NodeDto } from "../backend/commands";

const shownAtMost = 8;

function pick<T>(list: T[], name: (item: T) => string, query: string): T[] {
  return list.filter((item) => nameMatches(name(item), query)).slice(0, shownAtMost);
}

function idOf(attrs: Record<string, unknown>): string {
  return typeof attrs.id === "string" ? attrs.id : "";
}

function openIn(section: string, projectId: string | undefined, id: string): void {
  if (projectId) navigate({ name: "project", id: projectId, section, item: id });
}

function personName(actor: { name: string; lastName: string }): string {
  return `${actor.name} ${actor.lastName}`.trim();
}

async function wikiPagesFor(query: string, projectId: string): Promise<MentionItem[]> {
  const own = await records.wikiPages(projectId);
  const items = pick(own, (page) => page.title, query).map<MentionItem>((page) => ({
    id: page.id,
    label: page.title,
    attrs: { id: page.id, title: page.title },
  }));
  if (query === "" || items.length >= shownAtMost) return items;
  for (const project of projects.value ?? []) {
    if (project.id === projectId) continue;
    const pages = await records.wikiPages(project.id).catch(() => []);
    for (const page of pick(pages, (entry) => entry.title, query)) {
      items.push({ id: page.id, label: page.title, detail: project.name, attrs: { id: page.id, title: page.title } });
    }
    if (items.length >= shownAtMost) break;
  }
  return items.slice(0, shownAtMost);
}

const kinds: {
  kind: MentionKind;
  search: (query: string, projectId: string) => Promise<MentionItem[]>;
  currentName: (id: string) => Promise<string | null>;
  open: (id: string) => Promise<void>;
  changes?: (listener: () => void) => () => void;
}[] = [
  {
    kind: "actorMention",
    search: async (query, projectId) =>
      pick(await records.actors(projectId), personName, query).map((actor) => ({
        id: actor.id,
        label: personName(actor),
        attrs: { id: actor.id, lastName: actor.lastName, name: actor.name },
      })),
    currentName: async (id) => {
      const actor = await records.actor(id);
      return actor ? personName(actor) : null;
    },
    open: async (id) => openIn("actors", (await records.actor(id))?.projectId, id),
  },
  {
    kind: "wikiMention",
    search: wikiPagesFor,
    currentName: async (id) => (await records.wikiPage(id))?.title ?? null,
    open: async (id) => openIn("wiki", (await records.wikiPage(id))?.projectId, id),
  },
  {
    kind: "meetingMention",
    search: async (query, projectId) =>
      pick(await records.meetings(projectId), (meeting) => meeting.title, query).map((meeting) => ({
        id: meeting.id,
        label: meeting.title,
        detail: dayOf(meeting.date) ? formatDay(dayOf(meeting.date)!) : "",
        attrs: { id: meeting.id, title: meeting.title },
      })),
    currentName: async (id) => (await records.meeting(id))?.title ?? null,
    open: async (id) => openIn("meetings", (await records.meeting(id))?.projectId, id),
  },
  {
    kind: "taskMention",
    search: async (query, projectId) =>
      pick(
        (await records.tasks()).filter((task) => task.projectId === projectId),
        (task) => task.title,
        query,
      ).map((task) => ({ id: task.id, label: task.title, attrs: { id: task.id, title: task.title } })),
    currentName: async (id) => (await records.task(id))?.title ?? null,
    open: async (id) => openIn("tasks", (await records.task(id))?.projectId, id),
  },
  {
    kind: "topicMention",
    search: async (query, projectId) =>
      pick(await records.topics(projectId), (topic) => topic.name, query).map((topic) => ({
        id: topic.id,
        label: topic.name,
        attrs: { id: topic.id, name: topic.name },
      })),
    currentName: async (id) => (await records.topic(id))?.name ?? null,
    open: async (id) => openIn("topics", (await records.topic(id))?.projectId, id),
  },
  {
    kind: "deadlineMention",
    search: async (query, projectId) =>
      pick(
        (await records.deadlines()).filter((deadline) => deadline.projectId === projectId),
        (deadline) => deadline.name,
        query,
      ).map((deadline) => {
        const day = dayOf(deadline.date) ?? "";
        return {
          id: deadline.id,
          label: deadline.name,
          detail: day ? formatDay(day) : "",
          attrs: { date: day, id: deadline.id, name: deadline.name },
        };
      }),
    currentName: async (id) => (await records.deadlines()).find((deadline) => deadline.id === id)?.name ?? null,
    open: async (id) =>
      openIn("deadlines", (await records.deadlines()).find((deadline) => deadline.id === id)?.projectId, id),
    changes: (listener) => onDeadlinesChanged(listener),
  },
  {
    kind: "reminderMention",
    search: async (query, projectId) =>
      pick(
        (await records.reminders()).filter((reminder) => reminder.projectId === projectId && !reminder.dismissed),
        (reminder) => reminder.message,
        query,
      ).map((reminder) => ({
        id: reminder.id,
        label: reminder.message,
        attrs: {
          dismissed: reminder.dismissed,
          id: reminder.id,
          message: reminder.message,
          triggerAt: reminder.triggerAt,
        },
      })),
    currentName: async (id) => (await records.reminders()).find((reminder) => reminder.id === id)?.message ?? null,
    // A reminder is shown where it was set: its record's content, at its block.
    open: async (id) => {
      const reminder = (await records.reminders()).find((entry) => entry.id === id);
      if (reminder?.projectId && reminder.contextType && reminder.contextId) {
        navigate(contextRoute(reminder.contextType, reminder.contextId, reminder.projectId, reminder.nodeId));
      }
    },
    changes: onRemindersChanged,
  },
];

for (const kind of kinds) {
  const { trigger, label } = kindByWord(kind.kind)!.mention!;
  registerMentionKind({
    kind: kind.kind,
    trigger,
    label,
    search: (query, context) => kind.search(query, context.projectId),
    currentName: (attrs) => kind.currentName(idOf(attrs)),
    open: (attrs) => void kind.open(idOf(attrs)),
    ...(kind.changes ? { changes: kind.changes } : {}),
  });
}

// Asks the current name of every record mentioned in `texts` (rich text in the node form), each
// once. A mention's chip asks for its name as the editor draws it; asked as soon as the text has
// come, the answer is on its way while the editor is built instead of starting after it.
export function askMentionedNames(texts: readonly unknown[]): void {
  const asked = new Set<string>();
  const walk = (elements: unknown) => {
    if (!Array.isArray(elements)) return;
    for (const element of elements) {
      if (!element || typeof element !== "object") continue;
      const { type, attrs, children } = element as { type?: unknown; attrs?: unknown; children?: unknown };
      const word = kindOf(type, "node");
      if (word && kindByWord(word)?.mention && attrs && typeof attrs === "object") {
        const key = `${word}/${idOf(attrs as Record<string, unknown>)}`;
        if (!asked.has(key)) {
          asked.add(key);
          mentionKind(word)
            ?.currentName?.(attrs as Record<string, unknown>)
            .catch(() => undefined);
        }
      }
      walk(children);
    }
  };
  for (const text of texts) walk(text);
}

// The text of every content group in a tree, where its mentions are.
function treeTexts(nodes: readonly (NodeDto | null)[]): unknown[] {
  const texts: unknown[] = [];
  const visit = (node: NodeDto | null) => {
    if (!node) return;
    if (isContentGroup(node.type)) texts.push((node.content as { nodes?: unknown } | null)?.nodes);
    for (const child of node.children ?? []) visit(child);
  };
  for (const node of nodes) visit(node);
  return texts;
}

// A record's content tree, with the names its mentions show asked as soon as it has come.
export async function loadTreeNamingMentions(context: ContentContext): Promise<TreeOutcome> {
  const outcome = await loadTree(context);
  if (outcome.ok) askMentionedNames(treeTexts(outcome.nodes));
  return outcome;
}
