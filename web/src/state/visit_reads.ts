// What a place's view reads as it opens, started as the address changes: the view asks for the
// same things as it mounts and takes these answers (ahead.ts), so a list, the record it names and
// that record's content travel together instead of one after another, each a frame after the last.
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
import { readAhead, dropAhead } from "./ahead";
import { nodeDefinitions, treeKey, type ContentContext } from "./content";
import { unstoredDocuments } from "./content_saves";
import { route, type Route } from "./router";
import { gate } from "./upgrade";
import { saveState } from "./writes";

type ProjectRoute = Route & { name: "project" };

function readTree(context: Pick<ContentContext, "contextId" | "contextType">): void {
  readAhead(treeKey(context), () => getNodeTree({ contextId: context.contextId, contextType: context.contextType }));
  void nodeDefinitions().catch(() => undefined);
}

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
      if (!sameView) readAhead(`wiki:${id}`, () => listWikiPages({ projectId: id }));
      if (item !== undefined && !sameItem) readTree({ contextId: item, contextType: "wiki" });
      return;
    case "meetings":
      if (!sameView) readAhead(`meetings:${id}`, () => listMeetings({ projectId: id }));
      if (item !== undefined && !sameItem) readTree({ contextId: item, contextType: "meeting" });
      return;
    case "topics":
      if (!sameView) readAhead(`topics:${id}`, () => listTopics({ projectId: id }));
      if (item === undefined || sameItem) return;
      readAhead(`topic:${item}`, () => getTopic({ id: item }));
      readAhead(`threads:${item}`, () => listThreads({ topicId: item }));
      // An anchor names a thread (drawn instead of the topic) or a block of the topic's content.
      if (anchor === undefined) readTree({ contextId: item, contextType: "topic" });
      return;
    case "actors":
      if (!sameView) readAhead(`actors:${id}`, () => listActors({ projectId: id }));
      return;
    case "deadlines":
      if (!sameView) readAhead(`deadlines:${id}`, () => listDeadlines({ projectId: id }));
      return;
    case "standups":
      if (!sameView) readAhead(`standups:${id}`, () => listStandups({ projectId: id }));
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
