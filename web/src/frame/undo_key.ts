// Ctrl+Z outside a text field: takes back the change whose Undo was offered last, while its
// confirmation still shows and nothing else has changed since, wherever it was offered. Text fields and editors keep the key for their own undo, and an open dialog keeps the
// page behind it as it is. Undoing may draw again what had the focus (a card moved back to its
// column is a new element): the focus then goes to the element drawn in its place, so the keyboard
// is never left on the page's body.
import { confirm } from "../state/notices";
import { undoLatest } from "../state/undo";
import { focusLost } from "../ui/focus";

const notText = new Set(["checkbox", "radio", "button", "submit", "reset", "range", "color", "file"]);

// Whether `target` keeps Ctrl+Z for its own undo: a field that takes text, or an editor. A radio
// button or a checkbox has no undo of its own: the key takes back what choosing it changed.
export function keepsUndo(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target.tagName === "TEXTAREA") return true;
  return target instanceof HTMLInputElement && !notText.has(target.type);
}

export function isUndoKey(event: KeyboardEvent): boolean {
  return event.key.toLowerCase() === "z" && event.ctrlKey && !event.shiftKey && !event.altKey && !event.metaKey;
}

// What finds the element again once it is drawn anew: its id, or the record it stands for.
function finderOf(element: Element | null): string | null {
  if (!(element instanceof HTMLElement) || element === document.body) return null;
  if (element.id) return `#${CSS.escape(element.id)}`;
  const task = element.dataset.task;
  if (task !== undefined) return `${element.tagName.toLowerCase()}[data-task="${CSS.escape(task)}"]`;
  return null;
}

function focusAgain(before: Element | null, finder: string | null): void {
  if (!focusLost()) return;
  const again = (finder ? document.querySelector<HTMLElement>(finder) : null) ?? null;
  if (again) {
    again.focus({ preventScroll: true });
    (again.closest(".card") ?? again).scrollIntoView({ block: "nearest", inline: "nearest" });
  } else if (before !== null && before !== document.body) {
    document.getElementById("content")?.focus({ preventScroll: true });
  }
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

export async function undoFromKey(): Promise<void> {
  const before = document.activeElement;
  const finder = finderOf(before);
  const undoing = undoLatest();
  if (!undoing) {
    // Said on screen too: the key did nothing, and a person who sees nothing happen wonders why.
    confirm("Nothing to undo");
    return;
  }
  await nextFrame();
  focusAgain(before, finder);
  await undoing;
  await nextFrame();
  focusAgain(before, finder);
}

export function installUndoKey(): void {
  window.addEventListener("keydown", (event) => {
    if (event.defaultPrevented || !isUndoKey(event) || keepsUndo(event.target)) return;
    if (document.querySelector("dialog[open]")) return;
    event.preventDefault();
    void undoFromKey();
  });
}
