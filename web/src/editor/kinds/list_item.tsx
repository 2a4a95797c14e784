// An item of a bulleted or numbered list.
import { defineKind, origin } from "./kind";

export const listItem = defineKind({
  word: "listItem",
  attrs: {},
  spec: {
    content: "block+",
    defining: true,
    attrs: { ...origin },
    toDOM: () => ["li", 0],
    parseDOM: [{ tag: "li:not([data-kind])" }],
  },
  View: (props) => <li>{props.children}</li>,
});
