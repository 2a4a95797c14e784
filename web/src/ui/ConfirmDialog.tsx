// The question asked before something is deleted (or replaced): what goes, a button that keeps it,
// and one that goes ahead, which stays disabled while the answer is on its way, so a second click
// sends nothing. The dialog closes once the answer says it is done; a refusal leaves it open. What
// cannot be stopped halfway (a restore) keeps the dialog until it is answered.
import type { ComponentChildren, Ref } from "preact";
import { Dialog } from "./Dialog";
import { useSubmission } from "./submission";

export function ConfirmDialog(props: {
  title: string;
  keepLabel: string;
  confirmLabel: string;
  onConfirm: () => Promise<boolean>; // true when done: the dialog closes
  onClose: () => void;
  ready?: boolean; // false while what the question shows is still being counted, or not yet given
  tone?: "danger" | "plain"; // "danger" when not given
  lockWhileBusy?: boolean; // the question cannot be put aside while the answer is on its way
  confirmRef?: Ref<HTMLButtonElement>; // the button that goes ahead, to give it the focus again
  wide?: boolean;
  children: ComponentChildren;
}) {
  const { busy, submit } = useSubmission(props.onConfirm, props.onClose);
  const danger = props.tone !== "plain";
  const locked = props.lockWhileBusy === true && busy.value;
  const close = () => {
    if (!locked) props.onClose();
  };
  return (
    <Dialog
      title={props.title}
      {...(danger ? { tone: "danger" as const } : {})}
      {...(props.wide ? { wide: true } : {})}
      onClose={close}
      actions={
        <>
          <button type="button" class="button-quiet" onClick={close} disabled={locked}>
            {props.keepLabel}
          </button>
          <button
            type="button"
            class={danger ? "button-danger" : "button-primary"}
            ref={props.confirmRef}
            disabled={busy.value || props.ready === false}
            onClick={(event) => void submit(event)}
          >
            {props.confirmLabel}
          </button>
        </>
      }
    >
      {props.children}
    </Dialog>
  );
}
