// Sending a change to the backend from a form or a button: the send is ignored while one is on its
// way (an Enter pressed twice: one change), and so is the second click of a double click, which
// may come after the first change is stored, or land on another button that moved under the
// pointer; `done` runs once the change is stored. A refusal leaves things as they are, with what
// was typed. A send that fails outright is shown as an error and leaves things as a refusal does,
// ready to be sent again. Every submit and every confirmation in the page goes through here (a
// form's button through SubmitButton).
import { useSignal, type ReadonlySignal, type Signal } from "@preact/signals";
import { reportError } from "../state/notices";

export function useSubmission(
  send: () => Promise<boolean>,
  done: () => void = () => undefined,
): { busy: ReadonlySignal<boolean>; submit: (event?: Event) => Promise<void> } {
  const busy = useSignal(false);
  return { busy, submit: submitter(busy, send, done) };
}

// The send itself, apart from the component that holds `busy`; `event` (a form's submit, a
// button's click) is kept from its default.
export function submitter(busy: Signal<boolean>, send: () => Promise<boolean>, done: () => void) {
  return async (event?: Event) => {
    event?.preventDefault();
    if (busy.value || (event !== undefined && isRepeatClick(event))) return;
    busy.value = true;
    let stored = false;
    try {
      stored = await send();
    } catch (error) {
      reportError("Couldn't save the change", error);
    } finally {
      busy.value = false;
    }
    if (stored) done();
  };
}

// Whether `event` is a click after the first of a double (or triple) click.
export function isRepeatClick(event: Event): boolean {
  return event.type === "click" && (event as MouseEvent).detail > 1;
}
