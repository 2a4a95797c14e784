// A bulleted list.
import { defineKind, origin } from "./kind";

export const bulletList = defineKind({
  word: "bulletList",
  attrs: {},
  spec: {
    group: "block",
    content: "listItem+",
    attrs: { ...origin },
    toDOM: () => ["ul", 0],
    parseDOM: [{ tag: "ul:not([data-kind])" }],
  },
  View: (props) => <ul>{props.children}</ul>,
  input: [{ build: "wrap", pattern: /^\s*([-+*])\s$/ }],
  slash: [
    {
      order: 30,
      id: "bullets",
      label: "Bulleted list",
      hint: "-",
      keywords: ["list", "unordered"],
      action: { run: "wrapList" },
    },
  ],
});
