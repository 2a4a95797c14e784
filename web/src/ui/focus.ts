// Where the keyboard goes when what held it goes away: a form that opens in place takes the focus,
// a control that closes gives it back to the one that opened it, and a record just made takes it
// as soon as its view shows it, so the focus never falls to the page itself.
import { useLayoutEffect, useRef } from "preact/hooks";

// Whether a key pressed on `target` is typing: in a field that takes text, a list or an editor.
export function typingIn(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLElement &&
    (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName))
  );
}

// Whether the focus has fallen to the page: nothing, the body, or an element no longer shown.
export function focusLost(): boolean {
  const active = document.activeElement;
  return !active || active === document.body || active === document.documentElement || !active.isConnected;
}

// A ref for a field that takes the focus as it is drawn (the platform's autofocus only works in
// a dialog being opened and on the page's first load). A field in a dialog is left to the dialog.
export function focusOnMount(element: HTMLElement | null): void {
  if (!element || element.closest("dialog")) return;
  queueMicrotask(() => {
    if (element.isConnected) element.focus();
  });
}

// Focuses what `find` gives as soon as it is shown, within a few seconds: the field of a record
// just made, drawn once its view has loaded it. A key pressed or a click in the meantime means the
// person went on elsewhere, and nothing is moved.
// `ringed`: the focus comes from a key, so it shows its ring even where the engine would not draw
// one for a focus moved by the page.
export function focusWhenShown(find: () => HTMLElement | null | undefined, seconds = 4, ringed = false): void {
  let done = false;
  const stop = () => {
    done = true;
    observer.disconnect();
    clearTimeout(timer);
    window.removeEventListener("keydown", stop, true);
    window.removeEventListener("pointerdown", stop, true);
  };
  const tryNow = () => {
    if (done) return;
    const found = find();
    if (!found || !found.isConnected) return;
    stop();
    found.focus(ringed ? ({ focusVisible: true } as FocusOptions) : undefined);
  };
  const observer = new MutationObserver(tryNow);
  const timer = setTimeout(stop, seconds * 1000);
  observer.observe(document.body, {
    childList: true,
    subtree: true,
    attributes: true,
    attributeFilter: ["contenteditable", "hidden", "disabled"],
  });
  window.addEventListener("keydown", stop, true);
  window.addEventListener("pointerdown", stop, true);
  // A dialog that closes gives the focus back to its opener as it goes: this comes after.
  setTimeout(tryNow, 0);
}

// The first field of a record's editor inside `scope`: its rich text, or its first text field.
export function firstField(scope: string): HTMLElement | null {
  return (
    document.querySelector<HTMLElement>(`${scope} [contenteditable="true"]`) ??
    document.querySelector<HTMLElement>(
      `${scope} input:not([type="hidden"]):not([disabled]), ${scope} textarea:not([disabled])`,
    )
  );
}

// Gives the focus back when the component holding it goes away and the focus fell with it: to the
// control that had it when the component was drawn, else to what `fallback` gives (the control
// that opens it again). A mouse click leaves a button without focus here, hence the fallback.
// Set up as the component is drawn, not after its first frame: a form left by Escape before that
// frame (a quick key on a busy machine) still gives the focus back.
export function useFocusReturn(fallback: () => HTMLElement | null | undefined): void {
  const opener = useRef(focusLost() ? null : (document.activeElement as HTMLElement));
  const back = useRef(fallback);
  back.current = fallback;
  useLayoutEffect(
    () => () => {
      const from = opener.current;
      setTimeout(() => {
        if (!focusLost()) return;
        const target = from?.isConnected ? from : back.current();
        target?.focus();
      }, 0);
    },
    [],
  );
}

// Moves the focus into the view just gone to, on its heading, so the keyboard carries on there
// without a ring around the whole content.
export function focusViewHeading(): void {
  const heading = document.querySelector<HTMLElement>(".top-bar .view-title");
  if (!heading) return;
  heading.tabIndex = -1;
  heading.focus({ preventScroll: true });
}

// The first control of `scope` that is shown and can be used; of a group of radio buttons, the one
// chosen.
export function firstControl(scope: Element | null): HTMLElement | null {
  if (!scope) return null;
  const controls = scope.querySelectorAll<HTMLElement>(
    'input:not([type="hidden"]):not([disabled]), select:not([disabled]), textarea:not([disabled]), button:not([disabled]), a[href], [tabindex="0"]',
  );
  for (const control of controls) {
    if (control.getClientRects().length === 0) continue;
    if (control instanceof HTMLInputElement && control.type === "radio" && !control.checked && control.name) {
      const chosen = scope.querySelector<HTMLInputElement>(
        `input[type="radio"][name="${CSS.escape(control.name)}"]:checked`,
      );
      if (chosen) return chosen;
    }
    return control;
  }
  return null;
}

// ---- A record made from a dialog takes the keys typed after Enter ----

interface HeldKey {
  key: string;
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

const modifierKeys = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "Dead"]);

// Keys pressed while a form's submit is on its way, kept from every control until `release`
// hands them to the focused one: text is typed into it, other keys are pressed on it.
export class KeyHold {
  private readonly keys: HeldKey[] = [];
  private released = false;
  // The new record's field, when the submit made one that takes the focus (`focusNewRecord`).
  target: (() => HTMLElement | null | undefined) | null = null;

  constructor() {
    window.addEventListener("keydown", this.take, true);
    holds.push(this);
  }

  private readonly take = (event: KeyboardEvent) => {
    if (event.isComposing || modifierKeys.has(event.key)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    const { key, code, ctrlKey, altKey, shiftKey, metaKey } = event;
    this.keys.push({ key, code, ctrlKey, altKey, shiftKey, metaKey });
  };

  // Waits until the new record's field is shown (a few seconds at most, and not once the person
  // clicks elsewhere), then, in one step, closes `dialog`, focuses the field and types the held
  // keys into it. Nothing else has the focus or a key in between.
  handOver(dialog: HTMLDialogElement | null, seconds = 4): Promise<void> {
    const find = this.target;
    if (!find) return Promise.resolve();
    return new Promise((resolve) => {
      let done = false;
      const finish = (found: HTMLElement | null) => {
        if (done) return;
        done = true;
        observer.disconnect();
        clearTimeout(timer);
        window.removeEventListener("pointerdown", gaveUp, true);
        if (found) {
          if (dialog?.open && !dialog.contains(found)) {
            // Out of the dialog first, so that closing it gives the focus back to no one.
            if (dialog.contains(document.activeElement)) (document.activeElement as HTMLElement).blur();
            dialog.close();
          }
          found.focus();
          // In a field that already holds text (the name just given), what follows goes after it.
          if (found instanceof HTMLInputElement) found.setSelectionRange(found.value.length, found.value.length);
          else if (found.isContentEditable) window.getSelection()?.selectAllChildren(found);
          if (found.isContentEditable) window.getSelection()?.collapseToEnd();
          this.release();
        }
        resolve();
      };
      const tryNow = () => {
        const found = find();
        if (found?.isConnected) finish(found);
      };
      const gaveUp = () => finish(null);
      const observer = new MutationObserver(tryNow);
      const timer = setTimeout(gaveUp, seconds * 1000);
      observer.observe(document.body, {
        childList: true,
        subtree: true,
        attributes: true,
        attributeFilter: ["contenteditable", "hidden", "disabled"],
      });
      window.addEventListener("pointerdown", gaveUp, true);
      tryNow();
    });
  }

  // Stops holding and gives the held keys to whatever has the focus now.
  release(): void {
    if (this.released) return;
    this.released = true;
    window.removeEventListener("keydown", this.take, true);
    holds.splice(holds.indexOf(this), 1);
    let text = "";
    const typeText = () => {
      if (text && typingIn(document.activeElement)) document.execCommand("insertText", false, text);
      text = "";
    };
    for (const held of this.keys) {
      if (held.key.length === 1 && !held.ctrlKey && !held.altKey && !held.metaKey) {
        text += held.key;
        continue;
      }
      typeText();
      const on = document.activeElement ?? document.body;
      const pressed = new KeyboardEvent("keydown", { ...held, bubbles: true, cancelable: true });
      if (!on.dispatchEvent(pressed) || !typingIn(on)) continue;
      // What the engine itself does with the key in a field, which a made-up key does not do.
      if (held.key === "Backspace") document.execCommand("delete");
      else if (held.key === "Delete") document.execCommand("forwardDelete");
      else if (held.key === "Enter" && (on as HTMLElement).isContentEditable) document.execCommand("insertParagraph");
    }
    typeText();
  }
}

const holds: KeyHold[] = [];

// Holds the keys typed from now on (see KeyHold).
export function holdKeys(): KeyHold {
  return new KeyHold();
}

// Gives the focus to the field `find` gives of a record just made, as soon as it is shown. Inside
// a dialog's submit, the dialog stays until then and the keys typed meanwhile go into the field;
// elsewhere, as `focusWhenShown`.
export function focusNewRecord(find: () => HTMLElement | null | undefined): void {
  const hold = holds[holds.length - 1];
  if (hold) hold.target = find;
  else focusWhenShown(find);
}

const rowControls = "button, input, select, textarea, a[href]";

// For a control that removes its own row (a list item or a table row), pressed from the keyboard:
// returns what to call once the removal is done, which, when the focus fell with the row, gives it
// to the same control of the row now in that place (the next one, else the one before), or to what
// `inRow` picks in that row, or else to what `fallback` gives. A click of the pointer (`detail`
// above 0) moves nothing, so that the second click of a double click never meets a control just
// given the focus.
export function focusAfterRowRemoved(
  click: MouseEvent,
  fallback: () => HTMLElement | null | undefined,
  inRow?: (row: Element) => HTMLElement | null,
): () => void {
  const control = click.currentTarget;
  if (click.detail > 0 || !(control instanceof HTMLElement)) return () => undefined;
  const row = control.closest("li, tr");
  const list = row?.parentElement ?? null;
  const index = row && list ? [...list.children].indexOf(row) : -1;
  const slot = row ? [...row.querySelectorAll(rowControls)].indexOf(control) : -1;
  const refocus = () => {
    if (!focusLost()) return;
    const rows = list?.isConnected ? [...list.children] : [];
    const next = rows[Math.min(index, rows.length - 1)];
    const same = !next
      ? undefined
      : inRow
        ? (inRow(next) ?? undefined)
        : slot >= 0
          ? next.querySelectorAll<HTMLElement>(rowControls)[slot]
          : undefined;
    (same ?? fallback())?.focus();
  };
  // The row may go only when the list is read again after the removal: watched for a while.
  return () => {
    if (!row) return;
    const gone = () => {
      if (row.isConnected) return;
      observer.disconnect();
      clearTimeout(timer);
      refocus();
    };
    const observer = new MutationObserver(gone);
    const timer = setTimeout(() => observer.disconnect(), 3000);
    observer.observe(document.body, { childList: true, subtree: true });
    gone();
  };
}

// For a few seconds from now, while the page redraws after a change of everything (a restore),
// gives the focus to what `find` gives whenever it falls to the page. A click ends it early.
export function keepFocusFromFalling(find: () => HTMLElement | null | undefined, seconds = 3): void {
  const check = () => {
    if (!focusLost()) return;
    const found = find();
    if (found?.isConnected) found.focus();
  };
  const observer = new MutationObserver(check);
  const stop = () => {
    observer.disconnect();
    clearTimeout(timer);
    window.removeEventListener("pointerdown", stop, true);
  };
  const timer = setTimeout(stop, seconds * 1000);
  observer.observe(document.body, { childList: true, subtree: true });
  window.addEventListener("pointerdown", stop, true);
  setTimeout(check, 0);
}
