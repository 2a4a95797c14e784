// Files other programs hand the window, which the shell stores in the project for the page: the
// clipboard's pictures and copied files, and files dropped on the window. The page only embeds
// the attachments it is handed; a file the shell refused (a folder, a file that cannot be read,
// one over the bound) is reported by name, and so is a list of more files than one paste or drop
// may attach.
import type { AttachmentDto } from "../backend/commands";
import {
  type DesktopFile,
  type FileDrop,
  listenForClipboardFiles,
  listenForFileDrops,
  pasteClipboardFiles,
  readClipboardFiles,
  takeDroppedFiles,
} from "../backend/shell";
import { attempt, reportError } from "./notices";
import { write } from "./writes";
import { writeKey } from "./write_keys";

export type { FileDrop };

// Hears the attachments of one paste or drop a piece at a time, in order, as they are stored.
export type OnStored = (attachments: AttachmentDto[]) => void;

// Hands `onStored` the attachments stored of each piece of outcomes, in order; each file refused
// is reported by name.
function storing(onStored: OnStored): (files: readonly DesktopFile[]) => void {
  return (files) => {
    const stored: AttachmentDto[] = [];
    for (const file of files) {
      if (file.attachment) stored.push(file.attachment);
      else reportError(`Couldn't attach ${file.name}`, file.refused ?? "the file was not stored");
    }
    if (stored.length > 0) onStored(stored);
  };
}

// Stores the files the clipboard holds in the project, handing `onStored` their attachments as
// they are stored; whether it held files at all: false when it holds none (only text) or cannot be
// read (reported).
export async function storeClipboardFiles(projectId: string, onStored: OnStored): Promise<boolean> {
  const outcome = await write(writeKey({ kind: "attachments", projectId }), "Couldn't read the clipboard", () =>
    readClipboardFiles(projectId, storing(onStored)),
  );
  if (!outcome.ok) return false;
  if (outcome.value.refused !== undefined) reportError("Couldn't attach the files", outcome.value.refused);
  return outcome.value.count > 0 || outcome.value.refused !== undefined;
}

// Whether the clipboard holds a file manager's copy of files, as the shell last said: null until it
// has said, and from the moment the clipboard changes until it knows, so that a paste then is the
// shell's to decide.
let clipboardFiles: boolean | null = null;
let hearingClipboard = false;

// Starts hearing from the shell what the clipboard holds; the page listens once. Should the
// shell not answer, every paste is left to the web view.
export function listenForClipboard(): void {
  if (hearingClipboard) return;
  hearingClipboard = true;
  listenForClipboardFiles((files) => {
    clipboardFiles = files;
  }).catch((error: unknown) => {
    clipboardFiles = false;
    console.warn("listening for the clipboard failed", error);
  });
}

// Whether a paste at its key may be one of copied files, for the shell to take before the web view
// reads the clipboard (a list of thousands of files, read whole for the paste event).
export function clipboardMayHoldFiles(): boolean {
  return hearingClipboard && clipboardFiles !== false;
}

// Stores the clipboard's files for a paste taken at its key, handing `onStored` their attachments
// as they are stored; when it holds none after all, the shell has the web view paste it instead.
export async function pasteClipboardFilesAtKey(projectId: string, onStored: OnStored): Promise<void> {
  const outcome = await write(writeKey({ kind: "attachments", projectId }), "Couldn't read the clipboard", () =>
    pasteClipboardFiles(projectId, storing(onStored)),
  );
  if (outcome.ok && outcome.value.refused !== undefined)
    reportError("Couldn't attach the files", outcome.value.refused);
}

// Stores the files of a drop the shell announced in the project, handing `onStored` their
// attachments as they are stored.
export async function storeDroppedFiles(drop: number, projectId: string, onStored: OnStored): Promise<void> {
  const outcome = await attempt("Couldn't take the dropped files", () =>
    takeDroppedFiles(drop, projectId, storing(onStored)),
  );
  if (outcome?.refused !== undefined) reportError("Couldn't attach the files", outcome.refused);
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
