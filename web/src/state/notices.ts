// What the page tells the person: errors, which quote the backend's rejection text word for word
// after what was being done, stay until closed and are kept in a list; confirmations, which go
// after a few seconds (but not while the person points at one or has the focus in it) and may
// offer Undo; and the line the live region reads out. A notice that
// repeats one still shown takes its place rather than stacking beside it.
import { signal, computed } from "@preact/signals";
import { rejectionText } from "../backend/invoke";

export interface ErrorNotice {
  id: number;
  action: string; // what was being done: "Couldn't rename the project"
  text: string; // the rejection text, as the backend gave it
  // The failure in words, with what to do, when the text is a failed file operation; the text
  // itself is then kept beside it for a bug report.
  explanation: string | null;
  at: Date;
  open: boolean; // shown until the person closes it; kept in the list either way
}

export interface Confirmation {
  id: number;
  text: string;
  undo?: () => Promise<unknown> | void;
}

export const confirmationSeconds = 6;
// How long a confirmation stays once the pointer or the focus has left it.
export const confirmationGraceSeconds = 2;
// Only the latest few confirmations are kept on screen, so they never cover much of the view.
export const confirmationsShown = 3;

let nextId = 1;
export const errors = signal<ErrorNotice[]>([]);
export const confirmations = signal<Confirmation[]>([]);
export const announcement = signal("");

export const openErrors = computed(() => errors.value.filter((notice) => notice.open));

// Announces `text` through the live region, once, even when it repeats the last one.
export function announce(text: string): void {
  announcement.value = "";
  queueMicrotask(() => {
    announcement.value = text;
  });
}

// What the operating system's error numbers mean for the file or folder a failure names, and what
// the person can do about it. `{file}` is the file's name, `{folder}` its folder's.
const osFailures: Record<number, string> = {
  1: "The folder “{folder}” is read-only for Tessel. Make it writable, then try again.",
  13: "The folder “{folder}” is read-only for Tessel. Make it writable, then try again.",
  30: "The disk that holds the folder “{folder}” is read-only. Make it writable, then try again.",
  28: "The disk that holds the folder “{folder}” is full. Free some space on it, then try again.",
  122: "Your share of the disk that holds the folder “{folder}” is used up. Free some space, then try again.",
  2: "The file “{file}” or its folder “{folder}” is missing. If you moved or removed it, put it back, then try again.",
  21: "“{file}” in the folder “{folder}” is a folder where Tessel keeps a file. Move it away, then try again.",
  5: "The disk that holds the folder “{folder}” could not be read or written. Check the disk, then try again.",
};

// A failed file operation told in words: "{path}: {description} (os error N)", the path naming the
// file, gives what it means for that file and folder and what to do; anything else gives null.
export function explainFailure(text: string): string | null {
  const found = /^(\/.*?): (?:.*: )?[^:]*\(os error (\d+)\)$/.exec(text);
  if (!found) return null;
  const parts = found[1]!.split("/").filter((part) => part !== "");
  const file = (parts[parts.length - 1] ?? "").replace(/\.tmp$/, "");
  const folder = parts[parts.length - 2] ?? "/";
  const told = osFailures[Number(found[2])];
  if (!told) return null;
  return told.replaceAll("{file}", file).replaceAll("{folder}", folder);
}

export function reportError(action: string, error: unknown): ErrorNotice {
  const text = rejectionText(error);
  const notice: ErrorNotice = {
    id: nextId++,
    action,
    text,
    explanation: explainFailure(text),
    at: new Date(),
    open: true,
  };
  // The same failure again closes the notice that told of it before.
  const shown = errors.value.map((earlier) =>
    earlier.open && earlier.action === action && earlier.text === notice.text ? { ...earlier, open: false } : earlier,
  );
  errors.value = [...shown, notice];
  announce(`${action}: ${notice.explanation ?? notice.text}`);
  return notice;
}

export function closeError(id: number): void {
  errors.value = errors.value.map((notice) => (notice.id === id ? { ...notice, open: false } : notice));
}

export function clearErrorList(): void {
  errors.value = [];
}

const timers = new Map<number, ReturnType<typeof setTimeout>>();

export function confirm(text: string): Confirmation {
  const confirmation: Confirmation = { id: nextId++, text };
  const repeated = confirmations.value.filter((earlier) => earlier.text === text);
  const others = confirmations.value.filter((earlier) => earlier.text !== text);
  const kept = others.slice(-(confirmationsShown - 1));
  for (const dropped of [...repeated, ...others.slice(0, -(confirmationsShown - 1))]) {
    clearTimeout(timers.get(dropped.id));
    timers.delete(dropped.id);
  }
  confirmations.value = [...kept, confirmation];
  announce(text);
  dismissAfter(confirmation.id, confirmationSeconds * 1000);
  return confirmation;
}

function dismissAfter(id: number, ms: number): void {
  clearTimeout(timers.get(id));
  timers.set(
    id,
    setTimeout(() => dismissConfirmation(id), ms),
  );
}

// Keeps a confirmation on screen while the person points at it or has the focus in it.
export function holdConfirmation(id: number): void {
  clearTimeout(timers.get(id));
  timers.delete(id);
}

// Lets a held confirmation go, a moment after the pointer or the focus has left it.
export function releaseConfirmation(id: number): void {
  if (!confirmations.value.some((shown) => shown.id === id)) return;
  dismissAfter(id, confirmationGraceSeconds * 1000);
}

export function dismissConfirmation(id: number): void {
  clearTimeout(timers.get(id));
  timers.delete(id);
  confirmations.value = confirmations.value.filter((confirmation) => confirmation.id !== id);
}

// Runs `work`; a rejection is reported under `action` and gives undefined.
export async function attempt<T>(action: string, work: () => Promise<T>): Promise<T | undefined> {
  try {
    return await work();
  } catch (error) {
    reportError(action, error);
    return undefined;
  }
}
