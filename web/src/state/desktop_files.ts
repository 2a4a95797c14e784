// Files other programs hand the window, which the shell stores in the project for the page: the
// clipboard's pictures and copied files, and files dropped on the window. The page only embeds
// the attachments it is handed; a file the shell refused (a folder, a file that cannot be read,
// one over the bound) is reported by name, and so is a list of more files than one paste or drop
// may attach.
import type { AttachmentDto } from "../backend/commands";
import {
  type DesktopFiles,
  type FileDrop,
  listenForFileDrops,
  readClipboardFiles,
  takeDroppedFiles,
} from "../backend/shell";
import { attempt, reportError } from "./notices";
import { write } from "./writes";
import { writeKey } from "./write_keys";

export type { FileDrop };

// The attachments stored from `files`, in order; each refusal is reported.
function storedOf(files: DesktopFiles | undefined): AttachmentDto[] {
  if (!files) return [];
  if (files.refused !== undefined) reportError("Couldn't attach the files", files.refused);
  const stored: AttachmentDto[] = [];
  for (const file of files.files) {
    if (file.attachment) stored.push(file.attachment);
    else reportError(`Couldn't attach ${file.name}`, file.refused ?? "the file was not stored");
  }
  return stored;
}

// Whether the clipboard held files (stored in the project: their attachments), or undefined when
// it holds none (only text) or cannot be read (reported).
export async function storeClipboardFiles(projectId: string): Promise<AttachmentDto[] | undefined> {
  const outcome = await write(writeKey({ kind: "attachments", projectId }), "Couldn't read the clipboard", () =>
    readClipboardFiles(projectId),
  );
  if (!outcome.ok) return undefined;
  if (outcome.value.files.length === 0 && outcome.value.refused === undefined) return undefined;
  return storedOf(outcome.value);
}

// Stores the files of a drop the shell announced in the project; their attachments.
export async function storeDroppedFiles(drop: number, projectId: string): Promise<AttachmentDto[]> {
  return storedOf(await attempt("Couldn't take the dropped files", () => takeDroppedFiles(drop, projectId)));
}
let dropListeners: ((drop: FileDrop) => void)[] | null = null;

// Calls `callback` for every drop of files from another program; the page listens once.
export function onFileDrop(callback: (drop: FileDrop) => void): () => void {
  if (dropListeners === null) {
    const listeners: ((drop: FileDrop) => void)[] = [];
    dropListeners = listeners;
    void listenForFileDrops((drop) => {
      for (const listener of [...listeners]) listener(drop);
    }).catch((error: unknown) => console.warn("listening for dropped files failed", error));
  }
  const listeners = dropListeners;
  listeners.push(callback);
  return () => {
    const at = listeners.indexOf(callback);
    if (at >= 0) listeners.splice(at, 1);
  };
}
