// Reads started as a person arrives at a place, before its view is drawn, so that the view's own
// reads (asked as it mounts, and then one after another: a list, then the record it names, then
// the record's content) find their answers on the way instead of starting them a frame or two
// later. A read started ahead is taken once, by the first loader that asks for the same thing, and
// only while it is fresh: a later asking (a view opened again, a reload after a change) reads anew.
import { effect } from "@preact/signals";
import { registerCache } from "./caches";
import { saveState } from "./writes";

// How long an answer started ahead may serve a loader: longer than a view takes to ask for it on a
// busy machine, short enough that nothing read then is taken for a later visit.
const freshFor = 10_000;

const started = new Map<string, { at: number; answer: Promise<unknown> }>();
registerCache(() => started.clear());
// A read started before a change is stored may answer with what the change replaced: once any
// write starts, nothing started ahead of it is handed on.
effect(() => {
  if (saveState.value === "saving") started.clear();
});

// Starts `read` under `key` unless it has been started already and not taken.
export function readAhead<T>(key: string, read: () => Promise<T>): void {
  const held = started.get(key);
  if (held && performance.now() - held.at < freshFor) return;
  const answer = read();
  // A failure is the loader's to report when it takes the answer; one never taken says nothing.
  answer.catch(() => undefined);
  started.set(key, { at: performance.now(), answer });
}

// The answer started ahead under `key` when there is a fresh one, else `read` asked now.
export function takeAhead<T>(key: string, read: () => Promise<T>): Promise<T> {
  const held = started.get(key);
  started.delete(key);
  if (held && performance.now() - held.at < freshFor) return held.answer as Promise<T>;
  return read();
}

// Drops the reads started ahead and not taken: the person went elsewhere.
export function dropAhead(): void {
  started.clear();
}
