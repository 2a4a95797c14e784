// A divider between blocks.
import { defineKind, origin } from "./kind";

export const horizontalRule = defineKind({
  word: "horizontalRule",
  attrs: {},
  spec: {
    group: "block",
    attrs: { ...origin },
    toDOM: () => ["hr"],
    parseDOM: [{ tag: "hr" }],
  },
  View: () => <hr />,
  input: [{ build: "divider", pattern: /^(?:---|\*\*\*)$/ }],
  slash: [
    {
      order: 80,
      id: "divider",
      label: "Divider",
      hint: "---",
      keywords: ["rule", "line", "separator"],
      action: { run: "insertBlock" },
    },
  ],
});
