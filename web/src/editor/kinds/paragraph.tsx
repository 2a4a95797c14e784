// A paragraph of text.
import { defineKind, origin } from "./kind";

export const paragraph = defineKind({
  word: "paragraph",
  attrs: {},
  spec: {
    group: "block",
    content: "inline*",
    attrs: { ...origin },
    toDOM: () => ["p", 0],
    parseDOM: [{ tag: "p" }],
  },
  View: (props) => <p>{props.children}</p>,
  slash: [{ order: 10, id: "text", label: "Text", keywords: ["paragraph", "plain"], action: { run: "setBlock" } }],
});
