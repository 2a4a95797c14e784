import { test } from "node:test";
import assert from "node:assert/strict";
import { FakeBackend } from "./fake_backend";
import type { TopicDto } from "../src/backend/commands";
import {
  closeWith,
  descriptionDocument,
  linkRoute,
  loadTopic,
  matchingCandidates,
  reopen,
  saveDescription,
  topicDetails,
  topics,
  topicsIn,
  type LinkCandidate,
} from "../src/state/topics";

function topic(id: string, state = "open", resolution = ""): TopicDto {
  return {
    id,
    projectId: "p",
    name: `Topic ${id}`,
    description: "",
    state,
    resolution,
    createdAt: "2025-01-01T00:00:00Z",
    updatedAt: "2025-01-01T00:00:00Z",
  };
}

test("topics split into open and closed; any state but closed counts as open", () => {
  const list = [topic("a"), topic("b", "closed"), topic("c", "parked"), topic("d", "Closed")];
  assert.deepEqual(
    topicsIn(list, "open").map((entry) => entry.id),
    ["a", "c", "d"],
  );
  assert.deepEqual(
    topicsIn(list, "closed").map((entry) => entry.id),
    ["b"],
  );
});

test("a link opens its record in the view of its kind", () => {
  const cases: [string, string | null][] = [
    ["wiki", "wiki"],
    ["meeting", "meetings"],
    ["actor", "actors"],
    ["task", "tasks"],
    ["deadline", "deadlines"],
    ["project", null],
  ];
  for (const [resourceType, section] of cases) {
    const route = linkRoute({ resourceType, resourceId: "r1" }, "p");
    assert.deepEqual(route, section ? { name: "project", id: "p", section, item: "r1" } : null, resourceType);
  }
});

test("the picker offers every kind in its order, each word typed narrowing it", () => {
  const candidates: LinkCandidate[] = [
    { type: "deadline", id: "d", title: "Launch review" },
    { type: "wiki", id: "w", title: "Launch plan" },
    { type: "actor", id: "a", title: "Lana Reviewer" },
    { type: "task", id: "t", title: "Plan the launch party" },
  ];
  assert.deepEqual(
    matchingCandidates(candidates, "").map((entry) => entry.id),
    ["w", "a", "t", "d"],
  );
  assert.deepEqual(
    matchingCandidates(candidates, "LAUNCH").map((entry) => entry.id),
    ["w", "t", "d"],
  );
  assert.deepEqual(
    matchingCandidates(candidates, "plan launch").map((entry) => entry.id),
    ["w", "t"],
  );
  assert.deepEqual(
    matchingCandidates(candidates, "review").map((entry) => entry.id),
    ["a", "d"],
  );
});

test("closing moves a topic to Closed with its resolution; reopening keeps the resolution", async () => {
  const backend = new FakeBackend();
  let stored = topic("t1");
  backend
    .on("get_topic", () => stored)
    .on("close_topic", (args) => {
      stored = { ...stored, state: "closed", resolution: String(args.resolution) };
      return null;
    })
    .on("reopen_topic", () => {
      stored = { ...stored, state: "open" };
      return null;
    });
  topics.set("p", [stored]);
  await loadTopic("t1");
  assert.ok(await closeWith(stored, "Use SQLite"));
  assert.deepEqual(
    topicsIn(topics.of("p")!, "closed").map((entry) => entry.resolution),
    ["Use SQLite"],
  );
  assert.equal(topicDetails.value.get("t1")!.state, "closed");
  assert.ok(await reopen(topics.of("p")![0]!));
  assert.deepEqual(
    [topics.of("p")![0]!.state, topics.of("p")![0]!.resolution, topicDetails.value.get("t1")!.resolution],
    ["open", "Use SQLite", "Use SQLite"],
  );
  assert.deepEqual(backend.names(), ["get_topic", "close_topic", "reopen_topic"]);
});

test("the rich description is sent as exactly the JSON the editor produced, and kept with the topic", async () => {
  const backend = new FakeBackend().on("save_topic_description_nodes", () => null).on("get_topic", () => topic("t2"));
  await loadTopic("t2");
  const document = [
    {
      type: "urn:hd:node:rtt:paragraph",
      children: [{ type: "urn:hd:node:rtt:text", text: 'Ünïcode "quoted" </script>' }],
    },
    { type: "urn:hd:node:rtt:future-kind", attrs: { kept: [1, null] } },
  ];
  await saveDescription({ id: "t2", projectId: "p" }, document);
  assert.deepEqual(backend.calls.at(-1)!.args, { topicId: "t2", nodesJson: JSON.stringify(document) });
  assert.deepEqual(descriptionDocument(topicDetails.value.get("t2")!), document);
  assert.deepEqual(
    descriptionDocument({
      ...topic("t3"),
      descriptionNodes: { not: "a list" } as unknown as TopicDto["descriptionNodes"],
    }),
    [],
  );
});
