// The window's own background colours, set through the shell's built-in operations whenever the
// theme changes, so that the window behind the page matches it. The shell answers both operations;
// a rejection means the colour or the window is amiss, so it is logged and the page goes on. And
// the window's closing, asked for by the page.
import { call, openChannel } from "./invoke";

export async function setWindowBackground(color: string): Promise<void> {
  const settle = (operation: string) =>
    call(`shell|${operation}`, { color }).catch((error: unknown) => {
      console.warn(`shell|${operation} failed`, error);
    });
  await Promise.all([settle("set_window_background_color"), settle("set_webview_background_color")]);
}

import type { AttachmentDto } from "./commands";

// A file another program handed the window (copied, or dropped on the view), as the shell stored
// it in the project: its attachment, or why it could not take it.
export interface DesktopFile {
  name: string;
  attachment?: AttachmentDto;
  refused?: string;
}

// The end of one paste or drop: how many files the shell handed over (each in a piece, before
// this), and `refused` when the whole list was refused (too many files).
export interface DesktopFiles {
  count: number;
  refused?: string;
}

// Hears the outcomes of one paste or drop in pieces, in order, as the shell stores them.
export type OnDesktopFiles = (files: readonly DesktopFile[]) => void;

// A drop of files from another program at a point of the view, announced by the shell.
export interface FileDrop {
  drop: number;
  x: number;
  y: number;
}

// A channel that hands its pieces to `onFiles` until `call` settles; no piece reaches it after.
async function inPieces(
  onFiles: OnDesktopFiles,
  call: (channel: string) => Promise<DesktopFiles>,
): Promise<DesktopFiles> {
  let hearing: OnDesktopFiles | null = onFiles;
  const channel = openChannel<DesktopFile[]>((files) => hearing?.(files));
  try {
    return await call(channel);
  } finally {
    hearing = null;
  }
}

// Stores the files the clipboard holds (copied in a file manager, or a picture) in the project,
// handing `onFiles` their outcomes as they are stored; none when it holds only text.
export function readClipboardFiles(projectId: string, onFiles: OnDesktopFiles): Promise<DesktopFiles> {
  return inPieces(onFiles, (channel) =>
    call<DesktopFiles>("shell|read_clipboard_files", { projectId, onFiles: channel }),
  );
}

// The same for a paste the page took at its key, before the web view read the clipboard: when the
// clipboard holds no files after all, the shell has the web view paste it instead, as the key
// would have.
export function pasteClipboardFiles(projectId: string, onFiles: OnDesktopFiles): Promise<DesktopFiles> {
  return inPieces(onFiles, (channel) =>
    call<DesktopFiles>("shell|paste_clipboard_files", { projectId, onFiles: channel }),
  );
}

// Stores the files of an announced drop in the project, handing `onFiles` their outcomes as they
// are stored; each drop is taken at most once.
export function takeDroppedFiles(drop: number, projectId: string, onFiles: OnDesktopFiles): Promise<DesktopFiles> {
  return inPieces(onFiles, (channel) =>
    call<DesktopFiles>("shell|take_dropped_files", { drop, projectId, onFiles: channel }),
  );
}

// Has `callback` told of every drop of files from another program on the window.
export async function listenForFileDrops(callback: (drop: FileDrop) => void): Promise<void> {
  const handler = openChannel<{ payload: FileDrop }>((event) => callback(event.payload));
  await call("shell|listen", { event: "tessel://file-drop", handler });
}

// Has `callback` told whether the clipboard holds a file manager's copy of files (null while the
// shell is asking, after the clipboard changed): at once, and at each change after.
export async function listenForClipboardFiles(callback: (files: boolean | null) => void): Promise<void> {
  const handler = openChannel<{ payload: { files: boolean | null } }>((event) => callback(event.payload.files));
  await call("shell|listen", { event: "tessel://clipboard-files", handler });
}

// Asks the window to close, as its close button does: the shell asks the page first. False when the
// shell refused.
export async function closeWindow(): Promise<boolean> {
  try {
    await call("shell|close_window", {});
    return true;
  } catch (error) {
    console.warn("shell|close_window failed", error);
    return false;
  }
}
