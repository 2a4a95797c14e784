import { test } from "node:test";
import assert from "node:assert/strict";
import { FakeBackend } from "./fake_backend";
import {
  documentKey,
  flushDocumentSaves,
  keepUnstartedText,
  scheduleDocumentSave,
  unstartedText,
} from "../src/state/content_saves";
import { answerLeaveQuestion, leaveQuestion, readyToClose } from "../src/state/leaving";
import { clearErrorList, openErrors } from "../src/state/notices";
import { writeKey } from "../src/state/write_keys";
import { write } from "../src/state/writes";

const later = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// A document save that the test can make fail, recording what reached the backend.
function documentSave(key: string, stored: unknown[], failing: { now: boolean }) {
  return {
    key,
    writeKey: writeKey({ kind: "wiki", projectId: key }),
    action: "Couldn't save the changes",
    delayMs: 60_000,
    send: async (value: unknown) => {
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

test("another change that fails as the window closes keeps it open once and says so", async () => {
  new FakeBackend();
  clearErrorList();
  void write(writeKey({ kind: "wiki", projectId: "e" }), "Couldn't rename the page", async () => {
    await later(5);
    throw new Error("disk full");
  });
  assert.equal(await readyToClose(), false, "the window stays open");
  assert.ok(
    openErrors.value.some((notice) => notice.action === "Tessel stayed open"),
    "the page says why",
  );
  assert.equal(await readyToClose(), true, "asked again, it lets the window go");
});

test("words written into a record whose content could not be made are kept, and closing asks first", async () => {
  new FakeBackend().on("get_meeting", () => ({ id: "m1", title: "Kick-off" }));
  const context = { contextType: "meeting", contextId: "m1", projectId: "p" };
  keepUnstartedText(context, () => [{ type: "p", content: [{ text: "Agreed to pour" }] }]);
  assert.deepEqual(unstartedText(context), [{ type: "p", content: [{ text: "Agreed to pour" }] }]);
  assert.equal(await readyToClose(), false);
  assert.deepEqual(leaveQuestion.value?.lost, ["the meeting note “Kick-off”: “Agreed to pour”"]);
  answerLeaveQuestion(false);
  keepUnstartedText(context, null);
  assert.equal(unstartedText(context), undefined);
  assert.equal(await readyToClose(), true, "once the content is made, nothing holds the window");
});

test("text that cannot be saved keeps the window open and asks, naming it; only the answer lets it go", async () => {
  const backend = new FakeBackend().on("get_wiki_page", () => ({ id: "w1", title: "Pour" }));
  let closing = 0;
  backend.on("shell|close_window", () => {
    closing++;
    return null;
  });
  clearErrorList();
  const stored: string[] = [];
  const failing = { now: true };
  const key = documentKey({ contextType: "wiki", contextId: "w1", nodeId: "n1" });
  scheduleDocumentSave(documentSave(key, stored, failing), () => ({ nodes: [{ type: "p", text: "Bring boots." }] }));
  assert.equal(await readyToClose(), false, "the window stays open");
  assert.deepEqual(leaveQuestion.value?.lost, ["the wiki page “Pour”: “Bring boots.”"]);
  answerLeaveQuestion(false);
  assert.equal(leaveQuestion.value, null);
  assert.equal(await readyToClose(), false, "closed again without an answer, it asks again");
  assert.ok(leaveQuestion.value);

  answerLeaveQuestion(true);
  await later(0);
  assert.equal(closing, 1, "the answer asks the window to close");
  assert.equal(await readyToClose(), true, "and the window goes without the text");
  assert.deepEqual(stored, []);
});

test("a save mended before the window closes is stored, and the window goes without asking", async () => {
  new FakeBackend();
  const stored: string[] = [];
  const failing = { now: true };
  const key = documentKey({ contextType: "wiki", contextId: "w2", nodeId: "n1" });
  scheduleDocumentSave(documentSave(key, stored, failing), () => "still failing");
  await flushDocumentSaves();
  failing.now = false;
  leaveQuestion.value = null;
  assert.equal(await readyToClose(), true, "mended, the failed save is sent again and stored");
  assert.deepEqual(stored, ["still failing"]);
  assert.equal(leaveQuestion.value, null);
});
