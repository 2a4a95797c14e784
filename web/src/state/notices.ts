// What the page tells the person: errors, which quote the backend's rejection text word for word
// after what was being done, stay until closed and are kept in a list; confirmations, which go
// after a few seconds and may offer Undo; and the line the live region reads out. A notice that
// repeats one still shown takes its place rather than stacking beside it.
import { signal, computed } from "@preact/signals";
import { rejectionText } from "../backend/invoke";

export interface ErrorNotice {
  id: number;
  action: string; // what was being done: "Couldn't rename the project"
  text: string; // the rejection text, as the backend gave it
  at: Date;
  open: boolean; // shown until the person closes it; kept in the list either way
}

export interface Confirmation {
  id: number;
  text: string;
  undo?: () => Promise<unknown> | void;
}

export const confirmationSeconds = 6;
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

export function reportError(action: string, error: unknown): ErrorNotice {
  const notice: ErrorNotice = {
    id: nextId++,
    action,
    text: rejectionText(error),
    at: new Date(),
    open: true,
  };
  // The same failure again closes the notice that told of it before.
  const shown = errors.value.map((earlier) =>
    earlier.open && earlier.action === action && earlier.text === notice.text ? { ...earlier, open: false } : earlier,
  );
  errors.value = [...shown, notice];
  announce(`${action}: ${notice.text}`);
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
  timers.set(
    confirmation.id,
    setTimeout(() => dismissConfirmation(confirmation.id), confirmationSeconds * 1000),
  );
  return confirmation;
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
