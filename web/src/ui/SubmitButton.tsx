// A form's submit button whose double click submits once: the second click of a double click
// submits nothing, even once the first change is stored and the form is ready again.
import type { ComponentChildren } from "preact";
import { isRepeatClick } from "./submission";

export function SubmitButton(props: {
  class: string;
  disabled?: boolean;
  form?: string; // the form's id, for a button outside it
  id?: string;
  children: ComponentChildren;
}) {
  return (
    <button
      type="submit"
      class={props.class}
      disabled={props.disabled}
      form={props.form}
      id={props.id}
      onClick={(event) => {
        if (isRepeatClick(event)) event.preventDefault();
      }}
    >
      {props.children}
    </button>
  );
}
