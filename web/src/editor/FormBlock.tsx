// Content nodes that are forms rather than rich text: a text, a heading, a checklist item, a Y/N
// choice and a topic's question. Each field saves into the node's content (everything else the
// content holds is kept) through the same pause-then-save as rich text.
import { useRef, useState } from "preact/hooks";
import type { ContentDto, NodeDto } from "../backend/commands";
import type { ContentContext } from "../state/content";
import { scheduleSave, unstoredContent } from "../state/content_saves";
import { formTypes } from "../state/content_nodes";

function textOf(value: unknown): string {
  return typeof value === "string" ? value : value === undefined || value === null ? "" : String(value);
}

let nextFieldId = 1;

function useFieldId(): string {
  return useRef(`form-field-${nextFieldId++}`).current;
}

// Keeps the node's content as edited, and saves it after each change.
function useContent(context: ContentContext, node: NodeDto, readOnly: boolean) {
  // What a failed save kept is what the fields show, not the stored content it would replace.
  const [content, setContent] = useState<ContentDto>(() => ({
    ...((node.id ? unstoredContent(context, node.id) : undefined) ?? node.content ?? {}),
  }));
  const latest = useRef(content);
  const change = (key: string, value: unknown) => {
    if (readOnly) return;
    const next = { ...latest.current, [key]: value };
    latest.current = next;
    setContent(next);
    scheduleSave(context, node.id, () => latest.current);
  };
  return [content, change] as const;
}

function AutoText(props: {
  id?: string;
  value: string;
  label?: string;
  class: string;
  placeholder: string;
  readOnly: boolean;
  onInput: (value: string) => void;
}) {
  return (
    <textarea
      id={props.id}
      class={props.class}
      rows={1}
      value={props.value}
      placeholder={props.placeholder}
      aria-label={props.label}
      readOnly={props.readOnly}
      onInput={(event) => {
        const area = event.currentTarget;
        area.style.height = "auto";
        area.style.height = `${area.scrollHeight}px`;
        props.onInput(area.value);
      }}
      ref={(area) => {
        if (area) {
          area.style.height = "auto";
          area.style.height = `${area.scrollHeight}px`;
        }
      }}
    />
  );
}

export function FormBlock(props: { context: ContentContext; node: NodeDto; readOnly: boolean }) {
  const { context, node, readOnly } = props;
  const [content, change] = useContent(context, node, readOnly);
  const fieldId = useFieldId();
  switch (node.type) {
    case formTypes.text:
      return (
        <AutoText
          class="form-text"
          label="Text"
          value={textOf(content.body)}
          placeholder="Text"
          readOnly={readOnly}
          onInput={(value) => change("body", value)}
        />
      );
    case formTypes.heading: {
      const level = Math.min(Math.max(Number(content.level) || 2, 1), 3);
      return (
        <div class="form-heading-row">
          <select
            class="select form-heading-level"
            aria-label="Heading level"
            value={String(level)}
            disabled={readOnly}
            onChange={(event) => change("level", Number(event.currentTarget.value))}
          >
            <option value="1">H1</option>
            <option value="2">H2</option>
            <option value="3">H3</option>
          </select>
          <input
            class={`form-heading form-heading-${level}`}
            type="text"
            aria-label="Heading"
            placeholder="Heading"
            value={textOf(content.text)}
            readOnly={readOnly}
            onInput={(event) => change("text", event.currentTarget.value)}
          />
        </div>
      );
    }
    case formTypes.checklist:
      return (
        <div class="form-check-row">
          <input
            id={fieldId}
            type="checkbox"
            class="form-check"
            checked={content.checked === true}
            disabled={readOnly}
            aria-label="Done"
            onChange={(event) => change("checked", event.currentTarget.checked)}
          />
          <input
            class={`form-check-label${content.checked === true ? " is-done" : ""}`}
            type="text"
            aria-label="Checklist item"
            placeholder="Checklist item"
            value={textOf(content.label)}
            readOnly={readOnly}
            onInput={(event) => change("label", event.currentTarget.value)}
          />
        </div>
      );
    case formTypes.radiobutton: {
      const options = Array.isArray(content.options) ? content.options.map(textOf) : ["Yes", "No"];
      return (
        <fieldset class="form-choice">
          <legend class="visually-hidden">{textOf(content.label) || "Choice"}</legend>
          <input
            class="form-choice-label"
            type="text"
            aria-label="Question to choose for"
            placeholder="Ask something to answer Yes or No"
            value={textOf(content.label)}
            readOnly={readOnly}
            onInput={(event) => change("label", event.currentTarget.value)}
          />
          <div class="form-choice-options">
            {options.map((option) => (
              <label key={option} class="form-choice-option">
                <input
                  type="radio"
                  name={fieldId}
                  checked={content.selected === option}
                  disabled={readOnly}
                  onChange={() => change("selected", option)}
                />
                {option}
              </label>
            ))}
            {content.selected !== null && content.selected !== undefined && !readOnly && (
              <button type="button" class="button-quiet" onClick={() => change("selected", null)}>
                Clear
              </button>
            )}
          </div>
        </fieldset>
      );
    }
    case formTypes.question:
      return (
        <div class="form-question">
          <label class="field-label" for={`${fieldId}-q`}>
            Question
          </label>
          <AutoText
            id={`${fieldId}-q`}
            class="form-text form-question-text"
            value={textOf(content.question)}
            placeholder="What needs an answer?"
            readOnly={readOnly}
            onInput={(value) => change("question", value)}
          />
          <label class="field-label" for={`${fieldId}-c`}>
            Conclusion
          </label>
          <AutoText
            id={`${fieldId}-c`}
            class="form-text"
            value={textOf(content.conclusion)}
            placeholder="Not concluded yet"
            readOnly={readOnly}
            onInput={(value) => change("conclusion", value)}
          />
        </div>
      );
    default:
      return (
        <p class="form-unknown" title="This kind of block is kept as it was stored">
          {node.type.replace(/^urn:hd:node:/, "")}
        </p>
      );
  }
}
