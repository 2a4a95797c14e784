// Files other programs hand the window, which the shell reads for the page: the clipboard's
// pictures and copied files, and files dropped on the window. Each is stored in the project as a
// chosen file is (same bound, same notices); one the shell refused (a folder, a file that cannot
// be read, one over the bound) is reported by name and stores nothing.
import type { AttachmentDto } from "../backend/commands";
import {
  type DesktopFile,
  type FileDrop,
  fetchDesktopFile,
  listenForFileDrops,
  readClipboardFiles,
  takeDroppedFiles,
} from "../backend/shell";
import { uploadFile } from "./attachments";
import { attempt, reportError } from "./notices";

export type { DesktopFile, FileDrop };

// The files the clipboard holds, or none when it holds only text (or cannot be read; reported).
export async function clipboardFiles(): Promise<DesktopFile[]> {
  return (await attempt("Couldn't read the clipboard", readClipboardFiles)) ?? [];
}

// The files of a drop the shell announced.
export async function droppedFiles(drop: number): Promise<DesktopFile[]> {
  return (await attempt("Couldn't take the dropped files", () => takeDroppedFiles(drop))) ?? [];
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

// Stores `file` in the project; calls `stored` with it once it is. A refused file is reported.
export async function storeDesktopFile(projectId: string, file: DesktopFile): Promise<AttachmentDto | undefined> {
  const action = `Couldn't attach ${file.name}`;
  if (file.refused !== undefined || file.fetch === undefined) {
    reportError(action, file.refused ?? "the file was not read");
    return undefined;
  }
  let content: File;
  try {
    content = await fetchDesktopFile(file);
  } catch (error) {
    reportError(action, error);
    return undefined;
  }
  return uploadFile(projectId, content, file.name);
}
