// The threads of a topic and the messages of a thread as the page holds them, oldest first as the
// backend lists them. A message is shown once the backend has stored it, never before; a send
// that fails is reported and leaves the draft with the person. Who a message is posted as is
// remembered per project.
import { takeAhead } from "./ahead";
import {
  addMessage,
  createThread,
  deleteMessage,
  deleteThread,
  listMessages,
  listThreads,
  renameThread,
  type MessageDto,
  type ThreadDto,
} from "../backend/commands";
import { attempt, confirm } from "./notices";
import { recordLists, replaced } from "./record_lists";
import { trimWhiteSpace } from "./time_and_order";
import { onTopicRemoved, topicDetails, topics } from "./topics";
import { writeKey, type WriteKey } from "./write_keys";
import { write } from "./writes";

export const threads = recordLists<ThreadDto>(); // by topic id
export const messages = recordLists<MessageDto>(); // by thread id

// A deleted topic's threads and their messages go with it.
onTopicRemoved((topicId) => {
  for (const thread of threads.of(topicId) ?? []) messages.forget(thread.id);
  threads.forget(topicId);
});

// A topic's threads and messages are stored in its project's topics folder, under its key. The
// project is found from the topic the page holds; a topic it does not hold (which no view shows)
// takes the exclusive key.
function topicWriteKey(topicId: string): WriteKey {
  const projectId =
    topicDetails.value.get(topicId)?.projectId ??
    [...topics.all.value.values()].flat().find((topic) => topic.id === topicId)?.projectId;
  return writeKey(projectId === undefined ? { kind: "data-folder" } : { kind: "topics", projectId });
}

function threadWriteKey(threadId: string): WriteKey {
  const thread = [...threads.all.value.values()].flat().find((entry) => entry.id === threadId);
  return thread ? topicWriteKey(thread.topicId) : writeKey({ kind: "data-folder" });
}

export type NameCheck = { ok: true; name: string } | { ok: false; problem: string };

// A thread's name as it is sent: trimmed, and never empty (the backend takes any name for a new
// thread, but refuses an empty one when renaming).
export function threadName(text: string): NameCheck {
  const name = trimWhiteSpace(text);
  return name === "" ? { ok: false, problem: "A thread needs a name." } : { ok: true, name };
}

export async function loadThreads(topicId: string): Promise<void> {
  const list = await attempt("Couldn't list the threads", () =>
    takeAhead(`threads:${topicId}`, () => listThreads({ topicId })),
  );
  if (list) threads.set(topicId, list);
}

export async function startThread(topicId: string, text: string): Promise<ThreadDto | undefined> {
  const checked = threadName(text);
  if (!checked.ok) return undefined;
  const outcome = await write(topicWriteKey(topicId), "Couldn't start the thread", () =>
    createThread({ topicId, name: checked.name }),
  );
  if (!outcome.ok) return undefined;
  threads.change(topicId, (list) => replaced(list, outcome.value));
  messages.set(outcome.value.id, []);
  return outcome.value;
}

export async function renameThreadTo(thread: ThreadDto, text: string): Promise<boolean> {
  const checked = threadName(text);
  if (!checked.ok) return false;
  const outcome = await write(topicWriteKey(thread.topicId), "Couldn't rename the thread", () =>
    renameThread({ id: thread.id, name: checked.name }),
  );
  if (!outcome.ok) return false;
  threads.change(thread.topicId, (list) => replaced(list, { ...thread, name: checked.name }));
  return true;
}

export async function removeThread(thread: ThreadDto): Promise<boolean> {
  const outcome = await write(topicWriteKey(thread.topicId), "Couldn't delete the thread", () =>
    deleteThread({ id: thread.id }),
  );
  if (!outcome.ok) return false;
  threads.change(thread.topicId, (list) => list.filter((entry) => entry.id !== thread.id));
  messages.forget(thread.id);
  confirm(`Thread “${thread.name}” deleted`);
  return true;
}

// Reads a thread's messages. A message read again as the page holds it keeps the page's object, and
// the list stays as it is when nothing came, went or changed, so a thread opened again draws none
// of its messages anew when their list comes back.
export async function loadMessages(threadId: string): Promise<void> {
  const list = await attempt("Couldn't list the messages", () => listMessages({ threadId }));
  if (!list) return;
  const held = messages.of(threadId);
  const kept = held ? keptWhereSame(held, list) : list;
  if (kept !== held) messages.set(threadId, kept);
}

function sameRecord(a: object, b: object): boolean {
  const keys = Object.keys(a);
  return (
    keys.length === Object.keys(b).length &&
    keys.every((key) => (a as Record<string, unknown>)[key] === (b as Record<string, unknown>)[key])
  );
}

function keptWhereSame(held: readonly MessageDto[], read: readonly MessageDto[]): readonly MessageDto[] {
  const heldById = new Map(held.map((message) => [message.id, message]));
  const kept = read.map((message) => {
    const same = heldById.get(message.id);
    return same && sameRecord(same, message) ? same : message;
  });
  return kept.length === held.length && kept.every((message, index) => message === held[index]) ? held : kept;
}

// How many messages the thread holds now, for the question before it is deleted; null when they
// cannot be listed.
export async function countMessages(threadId: string): Promise<number | null> {
  try {
    return (await listMessages({ threadId })).length;
  } catch {
    return null;
  }
}

// Sends a message; the thread shows it once the backend has stored it. Gives whether it was.
export async function sendMessage(threadId: string, body: string, author: string): Promise<boolean> {
  const outcome = await write(threadWriteKey(threadId), "Couldn't send the message", () =>
    addMessage({ threadId, body, author }),
  );
  if (!outcome.ok) return false;
  // The page benchmark measures from here until the message is painted.
  performance.mark("tessel:message-stored");
  messages.change(threadId, (list) => replaced(list, outcome.value));
  return true;
}

export async function removeMessage(message: MessageDto): Promise<boolean> {
  const outcome = await write(threadWriteKey(message.threadId), "Couldn't delete the message", () =>
    deleteMessage({ id: message.id }),
  );
  if (!outcome.ok) return false;
  messages.change(message.threadId, (list) => list.filter((entry) => entry.id !== message.id));
  confirm("Message deleted");
  return true;
}

// ---- What a message body holds ----

export type MessageBody =
  | { kind: "document"; document: { type?: unknown; content: unknown[] } }
  | { kind: "text"; text: string };

// A body is an editor-form document (an object whose "content" is a list) or, like the
// demonstration data's messages, plain text, which is shown as it is.
export function messageBody(body: string): MessageBody {
  const start = body.trimStart()[0];
  if (start === "{") {
    try {
      const parsed: unknown = JSON.parse(body);
      if (parsed && typeof parsed === "object" && !Array.isArray(parsed)) {
        const content = (parsed as { content?: unknown }).content;
        if (Array.isArray(content)) return { kind: "document", document: { ...(parsed as object), content } };
      }
    } catch {
      // Not JSON: plain text.
    }
  }
  return { kind: "text", text: body };
}

// ---- Who a message is posted as ----

export interface KeptChoices {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

function storage(): KeptChoices | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

const postAsKey = (projectId: string) => `tessel.post-as.${projectId}`;

// The person (by id) messages in the project were last posted as; "" for no one.
export function rememberedAuthor(projectId: string, kept: KeptChoices | null = storage()): string {
  try {
    return kept?.getItem(postAsKey(projectId)) ?? "";
  } catch {
    return "";
  }
}

export function rememberAuthor(projectId: string, actorId: string, kept: KeptChoices | null = storage()): void {
  try {
    kept?.setItem(postAsKey(projectId), actorId);
  } catch {
    // A page that cannot keep it asks again next time.
  }
}
