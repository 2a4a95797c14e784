// A modal dialog on the platform's own <dialog>: it keeps focus inside while open, closes on
// Escape, is announced with its title, and gives focus back to where it came from when it closes.
import type { ComponentChildren } from "preact";
import { useEffect, useRef } from "preact/hooks";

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
  useEffect(() => {
    const dialog = element.current;
    if (!dialog) return;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (!dialog.open) dialog.showModal();
    return () => {
      if (dialog.open) dialog.close();
      opener?.focus();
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
    >
      <h2 id={titleId.current} class="dialog-title">
        {props.title}
      </h2>
      <div class="dialog-body">{props.children}</div>
      {props.actions && <div class="dialog-actions">{props.actions}</div>}
    </dialog>
  );
}
