// A task's checklist in its details: tick, rename in place, move up and down (Alt+arrows in the
// field, or the buttons), delete with Undo, and add at the foot.
import { useEffect, useState } from "preact/hooks";
import type { ChecklistItemDto, TaskDto } from "../../backend/commands";
import { addItem, deleteItem, moveItem, renameItem, tickItem } from "../../state/tasks/checklist";
import { trimWhiteSpace } from "../../state/time_and_order";
import { focusAfterRowRemoved } from "../../ui/focus";
import { useSubmission } from "../../ui/submission";
import { SubmitButton } from "../../ui/SubmitButton";

function Item(props: { task: TaskDto; item: ChecklistItemDto; index: number; count: number }) {
  const { task, item, index } = props;
  const [draft, setDraft] = useState(item.text);
  useEffect(() => setDraft(item.text), [item.text]);
  const save = async () => {
    if (trimWhiteSpace(draft) === item.text) return;
    if (trimWhiteSpace(draft) === "" || !(await renameItem(task.id, item.id, draft))) setDraft(item.text);
  };
  const removal = useSubmission(() => deleteItem(task.id, item.id));
  const move = (to: number) => {
    if (to < 0 || to >= props.count) return;
    void moveItem(task.id, item.id, to).then(() =>
      document.querySelector<HTMLElement>(`[data-checklist-item="${CSS.escape(item.id)}"]`)?.focus(),
    );
  };
  return (
    <li class="checklist-item" tabIndex={-1} aria-label={item.text}>
      <input
        type="checkbox"
        checked={item.done}
        aria-label={`Done: ${item.text}`}
        onChange={(event) => void tickItem(task.id, item.id, event.currentTarget.checked)}
      />
      <input
        class={`text-input checklist-text${item.done ? " is-done" : ""}`}
        type="text"
        data-checklist-item={item.id}
        aria-label={`Checklist item ${index + 1}`}
        aria-keyshortcuts="Alt+ArrowUp Alt+ArrowDown"
        value={draft}
        onInput={(event) => setDraft(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            void save();
          } else if (event.altKey && (event.key === "ArrowUp" || event.key === "ArrowDown")) {
            event.preventDefault();
            move(index + (event.key === "ArrowUp" ? -1 : 1));
          }
        }}
        onBlur={() => void save()}
      />
      <button
        type="button"
        class="icon-button"
        aria-label={`Move up: ${item.text}`}
        disabled={index === 0}
        onClick={() => move(index - 1)}
      >
        ↑
      </button>
      <button
        type="button"
        class="icon-button"
        aria-label={`Move down: ${item.text}`}
        disabled={index === props.count - 1}
        onClick={() => move(index + 1)}
      >
        ↓
      </button>
      <button
        type="button"
        class="icon-button"
        aria-label={`Delete: ${item.text}`}
        onClick={(event) => {
          // The focus goes to the item now in that place itself, not to its Delete, so that a
          // second Enter deletes nothing more and Ctrl+Z reaches the Undo; with none left, to the
          // checklist's heading.
          const refocus = focusAfterRowRemoved(
            event,
            () => document.getElementById("detail-checklist"),
            (row) => row as HTMLElement,
          );
          void removal.submit(event).then(refocus);
        }}
      >
        ×
      </button>
    </li>
  );
}

export function Checklist({ task }: { task: TaskDto }) {
  const [draft, setDraft] = useState("");
  const items = task.checklist ?? [];
  const done = items.filter((item) => item.done).length;
  return (
    <section class="detail-section" aria-labelledby="detail-checklist">
      <h3 class="detail-heading" id="detail-checklist" tabIndex={-1}>
        Checklist
        {items.length > 0 && (
          <span class="detail-count">
            {" "}
            {done} of {items.length} done
          </span>
        )}
      </h3>
      {items.length > 0 && (
        <ul class="checklist" aria-labelledby="detail-checklist">
          {items.map((item, index) => (
            <Item key={item.id} task={task} item={item} index={index} count={items.length} />
          ))}
        </ul>
      )}
      <form
        class="inline-form"
        onSubmit={async (event) => {
          event.preventDefault();
          if (trimWhiteSpace(draft) === "") return;
          const text = draft;
          setDraft("");
          if (!(await addItem(task.id, text))) setDraft(text);
        }}
      >
        <input
          class="text-input"
          type="text"
          aria-label="New checklist item"
          placeholder="Add an item"
          value={draft}
          onInput={(event) => setDraft(event.currentTarget.value)}
        />
        <SubmitButton class="button">Add</SubmitButton>
      </form>
    </section>
  );
}
