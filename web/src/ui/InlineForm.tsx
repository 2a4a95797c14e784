// A form edited in place (a record's header, a topic's resolution): its fields, then Save and
// Cancel. Save stays disabled while the change is on its way and a second submit meanwhile is
// ignored; the form is left once the change is stored, and a refusal keeps it with what was typed.
import type { ComponentChildren } from "preact";
import { useSubmission } from "./submission";
import { SubmitButton } from "./SubmitButton";

export function InlineForm(props: {
  class: string;
  label?: string; // the form's accessible name
  saveLabel?: string; // "Save resolution"; "Save" when not given
  onSave: () => Promise<boolean>; // true once stored
  onLeave: () => void; // after a stored change, and on Cancel
  children: ComponentChildren;
}) {
  const { busy, submit } = useSubmission(props.onSave, props.onLeave);
  return (
    <form class={props.class} onSubmit={submit} aria-label={props.label}>
      {props.children}
      <div class="button-row">
        <SubmitButton class="button-primary" disabled={busy.value}>
          {props.saveLabel ?? "Save"}
        </SubmitButton>
        <button type="button" class="button-quiet" onClick={props.onLeave}>
          Cancel
        </button>
      </div>
    </form>
  );
}
