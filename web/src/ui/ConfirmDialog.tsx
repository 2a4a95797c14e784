// The question asked before something is deleted: what goes, a button that keeps it, and one that
// deletes it, which stays disabled while the answer is on its way.
import type { ComponentChildren } from "preact";
import { useSignal } from "@preact/signals";
import { Dialog } from "./Dialog";

export function ConfirmDialog(props: {
  title: string;
  keepLabel: string;
  confirmLabel: string;
  onConfirm: () => Promise<boolean>; // true when done: the dialog closes
  onClose: () => void;
  ready?: boolean; // false while what the question shows is still being counted
  children: ComponentChildren;
}) {
  const busy = useSignal(false);
  const go = async () => {
    busy.value = true;
    const done = await props.onConfirm();
    busy.value = false;
    if (done) props.onClose();
  };
  return (
    <Dialog
      title={props.title}
      tone="danger"
      onClose={props.onClose}
      actions={
        <>
          <button type="button" class="button-quiet" onClick={props.onClose}>
            {props.keepLabel}
          </button>
          <button type="button" class="button-danger" disabled={busy.value || props.ready === false} onClick={go}>
            {props.confirmLabel}
          </button>
        </>
      }
    >
      {props.children}
    </Dialog>
  );
}
