// A record's header (a topic, a meeting note): its heading and actions, which Edit turns into a form
// over the record's own fields. Save waits for the change and leaves editing once it is stored; a
// refusal keeps the form open with what was typed. Deleting asks first and then leaves for the place
// the record was listed in, as `DeleteRecord` does for headers edited another way (people, pages).
import type { ComponentChildren } from "preact";
import { useSignal } from "@preact/signals";
import { useRef } from "preact/hooks";
import { navigate, type Route } from "../state/router";
import { ConfirmDialog } from "./ConfirmDialog";
import { focusWhenShown } from "./focus";
import { InlineForm } from "./InlineForm";

export interface Deletion {
  buttonLabel: string; // "Delete topic"
  title: string; // the question: "Delete “Launch”?"
  keepLabel: string; // "Keep the topic"
  confirmLabel?: string; // the confirming button, when it says more than the first one
  explanation: ComponentChildren;
  remove: () => Promise<boolean>; // true once removed
  leaveTo: Route;
  // What takes the focus once the page has left for `leaveTo` (the list the record left), rather
  // than the page's body.
  focusAfter?: () => HTMLElement | null | undefined;
}

// The delete button and its question; once the record is removed, the page goes to `leaveTo`.
export function DeleteRecord({ deletion }: { deletion: Deletion }) {
  const asking = useSignal(false);
  const remove = async () => {
    const removed = await deletion.remove();
    if (removed) {
      navigate(deletion.leaveTo);
      if (deletion.focusAfter) focusWhenShown(deletion.focusAfter);
    }
    return removed;
  };
  return (
    <>
      <button type="button" class="button-quiet danger-text" onClick={() => (asking.value = true)}>
        {deletion.buttonLabel}
      </button>
      {asking.value && (
        <ConfirmDialog
          title={deletion.title}
          keepLabel={deletion.keepLabel}
          confirmLabel={deletion.confirmLabel ?? deletion.buttonLabel}
          onConfirm={remove}
          onClose={() => (asking.value = false)}
        >
          {deletion.explanation}
        </ConfirmDialog>
      )}
    </>
  );
}

export function RecordHeaderForm(props: {
  formLabel: string; // the form's accessible name: "Title and date"
  editLabel: string; // "Edit", "Rename or re-date"
  begin: () => void; // puts the record's stored values in the fields
  save: () => Promise<boolean>; // true once stored
  fields: ComponentChildren;
  heading: ComponentChildren;
  actions?: ComponentChildren; // between Edit and the delete button
  deletion: Deletion;
  children?: ComponentChildren; // what the actions open
}) {
  const editing = useSignal(false);
  const editButton = useRef<HTMLButtonElement>(null);
  return (
    <header class="record-header">
      {editing.value ? (
        <InlineForm
          class="record-edit"
          label={props.formLabel}
          onSave={props.save}
          onLeave={() => (editing.value = false)}
          opener={() => editButton.current}
        >
          {props.fields}
        </InlineForm>
      ) : (
        <>
          {props.heading}
          <div class="button-row">
            <button
              ref={editButton}
              type="button"
              class="button-quiet"
              onClick={() => {
                props.begin();
                editing.value = true;
              }}
            >
              {props.editLabel}
            </button>
            {props.actions}
            <DeleteRecord deletion={props.deletion} />
          </div>
        </>
      )}
      {props.children}
    </header>
  );
}
