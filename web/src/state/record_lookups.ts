// Single records looked up by id where the page does not know their project (the name a mention
// shows): each asked once and kept until the page forgets its caches or the record's owner, after
// a change, forgets it here. Lists of records are not kept here: their owners hold them.
import { getActor, getMeeting, getTopic, getWikiPage } from "../backend/commands";
import { askedOnce, registerCache } from "./caches";

export type LookupKind = "actors" | "wiki" | "meetings" | "topics";

const kept = new Map<string, Promise<unknown>>();
registerCache(() => kept.clear());

function once<T>(key: string, load: () => Promise<T>): Promise<T> {
  return askedOnce(kept, key, load) as Promise<T>;
}

// Forgets the record `id` of `kind`, or every record of the kind when no id is given.
export function forgetLookup(kind: LookupKind, id?: string): void {
  if (id !== undefined) {
    kept.delete(`${kind}/${id}`);
    return;
  }
  for (const key of [...kept.keys()]) if (key.startsWith(`${kind}/`)) kept.delete(key);
}

// A record looked up by id; null when the backend has no such record.
async function orNull<T>(load: Promise<T>): Promise<T | null> {
  try {
    return await load;
  } catch (error) {
    if (error instanceof Error && /not found/.test(error.message)) return null;
    throw error;
  }
}

export const lookups = {
  actor: (id: string) => once(`actors/${id}`, () => orNull(getActor({ id }))),
  wikiPage: (id: string) => once(`wiki/${id}`, () => orNull(getWikiPage({ id }))),
  meeting: (id: string) => once(`meetings/${id}`, () => orNull(getMeeting({ id }))),
  topic: (id: string) => once(`topics/${id}`, () => orNull(getTopic({ id }))),
};
