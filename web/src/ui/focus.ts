// Where the keyboard goes when what held it goes away: a form that opens in place takes the focus,
// a control that closes gives it back to the one that opened it, and a record just made takes it
// as soon as its view shows it, so the focus never falls to the page itself.
import { useEffect, useRef } from "preact/hooks";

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
export function focusWhenShown(find: () => HTMLElement | null | undefined, seconds = 4): void {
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
    found.focus();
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
export function useFocusReturn(fallback: () => HTMLElement | null | undefined): void {
  const opener = useRef(focusLost() ? null : (document.activeElement as HTMLElement));
  const back = useRef(fallback);
  back.current = fallback;
  useEffect(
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
