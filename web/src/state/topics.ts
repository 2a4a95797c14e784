// A project's topics as the page holds them: the list (oldest first, as the backend gives it,
// without links or content) split into open and closed, and each topic read whole when shown, with
// its links and rich description. Changes go through the write queue under the topic's key; the
// mention menus, the overview and the quick switcher read the lists held here.
import { signal } from "@preact/signals";
import {
  addTopicLink,
  closeTopic,
  createTopic,
  deleteTopic,
  getTopic,
  listTopics,
  removeTopicLink,
  reopenTopic,
  saveTopicDescriptionNodes,
  setTopicResolution,
  updateTopic,
  type TopicDto,
  type TopicLinkDto,
} from "../backend/commands";
import { takeAhead } from "./ahead";
import { registerCache } from "./caches";
import { attempt, confirm } from "./notices";
import { offerUndo } from "./undo";
import { onProjectRemoved } from "./projects";
import { recordLists, replaced } from "./record_lists";
import { forgetLookup } from "./record_lookups";
import type { Route } from "./router";
import { write } from "./writes";
import { writeKey } from "./write_keys";

export const topics = recordLists<TopicDto>();

// Topics read whole (links, content, rich description), by id.
export const topicDetails = signal<ReadonlyMap<string, TopicDto>>(new Map());
registerCache(() => {
  topicDetails.value = new Map();
});
// Those who hold a topic's records (its threads and their messages) hear when it is deleted, alone
// or with its project.
const topicRemovalListeners = new Set<(topicId: string) => void>();
export function onTopicRemoved(listener: (topicId: string) => void): void {
  topicRemovalListeners.add(listener);
}
function topicRemoved(topicId: string): void {
  for (const listener of topicRemovalListeners) listener(topicId);
}

onProjectRemoved((projectId) => {
  const gone = new Set((topics.of(projectId) ?? []).map((topic) => topic.id));
  for (const topic of topicDetails.value.values()) if (topic.projectId === projectId) gone.add(topic.id);
  for (const topicId of gone) topicRemoved(topicId);
  topics.forget(projectId);
  topicDetails.value = new Map([...topicDetails.value].filter(([, topic]) => topic.projectId !== projectId));
  forgetLookup("topics");
});

export type TopicTab = "open" | "closed";

// Which tab a topic is listed under: Closed for the state "closed", Open for every other word.
export function tabOf(topic: Pick<TopicDto, "state">): TopicTab {
  return topic.state === "closed" ? "closed" : "open";
}

export function topicsIn(list: readonly TopicDto[], tab: TopicTab): TopicDto[] {
  return list.filter((topic) => tabOf(topic) === tab);
}

// A topic's rich description as the editor takes it: the stored node-form array; anything else
// (none yet, or a document of another shape) starts an empty one.
export function descriptionDocument(topic: TopicDto): unknown[] {
  const stored: unknown = topic.descriptionNodes;
  return Array.isArray(stored) ? stored : [];
}

function keepDetail(topic: TopicDto): void {
  const next = new Map(topicDetails.value);
  next.set(topic.id, topic);
  topicDetails.value = next;
}

// Changes the topic wherever the page holds it: in its project's list and read whole.
function changeTopic(projectId: string, id: string, update: (topic: TopicDto) => TopicDto): void {
  topics.change(projectId, (list) => list.map((topic) => (topic.id === id ? update(topic) : topic)));
  const detail = topicDetails.value.get(id);
  if (detail) keepDetail(update(detail));
  forgetLookup("topics", id);
}

// A list entry carries neither links nor content, as the backend's listing does not.
function listed(topic: TopicDto): TopicDto {
  const { links: _links, nodes: _nodes, ...rest } = topic;
  return rest;
}

export async function loadTopics(projectId: string): Promise<void> {
  const list = await attempt("Couldn't list the topics", () =>
    takeAhead(`topics:${projectId}`, () => listTopics({ projectId })),
  );
  if (list) topics.set(projectId, list);
}

// The project's topics as held, listed once when they are not (or anew when `again`); rejects when
// they cannot be read.
export function topicsOf(projectId: string, again = false): Promise<readonly TopicDto[]> {
  return topics.read(projectId, () => listTopics({ projectId }), again);
}

export async function loadTopic(id: string): Promise<TopicDto | undefined> {
  const topic = await attempt("Couldn't read the topic", () => takeAhead(`topic:${id}`, () => getTopic({ id })));
  if (topic) keepDetail(topic);
  return topic;
}

export async function addTopic(projectId: string, name: string, description: string): Promise<TopicDto | undefined> {
  const outcome = await write(writeKey({ kind: "topics", projectId }), "Couldn't create the topic", () =>
    createTopic({ projectId, name, description }),
  );
  if (!outcome.ok) return undefined;
  topics.change(projectId, (list) => replaced(list, listed(outcome.value)));
  keepDetail(outcome.value);
  return outcome.value;
}

export async function editTopic(topic: TopicDto, name: string, description: string): Promise<boolean> {
  const outcome = await write(
    writeKey({ kind: "topics", projectId: topic.projectId }),
    "Couldn't change the topic",
    () => updateTopic({ id: topic.id, name, description }),
  );
  if (!outcome.ok) return false;
  const { name: storedName, description: storedDescription, updatedAt } = outcome.value;
  changeTopic(topic.projectId, topic.id, (entry) => ({
    ...entry,
    name: storedName,
    description: storedDescription,
    updatedAt,
  }));
  return true;
}

export async function closeWith(topic: TopicDto, resolution: string): Promise<boolean> {
  const outcome = await write(
    writeKey({ kind: "topics", projectId: topic.projectId }),
    "Couldn't close the topic",
    () => closeTopic({ id: topic.id, resolution }),
  );
  if (!outcome.ok) return false;
  changeTopic(topic.projectId, topic.id, (entry) => ({ ...entry, state: "closed", resolution }));
  const before = topic.resolution;
  offerUndo(`Topic “${topic.name}” closed`, async () => {
    if (!(await reopen(topic, false))) return false;
    return before === resolution || changeResolution(topic, before);
  });
  return true;
}

export async function reopen(topic: TopicDto, announce = true): Promise<boolean> {
  const outcome = await write(
    writeKey({ kind: "topics", projectId: topic.projectId }),
    "Couldn't reopen the topic",
    () => reopenTopic({ id: topic.id }),
  );
  if (!outcome.ok) return false;
  changeTopic(topic.projectId, topic.id, (entry) => ({ ...entry, state: "open" }));
  if (announce) confirm(`Topic “${topic.name}” reopened`);
  return true;
}

export async function changeResolution(topic: TopicDto, resolution: string): Promise<boolean> {
  const outcome = await write(
    writeKey({ kind: "topics", projectId: topic.projectId }),
    "Couldn't change the resolution",
    () => setTopicResolution({ id: topic.id, resolution }),
  );
  if (!outcome.ok) return false;
  changeTopic(topic.projectId, topic.id, (entry) => ({ ...entry, resolution }));
  return true;
}

// Sends the rich description exactly as the editor produced it, as JSON text. The editor's saving
// (SavedRichText) runs it through the write queue under the topic's key.
export async function saveDescription(topic: Pick<TopicDto, "id" | "projectId">, document: unknown): Promise<void> {
  await saveTopicDescriptionNodes({ topicId: topic.id, nodesJson: JSON.stringify(document) });
  const detail = topicDetails.value.get(topic.id);
  if (detail) keepDetail({ ...detail, descriptionNodes: document as TopicDto["descriptionNodes"] });
}

export async function removeTopic(topic: TopicDto): Promise<boolean> {
  const outcome = await write(
    writeKey({ kind: "topics", projectId: topic.projectId }),
    "Couldn't delete the topic",
    () => deleteTopic({ id: topic.id }),
  );
  if (!outcome.ok) return false;
  topics.change(topic.projectId, (list) => list.filter((entry) => entry.id !== topic.id));
  const next = new Map(topicDetails.value);
  next.delete(topic.id);
  topicDetails.value = next;
  forgetLookup("topics", topic.id);
  topicRemoved(topic.id);
  confirm(`Topic “${topic.name}” deleted`);
  return true;
}

// ---- Links ----

// The kinds of record a topic links to, in the order the picker offers them.
export const linkTypes = ["wiki", "meeting", "actor", "task", "deadline"] as const;
export type LinkType = (typeof linkTypes)[number];

export const linkTypeLabels: Record<LinkType, string> = {
  wiki: "Wiki page",
  meeting: "Meeting note",
  actor: "Person",
  task: "Task",
  deadline: "Deadline",
};

const linkSections: Record<LinkType, string> = {
  wiki: "wiki",
  meeting: "meetings",
  actor: "actors",
  task: "tasks",
  deadline: "deadlines",
};

// Where a link leads: the record in its view of the topic's project; null for a type no view shows.
export function linkRoute(link: Pick<TopicLinkDto, "resourceType" | "resourceId">, projectId: string): Route | null {
  const section = linkSections[link.resourceType as LinkType];
  return section ? { name: "project", id: projectId, section, item: link.resourceId } : null;
}

export interface LinkCandidate {
  type: LinkType;
  id: string;
  title: string;
  detail?: string;
}

// What the picker offers for `query`: the records of every kind whose title holds each word typed,
// kinds in their fixed order, each kind's records as listed.
export function matchingCandidates(candidates: readonly LinkCandidate[], query: string): LinkCandidate[] {
  const words = query
    .toLocaleLowerCase()
    .split(/\s+/)
    .filter((word) => word !== "");
  const matching = candidates.filter((candidate) => {
    const title = candidate.title.toLocaleLowerCase();
    return words.every((word) => title.includes(word));
  });
  return linkTypes.flatMap((type) => matching.filter((candidate) => candidate.type === type));
}

// Changes the links of the topic as read whole; the list holds no links.
function changeLinks(topic: TopicDto, update: (links: TopicLinkDto[]) => TopicLinkDto[]): void {
  const detail = topicDetails.value.get(topic.id);
  if (!detail) return;
  const links = update(detail.links ?? []);
  const { links: _, ...rest } = detail;
  keepDetail(links.length > 0 ? { ...rest, links } : rest);
  forgetLookup("topics", topic.id);
}

export async function addLink(topic: TopicDto, candidate: LinkCandidate): Promise<boolean> {
  const outcome = await write(writeKey({ kind: "topics", projectId: topic.projectId }), "Couldn't add the link", () =>
    addTopicLink({
      topicId: topic.id,
      resourceId: candidate.id,
      resourceType: candidate.type,
      resourceTitle: candidate.title,
    }),
  );
  if (!outcome.ok) return false;
  changeLinks(topic, (links) => [...links, outcome.value]);
  return true;
}

export async function removeLink(topic: TopicDto, link: TopicLinkDto): Promise<boolean> {
  const outcome = await write(
    writeKey({ kind: "topics", projectId: topic.projectId }),
    "Couldn't remove the link",
    () => removeTopicLink({ topicId: topic.id, linkId: link.id }),
  );
  if (!outcome.ok) return false;
  changeLinks(topic, (links) => links.filter((existing) => existing.id !== link.id));
  offerUndo(`Link to “${link.resourceTitle}” removed`, () =>
    addLink(topic, { type: link.resourceType as LinkType, id: link.resourceId, title: link.resourceTitle }),
  );
  return true;
}
