// A block of code, kept as plain text.
import { attributeSpecs, defineKind } from "./kind";
import { childrenOf, plainText } from "./view_parts";

const attrs = { language: "" };

export const codeBlock = defineKind({
  word: "codeBlock",
  attrs,
  spec: {
    group: "block",
    content: "text*",
    marks: "",
    code: true,
    defining: true,
    attrs: attributeSpecs(attrs),
    toDOM: () => ["pre", ["code", 0]],
    parseDOM: [{ tag: "pre", preserveWhitespace: "full" }],
  },
  View: (props) => (
    <pre>
      <code>{plainText(childrenOf(props.element))}</code>
    </pre>
  ),
  input: [{ build: "textblock", pattern: /^```$/ }],
  slash: [{ order: 70, id: "code", label: "Code block", hint: "```", keywords: ["pre"], action: { run: "setBlock" } }],
});
