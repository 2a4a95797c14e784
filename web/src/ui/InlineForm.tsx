// A form edited in place (a record's header, a topic's resolution): its fields, then Save and
// Cancel. Save stays disabled while the change is on its way and a second submit meanwhile is
// ignored; the form is left once the change is stored, and a refusal keeps it with what was typed.
// It opens with the focus in its first field; Escape leaves it as Cancel does, and leaving gives the
// focus back to the control that opened it.
import type { ComponentChildren } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import { useFocusReturn } from "./focus";
import { useSubmission } from "./submission";
import { SubmitButton } from "./SubmitButton";

const fields =
  'input:not([type="hidden"]):not([disabled]), textarea:not([disabled]), select:not([disabled]), [contenteditable="true"]';

export function InlineForm(props: {
  class: string;
  label?: string; // the form's accessible name
  saveLabel?: string; // "Save resolution"; "Save" when not given
  onSave: () => Promise<boolean>; // true once stored
  onLeave: () => void; // after a stored change, and on Cancel
  opener?: () => HTMLElement | null | undefined; // the control that opens the form again
  children: ComponentChildren;
}) {
  const { busy, submit } = useSubmission(props.onSave, props.onLeave);
  const form = useRef<HTMLFormElement>(null);
  useFocusReturn(() => props.opener?.());
  // Focused as the form is drawn, so keys typed right after the click that opened it land in it.
  useLayoutEffect(() => {
    const element = form.current;
    if (element && !element.contains(document.activeElement)) element.querySelector<HTMLElement>(fields)?.focus();
  }, []);
  return (
    <form
      ref={form}
      class={props.class}
      onSubmit={submit}
      aria-label={props.label}
      onKeyDown={(event) => {
        if (event.key !== "Escape" || event.defaultPrevented || event.isComposing) return;
        event.preventDefault();
        props.onLeave();
      }}
    >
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
