// Saving what a person writes into a content node. Edits are gathered for a short pause, then the
// node's latest content is sent with one update_node_content; while one is on its way no second is
// sent for that node, and when it settles the content as it is then follows. Content is produced
// only when it is sent, so typing costs no conversion. A failed save keeps everything written and
// waits for Retry (or for the view to be left, which sends what is pending at once).
import { signal, type ReadonlySignal, type Signal } from "@preact/signals";
import { updateNodeContent, type ContentDto } from "../backend/commands";
import { contextKey, type ContentContext } from "./content";
import { write } from "./writes";

export type NodeSaveState = "saved" | "waiting" | "saving" | "failed";

export const saveDelayMs = 400;

type Produce = () => ContentDto | null;

interface Entry {
  context: ContentContext;
  nodeId: string;
  pending: Produce | null; // the latest content not yet sent
  sending: boolean;
  failed: boolean;
  timer: ReturnType<typeof setTimeout> | null;
  state: Signal<NodeSaveState>;
  onSaved: ((content: ContentDto | null) => Promise<void> | void) | undefined;
  idle: Array<() => void>; // who waits for the node to have nothing left to send
}

const entries = new Map<string, Entry>();

function keyOf(context: ContentContext, nodeId: string): string {
  return `${contextKey(context)}/${nodeId}`;
}

function entryFor(context: ContentContext, nodeId: string): Entry {
  const key = keyOf(context, nodeId);
  let entry = entries.get(key);
  if (!entry) {
    entry = {
      context,
      nodeId,
      pending: null,
      sending: false,
      failed: false,
      timer: null,
      state: signal<NodeSaveState>("saved"),
      onSaved: undefined,
      idle: [],
    };
    entries.set(key, entry);
  }
  return entry;
}

function settleWaiters(entry: Entry): void {
  if (entry.sending || (entry.pending && !entry.failed)) return;
  for (const resolve of entry.idle.splice(0)) resolve();
}

async function send(entry: Entry): Promise<void> {
  if (entry.timer) clearTimeout(entry.timer);
  entry.timer = null;
  if (entry.sending || !entry.pending) return;
  const content = entry.pending();
  entry.pending = null;
  entry.sending = true;
  entry.state.value = "saving";
  const { context, nodeId } = entry;
  const outcome = await write(contextKey(context), "Couldn't save the changes", () =>
    updateNodeContent({ contextId: context.contextId, contextType: context.contextType, id: nodeId, content }),
  );
  entry.sending = false;
  if (!outcome.ok) {
    entry.failed = true;
    entry.pending ??= () => content;
    entry.state.value = "failed";
    settleWaiters(entry);
    return;
  }
  entry.failed = false;
  await entry.onSaved?.(content);
  if (entry.pending) {
    void send(entry);
    return;
  }
  entry.state.value = "saved";
  settleWaiters(entry);
}

export interface SaveOptions {
  // Runs after each save that reached the backend, with the content it sent, before the next.
  onSaved?: (content: ContentDto | null) => Promise<void> | void;
  delayMs?: number;
}

// Notes that the node's content changed; `produce` gives its content when the save is sent.
export function scheduleSave(context: ContentContext, nodeId: string, produce: Produce, options: SaveOptions = {}): void {
  const entry = entryFor(context, nodeId);
  entry.pending = produce;
  entry.onSaved = options.onSaved;
  if (entry.failed) return;
  if (!entry.sending) entry.state.value = "waiting";
  if (entry.timer) clearTimeout(entry.timer);
  entry.timer = setTimeout(() => void send(entry), options.delayMs ?? saveDelayMs);
}

// Sends again what a failed save did not deliver, with everything written since.
export function retrySave(context: ContentContext, nodeId: string): void {
  const entry = entries.get(keyOf(context, nodeId));
  if (!entry) return;
  entry.failed = false;
  void send(entry);
}

// Sends at once whatever the nodes of `context` (or of every context) hold unsent, failed saves
// included, and resolves when each has settled.
export function flushSaves(context?: ContentContext): Promise<void> {
  const waits: Promise<void>[] = [];
  for (const entry of entries.values()) {
    if (context && contextKey(entry.context) !== contextKey(context)) continue;
    if (!entry.pending && !entry.sending) continue;
    entry.failed = false;
    waits.push(new Promise<void>((resolve) => entry.idle.push(resolve)));
    void send(entry);
  }
  return Promise.all(waits).then(() => undefined);
}

export function saveStateOf(context: ContentContext, nodeId: string): ReadonlySignal<NodeSaveState> {
  return entryFor(context, nodeId).state;
}

// Drops what is pending for nodes that are being deleted, so that no save is sent for them.
export function discardSaves(context: ContentContext, nodeIds: string[]): void {
  for (const nodeId of nodeIds) {
    const entry = entries.get(keyOf(context, nodeId));
    if (!entry) continue;
    if (entry.timer) clearTimeout(entry.timer);
    entry.timer = null;
    entry.pending = null;
    entry.failed = false;
    entry.state.value = "saved";
    settleWaiters(entry);
  }
}

// Whether anything written into the context is not yet stored.
export function hasUnsaved(context: ContentContext): boolean {
  for (const entry of entries.values()) {
    if (contextKey(entry.context) === contextKey(context) && (entry.pending || entry.sending)) return true;
  }
  return false;
}

let leavingHooked = false;

// Sends what is pending when the page goes away (a reload, the window closing).
export function flushWhenLeaving(): void {
  if (leavingHooked || typeof window === "undefined") return;
  leavingHooked = true;
  window.addEventListener("pagehide", () => void flushSaves());
  window.addEventListener("beforeunload", () => void flushSaves());
}
