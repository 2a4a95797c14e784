// A name shown as a heading with Rename beside it, which turns it into a field: Enter or the save
// button keeps the new name when `onSave` succeeds, Escape or Cancel leaves it as it was. Leaving
// the field gives the focus back to Rename.
import { useSignal } from "@preact/signals";
import { useLayoutEffect, useRef } from "preact/hooks";
import { SubmitButton } from "./SubmitButton";
import { useSubmission } from "./submission";

export function RenameInPlace(props: {
  name: string;
  fieldLabel: string; // the field's accessible name: "Project name"
  saveText: string; // "Save name"
  headingClass: string;
  onSave: (name: string) => Promise<boolean>;
}) {
  const editing = useSignal(false);
  const draft = useSignal(props.name);
  const input = useRef<HTMLInputElement>(null);
  const renameButton = useRef<HTMLButtonElement>(null);
  // Set as the field is left, so that Rename, drawn again, takes the focus back.
  const leaving = useRef(false);
  const leave = () => {
    leaving.current = true;
    editing.value = false;
  };
  const { submit: save } = useSubmission(() => props.onSave(draft.value), leave);
  // Focused as the field is drawn, not after the next frame, so keys typed right after the click
  // land in it.
  useLayoutEffect(() => {
    if (editing.value) {
      input.current?.focus();
      input.current?.select();
    } else if (leaving.current) {
      leaving.current = false;
      renameButton.current?.focus();
    }
  }, [editing.value]);
  if (!editing.value) {
    return (
      <div class="name-row">
        <h2 class={props.headingClass}>{props.name}</h2>
        <button
          ref={renameButton}
          type="button"
          class="button-quiet"
          onClick={() => {
            draft.value = props.name;
            editing.value = true;
          }}
        >
          Rename
        </button>
      </div>
    );
  }
  return (
    <form class="name-row" onSubmit={save}>
      <input
        ref={input}
        class="text-input title-input"
        type="text"
        aria-label={props.fieldLabel}
        value={draft.value}
        onInput={(event) => (draft.value = event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.preventDefault();
            leave();
          }
        }}
      />
      <SubmitButton class="button-primary">{props.saveText}</SubmitButton>
      <button type="button" class="button-quiet" onClick={leave}>
        Cancel
      </button>
    </form>
  );
}
