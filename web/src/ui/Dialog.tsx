// A modal dialog on the platform's own <dialog>: it keeps focus inside while open, closes on the
// first Escape, is announced with its title, and gives focus back to where it came from when it
// closes (unless a record it made has taken it). Escape is taken as it bubbles up to the dialog,
// before a field's own use of it (a search field empties itself on Escape and keeps the key from
// the dialog); a control inside that uses Escape itself (a menu, a suggestion list) marks the key
// as handled and the dialog stays.
import type { ComponentChildren } from "preact";
import { useEffect, useRef } from "preact/hooks";
import { focusLost } from "./focus";

let nextDialogId = 1;

export function Dialog(props: {
  title: string;
  onClose: () => void;
  children: ComponentChildren;
  actions?: ComponentChildren;
  tone?: "danger";
  wide?: boolean;
}) {
  const element = useRef<HTMLDialogElement>(null);
  const titleId = useRef(`dialog-title-${nextDialogId++}`);
  // Taken as the dialog is first drawn, while the control that opened it still has the focus.
  const opener = useRef(document.activeElement instanceof HTMLElement ? document.activeElement : null);
  useEffect(() => {
    const dialog = element.current;
    if (!dialog) return;
    if (!dialog.open) dialog.showModal();
    return () => {
      // A record made from the dialog may already have taken the focus as the dialog closed.
      const holding = dialog.contains(document.activeElement) || focusLost();
      if (dialog.open) dialog.close();
      if (holding) opener.current?.focus();
    };
  }, []);
  return (
    <dialog
      ref={element}
      class={`dialog${props.tone === "danger" ? " dialog-danger" : ""}${props.wide ? " dialog-wide" : ""}`}
      aria-labelledby={titleId.current}
      onCancel={(event) => {
        event.preventDefault();
        props.onClose();
      }}
      onKeyDown={(event) => {
        if (event.key !== "Escape" || event.defaultPrevented || event.isComposing) return;
        event.preventDefault();
        props.onClose();
      }}
    >
      <h2 id={titleId.current} class="dialog-title">
        {props.title}
      </h2>
      <div class="dialog-body">{props.children}</div>
      {props.actions && <div class="dialog-actions">{props.actions}</div>}
    </dialog>
  );
}
