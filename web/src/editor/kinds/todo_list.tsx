// A checklist.
import { defineKind, origin } from "./kind";

export const todoList = defineKind({
  word: "todoList",
  attrs: {},
  spec: {
    group: "block",
    content: "todoItem+",
    attrs: { ...origin },
    toDOM: () => ["ul", { "data-kind": "todoList", class: "rt-todo-list" }, 0],
    parseDOM: [{ tag: 'ul[data-kind="todoList"]', priority: 60 }],
  },
  View: (props) => <ul class="rt-todo-list">{props.children}</ul>,
  input: [{ build: "checklist", pattern: /^\[( |x|X)?\]\s$/ }],
  slash: [
    {
      order: 50,
      id: "checklist",
      label: "Checklist",
      hint: "[ ]",
      keywords: ["todo", "task", "check"],
      action: { run: "wrapList" },
    },
  ],
});
