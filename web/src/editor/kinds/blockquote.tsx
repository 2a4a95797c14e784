// A quote.
import { defineKind, origin } from "./kind";

export const blockquote = defineKind({
  word: "blockquote",
  attrs: {},
  spec: {
    group: "block",
    content: "block+",
    defining: true,
    attrs: { ...origin },
    toDOM: () => ["blockquote", 0],
    parseDOM: [{ tag: "blockquote" }],
  },
  View: (props) => <blockquote>{props.children}</blockquote>,
  input: [{ build: "wrap", pattern: /^\s*>\s$/ }],
  slash: [{ order: 60, id: "quote", label: "Quote", hint: ">", keywords: ["blockquote"], action: { run: "wrap" } }],
});
