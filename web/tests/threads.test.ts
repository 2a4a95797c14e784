import { test } from "node:test";
import assert from "node:assert/strict";
import { FakeBackend } from "./fake_backend";
import type { MessageDto } from "../src/backend/commands";
import { errors } from "../src/state/notices";
import {
  loadMessages,
  messageBody,
  messages,
  rememberAuthor,
  rememberedAuthor,
  sendMessage,
  startThread,
  threadName,
  type KeptChoices,
} from "../src/state/threads";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

test("a thread's name is trimmed and never empty, though the backend would take one", async () => {
  assert.deepEqual(threadName("  Storage spike  "), { ok: true, name: "Storage spike" });
  assert.deepEqual(threadName(" \t\n"), { ok: false, problem: "A thread needs a name." });
  const backend = new FakeBackend().on("create_thread", (args) => ({
    id: "h1",
    topicId: args.topicId,
    name: args.name,
    createdAt: "2025-01-01T00:00:00Z",
  }));
  assert.equal(await startThread("t1", "   "), undefined);
  const started = await startThread("t1", "  Storage spike ");
  assert.deepEqual(
    backend.calls.map((call) => call.args),
    [{ topicId: "t1", name: "Storage spike" }],
  );
  assert.equal(started?.name, "Storage spike");
});

test("a message shows once the backend has stored it; a refused one is reported and shows nothing", async () => {
  const backend = new FakeBackend();
  let answer!: (message: MessageDto) => void;
  backend.on("add_message", (args) => {
    if (args.body === "refused") throw new Error('thread "h1" not found in any project');
    return new Promise<MessageDto>((resolve) => (answer = resolve));
  });
  messages.set("h1", []);
  const body = JSON.stringify({
    type: "doc",
    content: [{ type: "paragraph", content: [{ type: "text", text: "Hi" }] }],
  });
  const sending = sendMessage("h1", body, "Otto Brandt");
  await settle();
  assert.equal(messages.of("h1")!.length, 0, "nothing is shown before the answer");
  assert.deepEqual(backend.calls[0]!.args, { threadId: "h1", body, author: "Otto Brandt" });
  answer({ id: "m1", threadId: "h1", body, author: "Otto Brandt", createdAt: "2025-03-01T10:00:00Z" });
  assert.ok(await sending);
  assert.deepEqual(
    messages.of("h1")!.map((message) => message.id),
    ["m1"],
  );
  assert.equal(await sendMessage("h1", "refused", ""), false);
  assert.deepEqual(
    messages.of("h1")!.map((message) => message.id),
    ["m1"],
  );
  assert.equal(errors.value.at(-1)!.text, 'thread "h1" not found in any project');
  assert.equal(errors.value.at(-1)!.action, "Couldn't send the message");
});

test("messages read again keep the objects the page holds, and only what changed is new", async () => {
  const message = (id: string, body: string): MessageDto => ({
    id,
    threadId: "h2",
    body,
    author: "Otto Brandt",
    createdAt: "2025-03-01T10:00:00Z",
  });
  let stored = [message("m1", "one"), message("m2", "two")];
  new FakeBackend().on("list_messages", () => stored.map((entry) => ({ ...entry })));
  await loadMessages("h2");
  const first = messages.of("h2")!;
  assert.deepEqual(first, stored);
  await loadMessages("h2");
  assert.equal(messages.of("h2"), first, "the same messages leave the list as it was");
  stored = [message("m1", "one"), message("m2", "two, edited"), message("m3", "three")];
  await loadMessages("h2");
  const again = messages.of("h2")!;
  assert.deepEqual(again, stored);
  assert.equal(again[0], first[0], "an unchanged message keeps its object");
  assert.notEqual(again[1], first[1], "a changed message is the one read");
  stored = [message("m1", "one")];
  await loadMessages("h2");
  assert.deepEqual(messages.of("h2"), stored, "a message gone from the backend goes");
});

test("a body is an editor document or plain text shown as written", () => {
  const document = { type: "doc", content: [{ type: "paragraph" }] };
  const cases: [string, "document" | "text"][] = [
    [JSON.stringify(document), "document"],
    [`  ${JSON.stringify({ content: [] })}`, "document"],
    ["Strictly nothing public. They can record ahead of time.", "text"],
    ["{ not json", "text"],
    ['{"type":"doc"}', "text"],
    ['[{"type":"paragraph"}]', "text"],
    ['"a string"', "text"],
    ["", "text"],
  ];
  for (const [body, kind] of cases) assert.equal(messageBody(body).kind, kind, body);
  const plain = messageBody("<b>not markup</b>");
  assert.deepEqual(plain, { kind: "text", text: "<b>not markup</b>" });
});

test("who messages are posted as is remembered per project, and a page that cannot keep it asks again", () => {
  const kept = new Map<string, string>();
  const storage: KeptChoices = {
    getItem: (key) => kept.get(key) ?? null,
    setItem: (key, value) => void kept.set(key, value),
  };
  assert.equal(rememberedAuthor("p1", storage), "");
  rememberAuthor("p1", "actor-1", storage);
  rememberAuthor("p2", "actor-2", storage);
  assert.deepEqual([rememberedAuthor("p1", storage), rememberedAuthor("p2", storage)], ["actor-1", "actor-2"]);
  const broken: KeptChoices = {
    getItem: () => {
      throw new Error("denied");
    },
    setItem: () => {
      throw new Error("denied");
    },
  };
  rememberAuthor("p1", "actor-1", broken);
  assert.equal(rememberedAuthor("p1", broken), "");
  assert.equal(rememberedAuthor("p1", null), "");
});
