// Saving what a person writes into a document: a content node's content, or any document a record
// keeps (a topic's rich description). Edits are gathered for a short pause, then the document's
// latest value is sent; while one save is on its way no second is sent for that document, and when
// it settles the value as it is then follows once the writing pauses (sending a long document
// holds the page for a moment, which a key typed meanwhile would wait for). The value is produced
// only when it is sent, so typing costs no conversion. A failed save keeps everything written as
// the document's pending value, which the editor opens with whenever the record is shown again,
// until a save of it succeeds: Retry, the next pause in the writing (which sends it again with
// what was typed since), or leaving the view (which sends what is pending at once). Saves go through the write queue under the key of the file that holds the
// document, so changes to one file stay in order.
import { signal, type ReadonlySignal, type Signal } from "@preact/signals";
import { updateNodeContent, type ContentDto } from "../backend/commands";
import type { ContentContext } from "./content";
import { contentWriteKey, writeKey, type WriteKey } from "./write_keys";
import { write } from "./writes";

export type SaveState = "saved" | "waiting" | "saving" | "failed";

export const saveDelayMs = 400;

// Which document a save is of: a content node of a context, or a topic's rich description.
export type DocumentPlace = { contextType: string; contextId: string; nodeId: string } | { topicDescription: string };

// The one name of a document among the saves (not a write key: see write_keys.ts).
export function documentKey(place: DocumentPlace): string {
  return "nodeId" in place
    ? `node:${place.contextType}:${place.contextId}/${place.nodeId}`
    : `topic-description:${place.topicDescription}`;
}

// The place a document key names, or null for a key documentKey did not make.
export function placeOfKey(key: string): DocumentPlace | null {
  const node = /^node:([^:]+):([^/]+)\/(.*)$/.exec(key);
  if (node) return { contextType: node[1]!, contextId: node[2]!, nodeId: node[3]! };
  const topic = /^topic-description:(.+)$/.exec(key);
  return topic ? { topicDescription: topic[1]! } : null;
}

// How one document is saved.
export interface DocumentSave<T> {
  key: string; // the document, from documentKey
  writeKey: WriteKey; // the write-queue key of the file that holds it
  action: string; // what a failure says was being done: "Couldn't save the description"
  send(value: T): Promise<unknown>;
  // Runs after each save that reached the backend, with the value it sent, before the next.
  onSaved?(value: T): Promise<void> | void;
  delayMs?: number;
}

interface Entry {
  save: DocumentSave<unknown>;
  pending: (() => unknown) | null; // the latest value not yet sent
  sending: boolean;
  sent: unknown; // the value on its way, while sending
  failed: boolean;
  changedAt: number; // when the document last changed (Date.now())
  urgent: boolean; // sent at once, pause or not, until nothing is left (leaving, Retry)
  timer: ReturnType<typeof setTimeout> | null;
  state: Signal<SaveState>;
  idle: Array<() => void>; // who waits for the document to have nothing left to send
}

const entries = new Map<string, Entry>();

function entryFor(key: string): Entry {
  let entry = entries.get(key);
  if (!entry) {
    entry = {
      save: { key, writeKey: writeKey({ kind: "data-folder" }), action: "", send: async () => undefined },
      pending: null,
      sending: false,
      sent: undefined,
      failed: false,
      changedAt: 0,
      urgent: false,
      timer: null,
      state: signal<SaveState>("saved"),
      idle: [],
    };
    entries.set(key, entry);
  }
  return entry;
}

function settleWaiters(entry: Entry): void {
  if (entry.sending || (entry.pending && !entry.failed)) return;
  entry.urgent = false;
  for (const resolve of entry.idle.splice(0)) resolve();
}

async function send(entry: Entry): Promise<void> {
  if (entry.timer) clearTimeout(entry.timer);
  entry.timer = null;
  if (entry.sending || !entry.pending) return;
  const value = entry.pending();
  entry.pending = null;
  entry.failed = false;
  entry.sending = true;
  entry.sent = value;
  entry.state.value = "saving";
  const { save } = entry;
  const outcome = await write(save.writeKey, save.action, () => save.send(value), "save");
  entry.sending = false;
  entry.sent = undefined;
  if (!outcome.ok) {
    entry.failed = true;
    // What was typed while this save was on its way is newer than what it carried: keep that.
    entry.pending ??= () => value;
    entry.state.value = "failed";
    settleWaiters(entry);
    return;
  }
  entry.failed = false;
  await save.onSaved?.(value);
  if (entry.pending) {
    // What was written while this save was on its way follows when the writing pauses.
    const wait = entry.urgent ? 0 : entry.changedAt + (save.delayMs ?? saveDelayMs) - Date.now();
    if (wait <= 0) {
      void send(entry);
    } else {
      entry.state.value = "waiting";
      entry.timer ??= setTimeout(() => void send(entry), wait);
    }
    return;
  }
  entry.state.value = "saved";
  settleWaiters(entry);
}

// Notes that the document changed; `produce` gives its value when the save is sent.
export function scheduleDocumentSave<T>(save: DocumentSave<T>, produce: () => T): void {
  const entry = entryFor(save.key);
  entry.save = save as DocumentSave<unknown>;
  entry.pending = produce;
  entry.changedAt = Date.now();
  // After a failure the status keeps saying so (with Retry) until a save gets through; the next
  // pause in the writing tries again.
  if (!entry.sending && !entry.failed) entry.state.value = "waiting";
  if (entry.timer) clearTimeout(entry.timer);
  entry.timer = setTimeout(() => void send(entry), save.delayMs ?? saveDelayMs);
}

// Sends again what a failed save did not deliver, with everything written since.
export function retryDocumentSave(key: string): void {
  const entry = entries.get(key);
  if (!entry) return;
  entry.failed = false;
  entry.urgent = true;
  void send(entry);
}

export function documentSaveState(key: string): ReadonlySignal<SaveState> {
  return entryFor(key).state;
}

// What the document holds that is not stored yet (kept by a failed save, waiting for its pause, or
// on its way), or undefined when everything written is stored. An editor opened on the document
// starts from it rather than from the stored value, so that nothing written is dropped by the next
// save.
export function unstoredValue(key: string): unknown {
  const entry = entries.get(key);
  if (!entry) return undefined;
  if (entry.pending) {
    const value = entry.pending();
    entry.pending = () => value;
    return value;
  }
  return entry.sending ? entry.sent : undefined;
}

// The documents whose last save failed, with what they hold unstored, and the text kept for
// records whose content could not be made.
export function failedDocuments(): { key: string; value: unknown }[] {
  return [
    ...[...entries.entries()].filter(([, entry]) => entry.failed).map(([key]) => ({ key, value: unstoredValue(key) })),
    ...[...unstarted.entries()].map(([key, produce]) => ({ key, value: produce() })),
  ];
}

// Sends at once whatever the documents stored under one key (or every document) hold unsent,
// failed saves included, and resolves when each has settled.
export function flushDocumentSaves(key?: WriteKey): Promise<void> {
  const waits: Promise<void>[] = [];
  for (const entry of entries.values()) {
    if (key !== undefined && entry.save.writeKey !== key) continue;
    if (!entry.pending && !entry.sending) continue;
    entry.failed = false;
    entry.urgent = true;
    waits.push(new Promise<void>((resolve) => entry.idle.push(resolve)));
    void send(entry);
  }
  return Promise.all(waits).then(() => undefined);
}

// What the documents hold unstored: whether one waits for its pause or is on its way, and whether
// one keeps what a failed save did not deliver.
export function unstoredDocuments(): { waiting: boolean; failed: boolean } {
  let waiting = false;
  let failed = false;
  for (const entry of entries.values()) {
    if (entry.sending || (entry.pending && !entry.failed)) waiting = true;
    if (entry.failed) failed = true;
  }
  if (unstarted.size > 0) failed = true;
  return { waiting, failed };
}

// Drops what is pending for documents that are going away, so that no save is sent for them.
export function discardDocumentSaves(keys: string[]): void {
  for (const key of keys) {
    const entry = entries.get(key);
    if (!entry) continue;
    if (entry.timer) clearTimeout(entry.timer);
    entry.timer = null;
    entry.pending = null;
    entry.failed = false;
    entry.state.value = "saved";
    settleWaiters(entry);
  }
}

// ---- Content nodes ----

function nodeKey(context: ContentContext, nodeId: string): string {
  return documentKey({ contextType: context.contextType, contextId: context.contextId, nodeId });
}

export interface SaveOptions {
  onSaved?: (content: ContentDto | null) => Promise<void> | void;
  delayMs?: number;
}

// Notes that a content node's content changed; `produce` gives it when the save is sent.
export function scheduleSave(
  context: ContentContext,
  nodeId: string,
  produce: () => ContentDto | null,
  options: SaveOptions = {},
): void {
  const save: DocumentSave<ContentDto | null> = {
    key: nodeKey(context, nodeId),
    writeKey: contentWriteKey(context),
    action: "Couldn't save the changes",
    send: (content) =>
      updateNodeContent({ contextId: context.contextId, contextType: context.contextType, id: nodeId, content }),
  };
  if (options.onSaved) save.onSaved = options.onSaved;
  if (options.delayMs !== undefined) save.delayMs = options.delayMs;
  scheduleDocumentSave(save, produce);
}

export function retrySave(context: ContentContext, nodeId: string): void {
  retryDocumentSave(nodeKey(context, nodeId));
}

export function saveStateOf(context: ContentContext, nodeId: string): ReadonlySignal<SaveState> {
  return documentSaveState(nodeKey(context, nodeId));
}

// The content a node holds unstored (see unstoredValue), or undefined.
export function unstoredContent(context: ContentContext, nodeId: string): ContentDto | null | undefined {
  return unstoredValue(nodeKey(context, nodeId)) as ContentDto | null | undefined;
}

// Sends what the documents in the context's file hold unsent (those of its sibling records too,
// which share the key), or every document's.
export function flushSaves(context?: ContentContext): Promise<void> {
  return flushDocumentSaves(context ? contentWriteKey(context) : undefined);
}

// ---- Text written before a record's content was made ----

// A record without content gets its content group when the person first writes. When that is
// refused, what was written is kept here, by record, until the group is made: the editor opens
// with it, and closing the window asks before it is lost.
const unstarted = new Map<string, () => unknown>();

export function keepUnstartedText(context: ContentContext, produce: (() => unknown) | null): void {
  const key = nodeKey(context, "");
  if (produce) unstarted.set(key, produce);
  else unstarted.delete(key);
}

export function unstartedText(context: ContentContext): unknown {
  return unstarted.get(nodeKey(context, ""))?.();
}

export function discardSaves(context: ContentContext, nodeIds: string[]): void {
  discardDocumentSaves(nodeIds.map((nodeId) => nodeKey(context, nodeId)));
}

let leavingHooked = false;

// Sends what is pending when the page goes away (a reload, the window closing).
export function flushWhenLeaving(): void {
  if (leavingHooked || typeof window === "undefined") return;
  leavingHooked = true;
  window.addEventListener("pagehide", () => void flushDocumentSaves());
  window.addEventListener("beforeunload", () => void flushDocumentSaves());
}
