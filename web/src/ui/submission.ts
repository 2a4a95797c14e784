// Submitting a form whose change goes to the backend: the submit is ignored while the change is on
// its way (an Enter pressed twice sends one change), and `done` runs once it is stored; a refusal
// leaves the form as it is, with what was typed. A send that fails outright is shown as an error
// and leaves the form as a refusal does, ready to be submitted again.
import { useSignal, type ReadonlySignal, type Signal } from "@preact/signals";
import { reportError } from "../state/notices";

export function useSubmission(
  send: () => Promise<boolean>,
  done: () => void,
): { busy: ReadonlySignal<boolean>; submit: (event: Event) => Promise<void> } {
  const busy = useSignal(false);
  return { busy, submit: submitter(busy, send, done) };
}

// The submit itself, apart from the component that holds `busy`.
export function submitter(busy: Signal<boolean>, send: () => Promise<boolean>, done: () => void) {
  return async (event: Event) => {
    event.preventDefault();
    if (busy.value) return;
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
