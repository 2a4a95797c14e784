// The field of a task being added at the top of a cell: Enter adds it and keeps the field for the
// next, Escape (or leaving it empty) puts it away.
import { useLayoutEffect, useRef, useState } from "preact/hooks";

export function NewTaskField(props: {
  label: string;
  onSubmit: (title: string) => Promise<boolean>;
  onCancel: () => void;
}) {
  const [title, setTitle] = useState("");
  const input = useRef<HTMLInputElement>(null);
  // Focus moves as the field is drawn, so that what is typed right after N lands in it.
  useLayoutEffect(() => input.current?.focus(), []);
  return (
    <form
      class="new-card"
      onSubmit={async (event) => {
        event.preventDefault();
        if (title.trim() === "") return;
        const text = title;
        setTitle("");
        if (!(await props.onSubmit(text))) setTitle(text);
        input.current?.focus();
      }}
    >
      <input
        ref={input}
        class="text-input"
        type="text"
        aria-label={props.label}
        placeholder="Task title, then Enter"
        value={title}
        onInput={(event) => setTitle(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.preventDefault();
            event.stopPropagation();
            props.onCancel();
          }
        }}
        onBlur={() => {
          if (title.trim() === "") props.onCancel();
        }}
      />
    </form>
  );
}
