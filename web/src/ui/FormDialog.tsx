// A dialog around one form (a new record's fields, a topic's resolution): Cancel, and a submit
// button that stays disabled while the answer is on its way. The dialog closes once the submit
// is done; a refusal leaves it open with what was typed. Keys typed after the submit are held
// until it is answered: a record just made that asks for the focus (`focusNewRecord`) takes it as
// the dialog closes, with those keys; otherwise they go where the focus is then.
import type { ComponentChildren } from "preact";
import { useRef } from "preact/hooks";
import { Dialog } from "./Dialog";
import { holdKeys } from "./focus";
import { useSubmission } from "./submission";
import { SubmitButton } from "./SubmitButton";

let nextFormId = 1;

export function FormDialog(props: {
  title: string;
  submitLabel: string;
  cancelLabel?: string;
  formClass?: string;
  noValidate?: boolean; // the fields' own checks say what is missing, not the browser's
  onSubmit: () => Promise<boolean>; // true when done
  ready?: boolean; // false while the fields cannot be sent yet
  onSubmitted?: () => void; // after a stored submit, in place of onClose
  onClose: () => void;
  children: ComponentChildren;
}) {
  const formId = useRef(`form-dialog-${nextFormId++}`);
  const send = async () => {
    const hold = holdKeys();
    try {
      const stored = await props.onSubmit();
      if (stored) await hold.handOver(document.getElementById(formId.current)?.closest("dialog") ?? null);
      return stored;
    } finally {
      // After the dialog has gone, when it goes, and the focus has settled.
      setTimeout(() => hold.release(), 0);
    }
  };
  const { busy, submit } = useSubmission(send, props.onSubmitted ?? props.onClose);
  return (
    <Dialog
      title={props.title}
      onClose={props.onClose}
      actions={
        <>
          <button type="button" class="button-quiet" onClick={props.onClose}>
            {props.cancelLabel ?? "Cancel"}
          </button>
          <SubmitButton form={formId.current} class="button-primary" disabled={busy.value || props.ready === false}>
            {props.submitLabel}
          </SubmitButton>
        </>
      }
    >
      <form id={formId.current} class={props.formClass ?? "form-stack"} noValidate={props.noValidate} onSubmit={submit}>
        {props.children}
      </form>
    </Dialog>
  );
}
