// A line break inside a paragraph.
import { defineKind, origin } from "./kind";

export const hardBreak = defineKind({
  word: "hardBreak",
  attrs: {},
  spec: {
    group: "inline",
    inline: true,
    selectable: false,
    attrs: { ...origin },
    toDOM: () => ["br"],
    parseDOM: [{ tag: "br" }],
  },
  View: () => <br />,
});
