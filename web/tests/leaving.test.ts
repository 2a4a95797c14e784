import { test } from "node:test";
import assert from "node:assert/strict";
import { FakeBackend } from "./fake_backend";
import { scheduleDocumentSave } from "../src/state/content_saves";
import { readyToClose } from "../src/state/leaving";
import { clearErrorList, openErrors } from "../src/state/notices";
import { writeKey } from "../src/state/write_keys";
import { write } from "../src/state/writes";

const later = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// A document save that the test can make fail, recording what reached the backend.
function documentSave(key: string, stored: string[], failing: { now: boolean }) {
  return {
    key,
    writeKey: writeKey({ kind: "wiki", projectId: key }),
    action: "Couldn't save the changes",
    delayMs: 60_000,
    send: async (value: string) => {
      await later(5);
      if (failing.now) throw new Error("wiki page not found");
      stored.push(value);
    },
  };
}

test("closing sends what waits for its pause and every save it leads to, then lets the window go", async () => {
  new FakeBackend();
  const stored: string[] = [];
  const failing = { now: false };
  scheduleDocumentSave(documentSave("a", stored, failing), () => "typed just now");
  // A write under way whose end starts another save, as a record's content is made before its text.
  void write(writeKey({ kind: "wiki", projectId: "b" }), "Couldn't add the content", async () => {
    await later(10);
  }).then(() => scheduleDocumentSave({ ...documentSave("b", stored, failing), delayMs: 0 }, () => "first words"));
  assert.equal(await readyToClose(), true);
  assert.deepEqual(stored.sort(), ["first words", "typed just now"]);
});

test("a save that fails keeps the window open and says so; asking again with nothing stored since lets it go", async () => {
  new FakeBackend();
  clearErrorList();
  const stored: string[] = [];
  const failing = { now: true };
  scheduleDocumentSave(documentSave("c", stored, failing), () => "lost?");
  assert.equal(await readyToClose(), false, "the window stays open");
  assert.ok(
    openErrors.value.some((notice) => notice.action === "Tessel stayed open"),
    "the page says why",
  );
  assert.equal(await readyToClose(), true, "asked again, it lets the window go");

  // Once something was stored after the refusal, a failure keeps the window open again.
  scheduleDocumentSave(documentSave("c", stored, failing), () => "still failing");
  await write(writeKey({ kind: "wiki", projectId: "d" }), "Couldn't save", async () => undefined);
  assert.equal(await readyToClose(), false);
  failing.now = false;
  assert.equal(await readyToClose(), true, "mended, the failed save is sent again and stored");
  assert.deepEqual(stored, ["still failing"]);
});
