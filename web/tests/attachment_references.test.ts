import { test } from "node:test";
import assert from "node:assert/strict";
import { FakeBackend } from "./fake_backend";
import type { TopicDto } from "../src/backend/commands";
import { syncAttachmentReferences, uploadFile } from "../src/state/attachments";
import { clearErrorList, errors } from "../src/state/notices";
import { topics } from "../src/state/topics";
import { writesSettled } from "../src/state/writes";

const embed = (attachmentId: string) => ({ type: "attachmentEmbed", attrs: { attachmentId } });
const document = (...ids: string[]) => ({ type: "doc", content: ids.map(embed) });

// A backend whose uploads answer only when let go, recording when each command started.
function slowUploads() {
  const started: string[] = [];
  let letGo = () => {};
  const backend = new FakeBackend()
    .on("upload_attachment", () => {
      started.push("upload");
      return new Promise((resolve) => (letGo = () => resolve({ id: "up" })));
    })
    .on("add_attachment_reference", (args) => {
      started.push(`add ${String(args.contextType)}:${String(args.contextId)}`);
      return null;
    })
    .on("list_attachment_references", () => []);
  return { backend, started, letGo: () => letGo() };
}

test("reference changes wait for the project's attachment writes before them, and a close waits for them", async () => {
  clearErrorList();
  const { started, letGo } = slowUploads();
  const upload = uploadFile("p1", new Blob([new Uint8Array([1])]), "a.png");
  await new Promise((resolve) => setTimeout(resolve, 0));
  const sync = syncAttachmentReferences({
    contextType: "standup",
    contextId: "s1",
    projectId: "p1",
    before: [],
    after: document("new"),
    form: "editor",
  });
  let settled = false;
  void writesSettled().then(() => (settled = true));
  await new Promise((resolve) => setTimeout(resolve, 5));
  assert.deepEqual(started, ["upload"], "the reference waits behind the upload");
  assert.equal(settled, false);
  letGo();
  await Promise.all([upload, sync]);
  await writesSettled();
  assert.deepEqual(started, ["upload", "add standup:s1"]);
  assert.deepEqual(errors.value, []);
});

test("a topic's references go under its project's key, found from the topics held; an unknown one sends nothing", async () => {
  const topic: TopicDto = {
    id: "t1",
    projectId: "p2",
    name: "Launch",
    description: "",
    state: "open",
    resolution: "",
    createdAt: "",
    updatedAt: "",
  };
  topics.set("p2", [topic]);
  const cases = [
    { contextId: "t1", sent: ["upload", "add topic:t1"], problem: [] as string[] },
    { contextId: "t9", sent: [], problem: ["Couldn't record where an attachment is used"] },
  ];
  for (const { contextId, sent, problem } of cases) {
    clearErrorList();
    const { started, letGo } = slowUploads();
    const upload =
      contextId === "t1" ? uploadFile("p2", new Blob([new Uint8Array([1])]), "b.png") : Promise.resolve(undefined);
    await new Promise((resolve) => setTimeout(resolve, 0));
    const sync = syncAttachmentReferences({
      contextType: "topic",
      contextId,
      before: [],
      after: document("new"),
      form: "editor",
    });
    await new Promise((resolve) => setTimeout(resolve, 5));
    letGo();
    await Promise.all([upload, sync]);
    assert.deepEqual(started, sent, contextId);
    assert.deepEqual(
      errors.value.map((notice) => notice.action),
      problem,
      contextId,
    );
  }
});
