// Where in the page a record is shown: the route of a content context, and of each kind of source
// a wiki page's backlinks name. A project's views take the record's id as the route's item
// ("#/project/<project>/meetings/<meeting id>") and, for a content block, its node id after it.
import type { BacklinkDto } from "../backend/commands";
import type { Route } from "./router";

const sectionOfContext: Record<string, string> = {
  wiki: "wiki",
  meeting: "meetings",
  task: "tasks",
  topic: "topics",
  standup: "standups",
};

export function contextRoute(contextType: string, contextId: string, projectId: string, nodeId?: string): Route {
  if (contextType === "project") {
    return nodeId
      ? { name: "project", id: projectId, section: "home", item: "content", anchor: nodeId }
      : { name: "project", id: projectId, section: "home" };
  }
  const route: Route = {
    name: "project",
    id: projectId,
    section: sectionOfContext[contextType] ?? contextType,
    item: contextId,
  };
  if (nodeId) route.anchor = nodeId;
  return route;
}

// The route of a backlink's source, or null for a task whose project is not known.
export function backlinkRoute(backlink: BacklinkDto): Route | null {
  switch (backlink.kind) {
    case "page":
      return contextRoute("wiki", backlink.id, backlink.project.id);
    case "meeting":
      return contextRoute("meeting", backlink.id, backlink.project.id);
    case "topic":
      return contextRoute("topic", backlink.id, backlink.project.id);
    case "thread":
      return {
        name: "project",
        id: backlink.project.id,
        section: "topics",
        item: backlink.topicId,
        anchor: backlink.threadId,
      };
    case "standup":
      return { name: "project", id: backlink.project.id, section: "standups", item: backlink.day };
    case "home":
      return { name: "project", id: backlink.project.id, section: "home" };
    case "task":
      return backlink.project.state === "none" ? null : contextRoute("task", backlink.id, backlink.project.id);
  }
}
