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

// A file another program handed the window (copied, or dropped on the view), as the shell reads
// it: its content waits, once, at `fetch`; a file it could not take carries why instead.
export interface DesktopFile {
  name: string;
  mimeType?: string;
  size?: number;
  fetch?: string;
  refused?: string;
}

// A drop of files from another program at a point of the view, announced by the shell.
export interface FileDrop {
  drop: number;
  x: number;
  y: number;
}

// The files the clipboard holds (copied in a file manager, or a picture); none when it holds
// only text.
export async function readClipboardFiles(): Promise<DesktopFile[]> {
  return (await call<{ files: DesktopFile[] }>("shell|read_clipboard_files", {})).files;
}

// The files of an announced drop; each drop is taken at most once.
export async function takeDroppedFiles(drop: number): Promise<DesktopFile[]> {
  return (await call<{ files: DesktopFile[] }>("shell|take_dropped_files", { drop })).files;
}

// Has `callback` told of every drop of files from another program on the window.
export async function listenForFileDrops(callback: (drop: FileDrop) => void): Promise<void> {
  const handler = openChannel<{ payload: FileDrop }>((event) => callback(event.payload));
  await call("shell|listen", { event: "tessel://file-drop", handler });
}

// The content of a file the shell holds, as a file the page can store.
export async function fetchDesktopFile(file: DesktopFile): Promise<File> {
  const response = await fetch(file.fetch ?? "", { cache: "no-store" });
  if (!response.ok) throw new Error(`the file could not be fetched: ${response.status}`);
  return new File([await response.arrayBuffer()], file.name, { type: file.mimeType ?? "" });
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
