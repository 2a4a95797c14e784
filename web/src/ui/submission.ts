// Submitting a form whose change goes to the backend: the submit is ignored while the change is on
// its way (an Enter pressed twice sends one change), and `done` runs once it is stored; a refusal
// leaves the form as it is, with what was typed.
import { useSignal, type ReadonlySignal } from "@preact/signals";

export function useSubmission(
  send: () => Promise<boolean>,
  done: () => void,
): { busy: ReadonlySignal<boolean>; submit: (event: Event) => Promise<void> } {
  const busy = useSignal(false);
  const submit = async (event: Event) => {
    event.preventDefault();
    if (busy.value) return;
    busy.value = true;
    const stored = await send();
    busy.value = false;
    if (stored) done();
  };
  return { busy, submit };
}
