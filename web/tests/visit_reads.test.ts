import { test } from "node:test";
import assert from "node:assert/strict";
import { dropAllCaches } from "../src/state/caches";
import { loadTree } from "../src/state/content";
import { route } from "../src/state/router";
import { loadMeetings } from "../src/state/meetings";
import { loadStandups } from "../src/state/standups";
import { loadThreads } from "../src/state/threads";
import { loadTopic, loadTopics, topicDetails, topics } from "../src/state/topics";
import { gate } from "../src/state/upgrade";
import { readAheadOfVisits } from "../src/state/visit_reads";
import { loadWikiPages } from "../src/state/wiki";
import { write } from "../src/state/writes";
import { writeKey } from "../src/state/write_keys";
import { FakeBackend } from "./fake_backend";
import { topicRecord } from "./records";

const topic = topicRecord("t1", "Venue");
const closedTopic = topicRecord("t0", "Catering", { state: "closed" });
const times = { createdAt: "2024-01-01T00:00:00Z", updatedAt: "2024-01-01T00:00:00Z" };
// A child page listed before its parent: the wiki shows the first page at the top of its tree.
const pages = [
  { id: "w2", projectId: "p1", parentPageId: "w1", title: "Child", position: 0, ...times },
  { id: "w1", projectId: "p1", title: "Top", position: 0, ...times },
];
// Standups show the latest day first, whatever the list's order.
const standups = [
  { id: "s1", projectId: "p1", day: "2024-01-01", ...times },
  { id: "s2", projectId: "p1", day: "2024-03-01", ...times },
];
const notes = [
  { id: "m2", projectId: "p1", title: "Latest", date: "2024-02-01", ...times },
  { id: "m1", projectId: "p1", title: "Earlier", date: "2024-01-01", ...times },
];

function backend(): FakeBackend {
  return new FakeBackend()
    .on("list_topics", () => [topic])
    .on("get_topic", () => topic)
    .on("list_threads", () => [])
    .on("get_node_tree", () => [])
    .on("get_node_definitions", () => [])
    .on("list_meetings", () => notes)
    .on("list_wiki_pages", () => pages)
    .on("list_standups", () => standups);
}

readAheadOfVisits();

function fresh(): FakeBackend {
  route.value = { name: "projects" };
  dropAllCaches();
  gate.value = { kind: "open" };
  return backend();
}

// What the topic view asks for as it opens on `id`.
async function openTopic(id: string, withList = true): Promise<void> {
  if (withList) await loadTopics("p1");
  await Promise.all([
    loadTopic(id),
    loadThreads(id),
    loadTree({ contextId: id, contextType: "topic", projectId: "p1" }),
  ]);
}

test("a topic's address starts its list, the topic, its threads and its content at once, and the view takes them", async () => {
  const fake = fresh();
  route.value = { name: "project", id: "p1", section: "topics", item: "t1" };
  const ahead = fake
    .names()
    .filter((name) => name !== "get_node_definitions")
    .sort();
  assert.deepEqual(ahead, ["get_node_tree", "get_topic", "list_threads", "list_topics"]);
  await openTopic("t1");
  assert.deepEqual(topics.of("p1"), [topic]);
  assert.equal(topicDetails.value.get("t1")?.id, "t1");
  // Nothing was asked again (besides the table of node kinds, asked once for the program's life).
  assert.deepEqual(
    fake
      .names()
      .filter((name) => name !== "get_node_definitions")
      .sort(),
    ahead,
  );
  // A read started ahead is taken once: the next asking reads anew.
  await loadTopics("p1");
  assert.equal(fake.names().filter((name) => name === "list_topics").length, 2);
});

test("another topic of the list shown reads that topic alone, and an address elsewhere drops what was not taken", async () => {
  const fake = fresh();
  route.value = { name: "project", id: "p1", section: "topics", item: "t1" };
  await openTopic("t1");
  const before = fake.calls.length;
  route.value = { name: "project", id: "p1", section: "topics", item: "t2" };
  assert.deepEqual(fake.names().slice(before).sort(), ["get_node_tree", "get_topic", "list_threads"]);
  route.value = { name: "settings", tab: "data" };
  const after = fake.calls.length;
  await openTopic("t2", false);
  assert.deepEqual(fake.names().slice(after).sort(), ["get_node_tree", "get_topic", "list_threads"]);
});

test("nothing is read ahead while a change is being stored or before the workspace opens", async () => {
  const fake = fresh();
  let finish = () => {};
  const held = write(
    writeKey({ kind: "topics", projectId: "p1" }),
    "Couldn't change the topic",
    () => new Promise<void>((resolve) => (finish = resolve)),
  );
  route.value = { name: "project", id: "p1", section: "meetings", item: "m1" };
  assert.deepEqual(fake.names(), []);
  // The write's work starts in its turn, a moment later.
  await new Promise((resolve) => setTimeout(resolve, 10));
  finish();
  await held;
  route.value = { name: "projects" };
  gate.value = { kind: "checking" };
  route.value = { name: "project", id: "p1", section: "meetings", item: "m1" };
  assert.deepEqual(fake.names(), []);
});

test("a change stored after a read started ahead makes the view read anew, not take what the change replaced", async () => {
  const fake = fresh();
  route.value = { name: "project", id: "p1", section: "topics" };
  assert.deepEqual(fake.names(), ["list_topics"]);
  await write(writeKey({ kind: "topics", projectId: "p1" }), "Couldn't change the topic", async () => {});
  await loadTopics("p1");
  assert.deepEqual(fake.names(), ["list_topics", "list_topics"]);
});

// A section's address without a record: the reads of the record its view shows first, and the
// loaders of that view.
const firstRecordCases = [
  {
    section: "wiki",
    hold: () => loadWikiPages("p1"),
    reads: [["get_node_tree", "w1"]],
    open: () => loadWikiPages("p1").then(() => loadTree({ contextId: "w1", contextType: "wiki", projectId: "p1" })),
  },
  {
    section: "meetings",
    hold: () => loadMeetings("p1"),
    reads: [["get_node_tree", "m2"]],
    open: () => loadMeetings("p1").then(() => loadTree({ contextId: "m2", contextType: "meeting", projectId: "p1" })),
  },
  {
    section: "topics",
    hold: () => loadTopics("p1"),
    reads: [
      ["get_node_tree", "t1"],
      ["get_topic", "t1"],
      ["list_threads", "t1"],
    ],
    open: () => openTopic("t1"),
  },
  {
    section: "standups",
    hold: () => loadStandups("p1"),
    reads: [["get_node_tree", "s2"]],
    open: () => loadStandups("p1").then(() => loadTree({ contextId: "s2", contextType: "standup", projectId: "p1" })),
  },
] as const;

// The reads asked from call `from` on, but the table of node kinds: [command, record id], sorted.
function readsFrom(fake: FakeBackend, from: number): string[][] {
  return fake.calls
    .slice(from)
    .filter((call) => call.name !== "get_node_definitions")
    .map((call) => [call.name, String(call.args.contextId ?? call.args.id ?? call.args.topicId)])
    .sort();
}

test("a section's address without a record reads the record its view shows first once the list has come", async () => {
  for (const { section, reads, open } of firstRecordCases) {
    const fake = fresh().on("list_topics", () => [closedTopic, topic]);
    route.value = { name: "project", id: "p1", section };
    assert.equal(fake.calls.length, 1, section);
    await new Promise((resolve) => setTimeout(resolve, 0));
    assert.deepEqual(readsFrom(fake, 1), reads, section);
    const before = fake.calls.length;
    await open();
    assert.deepEqual(fake.names().slice(before), [], `${section}: the view took what was read ahead`);
  }
});

test("nothing of the first record is read when the person has gone elsewhere before the list came", async () => {
  for (const { section } of firstRecordCases) {
    const fake = fresh();
    route.value = { name: "project", id: "p1", section };
    route.value = { name: "settings", tab: "data" };
    await new Promise((resolve) => setTimeout(resolve, 0));
    assert.deepEqual(fake.names(), [fake.names()[0]], section);
  }
});

test("a view that holds its list already has the record it shows read at once, and takes those reads", async () => {
  for (const { section, hold, reads, open } of firstRecordCases) {
    const fake = fresh().on("list_topics", () => [closedTopic, topic]);
    await hold();
    const before = fake.calls.length;
    route.value = { name: "project", id: "p1", section };
    // Asked as the address changes, before any answer: the list anew and the held first record.
    assert.deepEqual(readsFrom(fake, before + 1), reads, section);
    const taken = fake.calls.length;
    await open();
    assert.deepEqual(fake.names().slice(taken), [], `${section}: the view took what was read ahead`);
  }
});
