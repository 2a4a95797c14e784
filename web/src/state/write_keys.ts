// The write queue's keys: one per stored file, so that every two writes of one file run in the
// order they were asked for, whatever view asks. A key covers every file one command may rewrite
// together (a move renumbers every task file) or that a deletion takes with it (a topic's threads
// and messages). A create uses the key of the folder it adds to. The data folder's key is
// exclusive: a write under it waits for every write under way and holds every later one.
// This module is the only place a key is made; `write` accepts nothing else.

declare const writeKeyBrand: unique symbol;
export type WriteKey = string & { readonly [writeKeyBrand]: true };

// The folders inside a project's folder; the topics folder stands for its threads and messages too.
export type ProjectFolder = "wiki" | "meetings" | "topics" | "actors" | "standups" | "deadlines" | "attachments";

export type StoredPlace =
  | { kind: "settings" } // settings.json
  | { kind: "data-folder" } // everything: erase, demonstration data, restore, deleting a project
  | { kind: "projects" } // a new project's folder
  | { kind: "project"; projectId: string } // <project>/project.json, its content with it
  | { kind: ProjectFolder; projectId: string } // <project>/<folder>/
  | { kind: "tasks" | "statuses" | "task-groups" | "reminders" } // the global folders
  | { kind: "backups" }; // the backups folder

export function writeKey(place: StoredPlace): WriteKey {
  return ("projectId" in place ? `${place.kind}:${place.projectId}` : place.kind) as WriteKey;
}

export const dataFolderKey = writeKey({ kind: "data-folder" });

// The content trees' contexts and the file each is stored in.
const contentPlaces: Record<string, (projectId: string) => StoredPlace> = {
  wiki: (projectId) => ({ kind: "wiki", projectId }),
  meeting: (projectId) => ({ kind: "meetings", projectId }),
  topic: (projectId) => ({ kind: "topics", projectId }),
  standup: (projectId) => ({ kind: "standups", projectId }),
  project: (projectId) => ({ kind: "project", projectId }),
  task: () => ({ kind: "tasks" }),
};

// The key of the record that holds a content tree: the same key as the record's other writes. A
// context of no known kind takes the exclusive key, which orders it against everything.
export function contentWriteKey(context: { contextType: string; projectId: string }): WriteKey {
  const place = contentPlaces[context.contextType];
  return writeKey(place ? place(context.projectId) : { kind: "data-folder" });
}
