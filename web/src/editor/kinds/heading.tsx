// A heading of level 1 to 6 (the editor offers 1 to 3); a message shows it a step smaller, below
// the thread's own headings.
import { attributeSpecs, defineKind, type SlashEntryData } from "./kind";

const attrs = { level: 2 };

function slash(level: number): SlashEntryData {
  return {
    order: 20 + level,
    id: `heading-${level}`,
    label: `Heading ${level}`,
    hint: "#".repeat(level),
    keywords: ["title", `h${level}`],
    action: { run: "setBlock", attrs: { level } },
  };
}

export const heading = defineKind({
  word: "heading",
  attrs,
  spec: {
    group: "block",
    content: "inline*",
    defining: true,
    attrs: attributeSpecs(attrs),
    toDOM: (node) => [`h${Math.min(Math.max(Number(node.attrs.level) || 2, 1), 6)}`, 0],
    parseDOM: [1, 2, 3, 4, 5, 6].map((level) => ({ tag: `h${level}`, attrs: { level } })),
  },
  View: (props) => {
    const level = Math.min(Math.max(Number(props.attrs.level) || 2, 1), 3);
    const Tag = (["h4", "h5", "h6"] as const)[level - 1]!;
    return <Tag>{props.children}</Tag>;
  },
  input: [{ build: "textblock", pattern: /^(#{1,3})\s$/, attrs: (match) => ({ level: match[1]!.length }) }],
  slash: [slash(1), slash(2), slash(3)],
});
