// A form edited in place (a record's header, a topic's resolution): its fields, then Save and
// Cancel. Save stays disabled while the change is on its way and a second submit meanwhile is
// ignored; the form is left once the change is stored, and a refusal keeps it with what was typed.
import type { ComponentChildren } from "preact";
import { useSignal } from "@preact/signals";

export function InlineForm(props: {
  class: string;
  label?: string; // the form's accessible name
  saveLabel?: string; // "Save resolution"; "Save" when not given
  onSave: () => Promise<boolean>; // true once stored
  onLeave: () => void; // after a stored change, and on Cancel
  children: ComponentChildren;
}) {
  const busy = useSignal(false);
  const save = async (event: Event) => {
    event.preventDefault();
    if (busy.value) return;
    busy.value = true;
    const saved = await props.onSave();
    busy.value = false;
    if (saved) props.onLeave();
  };
  return (
    <form class={props.class} onSubmit={save} aria-label={props.label}>
      {props.children}
      <div class="button-row">
        <button type="submit" class="button-primary" disabled={busy.value}>
          {props.saveLabel ?? "Save"}
        </button>
        <button type="button" class="button-quiet" onClick={props.onLeave}>
          Cancel
        </button>
      </div>
    </form>
  );
}
