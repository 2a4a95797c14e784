import { test } from "node:test";
import assert from "node:assert/strict";
import { FakeBackend } from "./fake_backend";
import {
  failedDocuments,
  flushSaves,
  retrySave,
  saveStateOf,
  scheduleSave,
  unstoredContent,
} from "../src/state/content_saves";
import type { ContentContext } from "../src/state/content";

const settle = (ms = 0) => new Promise((resolve) => setTimeout(resolve, ms));

function gate() {
  let open!: () => void;
  const opened = new Promise<void>((resolve) => (open = resolve));
  return { opened, open };
}

// A backend whose update_node_content answers only when the test lets it, recording each call.
function backendWithSlowSaves() {
  const backend = new FakeBackend();
  const saves: { id: string; content: unknown; done: ReturnType<typeof gate>; fail?: string }[] = [];
  const outcomes: (string | null)[] = [];
  backend.on("update_node_content", async (args) => {
    const save = { id: String(args.id), content: args.content, done: gate() };
    saves.push(save);
    await save.done.opened;
    const refusal = outcomes.shift();
    if (refusal) throw new Error(refusal);
    return null;
  });
  return { backend, saves, outcomes };
}

let contextCount = 0;
function freshContext(): ContentContext {
  return { contextId: `page-${++contextCount}`, contextType: "wiki", projectId: "p" };
}

test("one save is on its way per node; what was written meanwhile follows, latest only", async () => {
  const { saves } = backendWithSlowSaves();
  const context = freshContext();
  let text = "a";
  const produce = () => ({ nodes: [text] });
  scheduleSave(context, "n1", produce, { delayMs: 1 });
  await settle(10);
  assert.equal(saves.length, 1, "the first pause sends");
  for (const next of ["ab", "abc", "abcd"]) {
    text = next;
    scheduleSave(context, "n1", produce, { delayMs: 1 });
    await settle(10);
  }
  assert.equal(saves.length, 1, "no second save while the first is on its way");
  assert.equal(saveStateOf(context, "n1").value, "saving");
  saves[0]!.done.open();
  await settle(10);
  assert.equal(saves.length, 2, "the latest content follows when the first settles");
  assert.deepEqual(saves[1]!.content, { nodes: ["abcd"] });
  saves[1]!.done.open();
  await settle(10);
  assert.equal(saveStateOf(context, "n1").value, "saved");
});

test("after a failed save, the next pause in the writing sends everything again; Retry sends at once", async () => {
  const { saves, outcomes } = backendWithSlowSaves();
  const context = freshContext();
  let text = "draft";
  const produce = () => ({ nodes: [text] });
  outcomes.push("cannot write: disk full");
  scheduleSave(context, "n1", produce, { delayMs: 1 });
  await settle(10);
  saves[0]!.done.open();
  await settle(10);
  assert.equal(saveStateOf(context, "n1").value, "failed");
  await settle(20);
  assert.equal(saves.length, 1, "without more writing, nothing is sent until Retry");
  // Typing on: no save per key, one once the keys pause, carrying what the failed save held too.
  for (const next of ["draft,", "draft, lo", "draft, longer"]) {
    text = next;
    scheduleSave(context, "n1", produce, { delayMs: 30 });
    await settle(5);
    assert.equal(
      saveStateOf(context, "n1").value,
      "failed",
      "the failure shows, with Retry, until a save gets through",
    );
  }
  assert.equal(saves.length, 1, "no save while the keys keep coming");
  await settle(60);
  assert.equal(saves.length, 2, "the pause sends it again");
  assert.deepEqual(saves[1]!.content, { nodes: ["draft, longer"] });
  outcomes.push("cannot write: disk full");
  saves[1]!.done.open();
  await settle(10);
  assert.equal(saveStateOf(context, "n1").value, "failed");
  retrySave(context, "n1");
  await settle(5);
  assert.equal(saves.length, 3, "Retry sends at once");
  assert.deepEqual(saves[2]!.content, { nodes: ["draft, longer"] }, "Retry sends everything written");
  saves[2]!.done.open();
  await settle(10);
  assert.equal(saveStateOf(context, "n1").value, "saved");
  assert.equal(unstoredContent(context, "n1"), undefined);
});

test("what is typed while a save that fails is on its way is kept, not the older text it carried", async () => {
  const { saves, outcomes } = backendWithSlowSaves();
  const context = freshContext();
  let text = "Agreed.";
  const produce = () => ({ nodes: [text] });
  scheduleSave(context, "n1", produce, { delayMs: 1 });
  await settle(10);
  assert.equal(saves.length, 1, "the save is on its way");
  text = "Agreed. Bring boots.";
  scheduleSave(context, "n1", produce, { delayMs: 60_000 });
  outcomes.push("disk full");
  saves[0]!.done.open();
  await settle(10);
  assert.equal(saveStateOf(context, "n1").value, "failed");
  // The editor is opened again: it starts from the newest text, and the next save carries it.
  assert.deepEqual(unstoredContent(context, "n1"), { nodes: ["Agreed. Bring boots."] });
  retrySave(context, "n1");
  await settle(5);
  assert.deepEqual(saves[1]!.content, { nodes: ["Agreed. Bring boots."] });
  saves[1]!.done.open();
  await settle(10);
  assert.equal(saveStateOf(context, "n1").value, "saved");
});

test("edits of two blocks of one record reach the backend one after the other, both", async () => {
  const { saves } = backendWithSlowSaves();
  const context = freshContext();
  scheduleSave(context, "first", () => ({ body: "one" }), { delayMs: 1 });
  scheduleSave(context, "second", () => ({ body: "two" }), { delayMs: 1 });
  await settle(10);
  assert.deepEqual(
    saves.map((save) => save.id),
    ["first"],
    "the record's second change waits for the first",
  );
  saves[0]!.done.open();
  await settle(10);
  assert.deepEqual(
    saves.map((save) => save.id),
    ["first", "second"],
  );
  saves[1]!.done.open();
  await settle(10);
});

test("leaving sends what is pending at once, without waiting for the pause", async () => {
  const { saves } = backendWithSlowSaves();
  const context = freshContext();
  scheduleSave(context, "n1", () => ({ nodes: ["kept"] }), { delayMs: 60_000 });
  const flushed = flushSaves(context);
  await settle(5);
  assert.equal(saves.length, 1);
  saves[0]!.done.open();
  await flushed;
  assert.equal(saveStateOf(context, "n1").value, "saved");
});

test("what a failed save kept stays the node's until a save of it succeeds, across a reopened editor", async () => {
  const { saves, outcomes } = backendWithSlowSaves();
  const context = freshContext();
  // The first editor: "kept" is stored, then " and this" is typed while saves fail.
  let first = { nodes: ["kept"] };
  scheduleSave(context, "n1", () => first, { delayMs: 1 });
  await settle(10);
  saves[0]!.done.open();
  await settle(10);
  assert.equal(unstoredContent(context, "n1"), undefined, "nothing unstored once saved");
  first = { nodes: ["kept and this"] };
  scheduleSave(context, "n1", () => first, { delayMs: 1 });
  await settle(10);
  assert.deepEqual(unstoredContent(context, "n1"), { nodes: ["kept and this"] }, "on its way, it is unstored");
  outcomes.push("disk full");
  saves[1]!.done.open();
  await settle(10);
  assert.equal(saveStateOf(context, "n1").value, "failed");
  // The editor is left: leaving sends it again, and it fails again.
  const left = flushSaves(context);
  await settle(10);
  outcomes.push("disk full");
  saves[2]!.done.open();
  await left;
  assert.deepEqual(saves[2]!.content, { nodes: ["kept and this"] });

  // Reopened, the editor starts from the kept content, not the stored one; what is typed there
  // builds on it, and the next save carries both.
  const opened = unstoredContent(context, "n1");
  assert.deepEqual(opened, { nodes: ["kept and this"] });
  assert.deepEqual(
    failedDocuments().filter((entry) => entry.key.includes(context.contextId)),
    [{ key: `node:wiki:${context.contextId}/n1`, value: { nodes: ["kept and this"] } }],
  );
  const second = { nodes: [`${(opened as { nodes: string[] }).nodes[0]}, and more`] };
  scheduleSave(context, "n1", () => second, { delayMs: 60_000 });
  await settle(10);
  assert.equal(saves.length, 3, "the next save waits for the pause");
  retrySave(context, "n1");
  await settle(10);
  assert.deepEqual(saves[3]!.content, { nodes: ["kept and this, and more"] });
  saves[3]!.done.open();
  await settle(10);
  assert.equal(saveStateOf(context, "n1").value, "saved");
  assert.equal(unstoredContent(context, "n1"), undefined);
  assert.equal(
    failedDocuments().some((entry) => entry.key.includes(context.contextId)),
    false,
  );
});

test("what is typed while a save is on its way follows once the typing pauses, or at once when leaving", async () => {
  const { saves } = backendWithSlowSaves();
  const context = freshContext();
  let text = "a";
  let produced = 0;
  const produce = () => {
    produced++;
    return { nodes: [text] };
  };
  scheduleSave(context, "n1", produce, { delayMs: 40 });
  await settle(60);
  assert.equal(saves.length, 1);
  // Typing goes on, a key every few ms, while the first save is on its way and after it settles.
  const typing = (async () => {
    for (const next of ["ab", "abc", "abcd", "abcde", "abcdef", "abcdefg"]) {
      text = next;
      scheduleSave(context, "n1", produce, { delayMs: 40 });
      await settle(10);
    }
  })();
  await settle(15);
  saves[0]!.done.open();
  await settle(15);
  assert.equal(saves.length, 1, "nothing is sent (or written) while the keys keep coming");
  assert.equal(produced, 1);
  assert.equal(saveStateOf(context, "n1").value, "waiting");
  await typing;
  await settle(80);
  assert.equal(saves.length, 2, "the pause sends");
  assert.deepEqual(saves[1]!.content, { nodes: ["abcdefg"] }, "with the last key in it");
  saves[1]!.done.open();
  await settle(5);
  assert.equal(saveStateOf(context, "n1").value, "saved");

  // Leaving right after typing does not wait for the pause, even behind a save on its way.
  text = "abcdefgh";
  scheduleSave(context, "n1", produce, { delayMs: 0 });
  await settle(5);
  assert.equal(saves.length, 3);
  text = "abcdefghi";
  scheduleSave(context, "n1", produce, { delayMs: 60_000 });
  const left = flushSaves(context);
  saves[2]!.done.open();
  await settle(5);
  assert.equal(saves.length, 4);
  assert.deepEqual(saves[3]!.content, { nodes: ["abcdefghi"] });
  saves[3]!.done.open();
  await left;
  assert.equal(saveStateOf(context, "n1").value, "saved");
});
