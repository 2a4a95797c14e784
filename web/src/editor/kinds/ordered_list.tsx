// A numbered list, starting at its `start`.
import { attributeSpecs, defineKind } from "./kind";

const attrs = { start: 1 };

export const orderedList = defineKind({
  word: "orderedList",
  attrs,
  spec: {
    group: "block",
    content: "listItem+",
    attrs: attributeSpecs(attrs),
    toDOM: (node) => ["ol", node.attrs.start === 1 ? {} : { start: String(node.attrs.start) }, 0],
    parseDOM: [
      {
        tag: "ol",
        getAttrs: (element: HTMLElement) => ({ start: Number(element.getAttribute("start") ?? 1) || 1 }),
      },
    ],
  },
  View: (props) => <ol start={Number(props.attrs.start) || 1}>{props.children}</ol>,
  input: [
    {
      build: "wrap",
      pattern: /^(\d+)\.\s$/,
      attrs: (match) => ({ start: Number(match[1]) }),
      joins: (match, list) => list.childCount + Number(list.attrs.start) === Number(match[1]),
    },
  ],
  slash: [
    {
      order: 40,
      id: "numbers",
      label: "Numbered list",
      hint: "1.",
      keywords: ["list", "ordered"],
      action: { run: "wrapList" },
    },
  ],
});
