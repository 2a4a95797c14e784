// A task's attributes as key and value rows. The whole map is sent when a row changes; a value
// that was not text when it came keeps its kind when it still reads as JSON, and a new value is text.
import { useEffect, useState } from "preact/hooks";
import type { TaskDto } from "../../backend/commands";
import { attributeRows, attributesOf, type AttributeRow } from "../../state/tasks/attributes";
import { changeField } from "../../state/tasks/actions";

export function Attributes({ task }: { task: TaskDto }) {
  const stored = task.attributes ?? {};
  const [rows, setRows] = useState<AttributeRow[]>(() => attributeRows(stored));
  const [problem, setProblem] = useState("");
  useEffect(() => setRows(attributeRows(stored)), [task.attributes]);

  const save = async (next: AttributeRow[]) => {
    const built = attributesOf(next);
    if (typeof built === "string") {
      setProblem(built);
      return;
    }
    setProblem("");
    if (JSON.stringify(built) === JSON.stringify(stored)) return;
    const ok = await changeField(task.id, {
      edits: [{ kind: "attributes", attributes: built }],
      undo: [{ kind: "attributes", attributes: stored }],
      action: "Couldn't save the attributes",
      done: `Attributes of “${task.title}” saved`,
    });
    if (!ok) setRows(attributeRows(stored));
  };
  const edit = (index: number, change: Partial<AttributeRow>) =>
    setRows(rows.map((row, at) => (at === index ? { ...row, ...change } : row)));

  return (
    <section class="detail-section" aria-labelledby="detail-attributes">
      <h3 class="detail-heading" id="detail-attributes">
        Attributes
      </h3>
      {rows.length > 0 && (
        <ul class="attribute-list" aria-labelledby="detail-attributes">
          {rows.map((row, index) => (
            <li class="attribute-row" key={index}>
              <input
                class="text-input"
                type="text"
                aria-label={`Attribute ${index + 1} name`}
                value={row.key}
                onInput={(event) => edit(index, { key: event.currentTarget.value })}
                onBlur={() => void save(rows)}
              />
              <input
                class="text-input grow"
                type="text"
                aria-label={`Attribute ${index + 1} value`}
                value={row.value}
                onInput={(event) => edit(index, { value: event.currentTarget.value })}
                onBlur={() => void save(rows)}
              />
              <button
                type="button"
                class="icon-button"
                aria-label={`Remove the attribute ${row.key || index + 1}`}
                onClick={() => {
                  const next = rows.filter((_, at) => at !== index);
                  setRows(next);
                  void save(next);
                }}
              >
                ×
              </button>
            </li>
          ))}
        </ul>
      )}
      {problem && (
        <p class="inline-error" role="alert">
          {problem}
        </p>
      )}
      <button type="button" class="button-quiet" onClick={() => setRows([...rows, { key: "", value: "", text: true }])}>
        Add an attribute
      </button>
    </section>
  );
}
