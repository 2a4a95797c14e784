// An item of a checklist with its box; a message shows the box without letting it change.
import { attributeSpecs, defineKind } from "./kind";

const attrs = { checked: false };

export const todoItem = defineKind({
  word: "todoItem",
  attrs,
  spec: {
    content: "block+",
    defining: true,
    attrs: attributeSpecs(attrs),
    toDOM: (node) => ["li", { "data-kind": "todoItem", "data-checked": String(node.attrs.checked === true) }, 0],
    parseDOM: [
      {
        tag: 'li[data-kind="todoItem"]',
        priority: 60,
        getAttrs: (element: HTMLElement) => ({ checked: element.getAttribute("data-checked") === "true" }),
      },
    ],
  },
  View: (props) => {
    const checked = props.attrs.checked === true;
    return (
      <li class="todo-item" data-checked={String(checked)}>
        <span class="todo-box-holder">
          <input
            type="checkbox"
            class="todo-box"
            checked={checked}
            disabled
            aria-label={checked ? "Done" : "Not done"}
          />
        </span>
        <div class="todo-text">{props.children}</div>
      </li>
    );
  },
});
