import { test } from "node:test";
import assert from "node:assert/strict";
import { dropAllCaches } from "../src/state/caches";
import { loadTreeNamingMentions } from "../src/editor/mention_kinds";
import type { NodeDto } from "../src/backend/commands";
import { FakeBackend } from "./fake_backend";

const times = { createdAt: "2024-01-01T00:00:00Z", updatedAt: "2024-01-01T00:00:00Z" };

function group(id: string, nodes: unknown[], parentId = "b1"): NodeDto {
  return {
    id,
    parentId,
    type: "urn:hd:node:project-content-group",
    contextId: "p1",
    contextType: "project",
    content: { nodes },
    position: 0,
    ...times,
  };
}

const mention = (type: string, id: string) => ({ type: `urn:hd:node:rtt:${type}`, attrs: { id, title: "Old" } });
const paragraph = (...children: unknown[]) => ({ type: "urn:hd:node:rtt:paragraph", children });

test("the names a tree's mentions show are asked as soon as the tree has come, each record once", async () => {
  dropAllCaches();
  let answerPage: (() => void) | null = null;
  const backend = new FakeBackend()
    .on("get_node_tree", () => [
      {
        id: "b1",
        type: "urn:hd:node:project-block",
        contextId: "p1",
        contextType: "project",
        content: {},
        position: 0,
        ...times,
        // A mention inside a list item, the same page twice, and a person.
        children: [
          group("g1", [
            paragraph(mention("wiki-mention", "w1"), { type: "urn:hd:node:rtt:text", text: " and " }),
            {
              type: "urn:hd:node:rtt:bullet-list",
              children: [{ type: "urn:hd:node:rtt:list-item", children: [paragraph(mention("wiki-mention", "w1"))] }],
            },
            paragraph({ type: "urn:hd:node:rtt:actor-mention", attrs: { id: "a1", name: "Ann", lastName: "" } }),
          ]),
        ],
      },
    ])
    // The page's answer is held back: the tree is answered before the names are.
    .on("get_wiki_page", () => new Promise((resolve) => (answerPage = () => resolve({ id: "w1", title: "New" }))))
    .on("get_actor", () => ({ id: "a1", name: "Ann", lastName: "Lee" }));
  const outcome = await loadTreeNamingMentions({ contextId: "p1", contextType: "project", projectId: "p1" });
  assert.equal(outcome.ok, true);
  assert.deepEqual(backend.names().sort(), ["get_actor", "get_node_tree", "get_wiki_page"]);
  assert.deepEqual(
    backend.calls.filter((call) => call.name === "get_wiki_page").map((call) => call.args),
    [{ id: "w1" }],
  );
  assert.ok(answerPage, "the page's name is on its way before the editor is drawn");
});
