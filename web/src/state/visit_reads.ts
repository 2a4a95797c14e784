// What a place's view reads as it opens, started as the address changes: the view asks for the
// same things as it mounts and takes these answers (ahead.ts), so a list, the record it names and
// that record's content travel together instead of one after another, each a frame after the last.
// Where the view shows a record it finds in its list (the first, or a standup named by its day),
// that record's reads start as soon as the list has come, before the view has drawn it, or at once
// when the page holds the list already.
// Nothing is read ahead while changes are being stored, so that no read overtakes a write.
import {
  getNodeTree,
  getTopic,
  listActors,
  listDeadlines,
  listMeetings,
  listStandups,
  listThreads,
  listTopics,
  listWikiPages,
} from "../backend/commands";
import type { MeetingNoteDto, TopicDto, WikiPageDto } from "../backend/commands";
import { readAhead, dropAhead } from "./ahead";
import { nodeDefinitions, treeKey, type ContentContext } from "./content";
import { unstoredDocuments } from "./content_saves";
import { route, type Route } from "./router";
import { meetings } from "./meetings";
import { projectStandups, shownStandup, standupOrder } from "./standups";
import { today } from "./time_and_order";
import { topics, topicsIn } from "./topics";
import { pageTree, wikiPages } from "./wiki";
import { gate } from "./upgrade";
import { saveState } from "./writes";

type ProjectRoute = Route & { name: "project" };

function readTree(context: Pick<ContentContext, "contextId" | "contextType">): void {
  readAhead(treeKey(context), () => getNodeTree({ contextId: context.contextId, contextType: context.contextType }));
  void nodeDefinitions().catch(() => undefined);
}

// Whether reads may start now for the place `current` the person is still at.
function mayReadFor(current: Route): boolean {
  if (route.value !== current || gate.value.kind !== "open") return false;
  return saveState.value !== "saving" && !unstoredDocuments().waiting;
}

// Reads the list under `key`, and the reads of the record the view shows first, `first` of the
// list: at once from the list the page holds already (`held`: the view draws that record at once,
// but would ask for what it shows only once its first frame is painted), else once the list has
// come, the person still at `current`.
function readListThenFirst<T>(
  current: Route,
  key: string,
  list: () => Promise<T[]>,
  held: readonly T[] | undefined,
  first: (listed: readonly T[]) => string | undefined,
  readsOfFirst: (id: string) => void,
): void {
  readAhead(key, () => {
    const answer = list();
    if (held === undefined) {
      answer.then(
        (listed) => {
          const id = first(listed);
          if (id !== undefined && mayReadFor(current)) readsOfFirst(id);
        },
        () => undefined,
      );
    }
    return answer;
  });
  const id = held !== undefined ? first(held) : undefined;
  if (id !== undefined) readsOfFirst(id);
}

function readTopic(id: string, withTree: boolean): void {
  readAhead(`topic:${id}`, () => getTopic({ id }));
  readAhead(`threads:${id}`, () => listThreads({ topicId: id }));
  if (withTree) readTree({ contextId: id, contextType: "topic" });
}

const firstPage = (pages: readonly WikiPageDto[]) => pageTree(pages)[0]?.page.id;
const firstMeeting = (list: readonly MeetingNoteDto[]) => list[0]?.id;
const firstOpenTopic = (list: readonly TopicDto[]) => topicsIn(list, "open")[0]?.id;

// The reads of `current`'s first drawing, leaving out what its view holds already because it stays
// (another record of the same list).
function readsOf(previous: Route | null, current: ProjectRoute): void {
  const { id, section, item, anchor } = current;
  const before = previous?.name === "project" ? previous : null;
  const sameView = before !== null && before.id === id && before.section === section;
  const sameItem = sameView && before.item === item;
  switch (section) {
    case "home":
      if (sameView) return;
      readTree({ contextId: id, contextType: "project" });
      readAhead(`deadlines:${id}`, () => listDeadlines({ projectId: id }));
      return;
    case "wiki":
      if (!sameView) {
        readListThenFirst(
          current,
          `wiki:${id}`,
          () => listWikiPages({ projectId: id }),
          wikiPages.value.get(id),
          (pages) => (item === undefined ? firstPage(pages) : undefined),
          (page) => readTree({ contextId: page, contextType: "wiki" }),
        );
      }
      if (item !== undefined && !sameItem) readTree({ contextId: item, contextType: "wiki" });
      return;
    case "meetings":
      if (!sameView) {
        readListThenFirst(
          current,
          `meetings:${id}`,
          () => listMeetings({ projectId: id }),
          meetings.of(id),
          (list) => (item === undefined ? firstMeeting(list) : undefined),
          (meeting) => readTree({ contextId: meeting, contextType: "meeting" }),
        );
      }
      if (item !== undefined && !sameItem) readTree({ contextId: item, contextType: "meeting" });
      return;
    case "topics":
      if (!sameView) {
        readListThenFirst(
          current,
          `topics:${id}`,
          () => listTopics({ projectId: id }),
          topics.of(id),
          (list) => (item === undefined ? firstOpenTopic(list) : undefined),
          (topic) => readTopic(topic, true),
        );
      }
      if (item === undefined || sameItem) return;
      // An anchor names a thread (drawn instead of the topic) or a block of the topic's content.
      readTopic(item, anchor === undefined);
      return;
    case "actors":
      if (!sameView) readAhead(`actors:${id}`, () => listActors({ projectId: id }));
      return;
    case "deadlines":
      if (!sameView) readAhead(`deadlines:${id}`, () => listDeadlines({ projectId: id }));
      return;
    case "standups":
      if (!sameView) {
        readListThenFirst(
          current,
          `standups:${id}`,
          () => listStandups({ projectId: id }),
          projectStandups.value.get(id),
          (list) => shownStandup(standupOrder(list, today()), item)?.id,
          (standup) => readTree({ contextId: standup, contextType: "standup" }),
        );
      }
      return;
  }
}

// Follows the address from now on.
export function readAheadOfVisits(): void {
  let previous: Route | null = null;
  route.subscribe((current) => {
    const before = previous;
    previous = current;
    dropAhead();
    if (gate.value.kind !== "open" || current.name !== "project") return;
    if (saveState.value === "saving" || unstoredDocuments().waiting) return;
    readsOf(before, current);
  });
}
