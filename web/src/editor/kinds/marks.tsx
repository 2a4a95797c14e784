// The marks text may carry, with their attributes (a link keeps its address under "href"), the
// shortcuts typed around text that set them, and how a message shows them.
import type { ComponentChildren } from "preact";
import { openExternal } from "../../state/links";
import { text, type AttributeValue } from "./kind";
import { activation } from "./view_parts";

export const markAttributes = {
  bold: {},
  italic: {},
  strike: {},
  code: {},
  link: { href: "" },
} satisfies Record<string, Record<string, AttributeValue>>;

export type MarkKind = keyof typeof markAttributes;
export const markKinds = Object.keys(markAttributes) as MarkKind[];

export function markKindOf(type: unknown): MarkKind | undefined {
  return typeof type === "string" && (markKinds as string[]).includes(type) ? (type as MarkKind) : undefined;
}

// "**bold**", "*italic*", "`code`" and "~~strike~~" as they are typed: the second group is the
// marked text, the first what stood before the opening sign.
export const markInputRules: readonly { pattern: RegExp; mark: MarkKind }[] = [
  { pattern: /(^|[^*])\*\*([^*]+)\*\*$/, mark: "bold" },
  { pattern: /(^|[^_])__([^_]+)__$/, mark: "bold" },
  { pattern: /(^|[^*])\*([^*\s][^*]*)\*$/, mark: "italic" },
  { pattern: /(^|[^_\w])_([^_\s][^_]*)_$/, mark: "italic" },
  { pattern: /(^|[^`])`([^`]+)`$/, mark: "code" },
  { pattern: /(^|[^~])~~([^~]+)~~$/, mark: "strike" },
];

function objectOr(value: unknown): Record<string, unknown> {
  return value && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

// A stored text's marks drawn around it, as a message shows them.
export function withMarks(node: ComponentChildren, marks: unknown): ComponentChildren {
  if (!Array.isArray(marks)) return node;
  let shown = node;
  for (const mark of marks) {
    const { type, attrs } = objectOr(mark);
    if (type === "bold") shown = <strong>{shown}</strong>;
    else if (type === "italic") shown = <em>{shown}</em>;
    else if (type === "strike") shown = <s>{shown}</s>;
    else if (type === "code") shown = <code>{shown}</code>;
    else if (type === "link") {
      const href = text(objectOr(attrs).href);
      shown = (
        <span class="rt-link" title={href} {...activation(() => void openExternal(href), `Link ${href}`)}>
          {shown}
        </span>
      );
    }
  }
  return shown;
}
