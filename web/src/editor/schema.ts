// The editor's document schema: one node per rich-text kind (editor/kinds), named by the
// editor-form word, plus two opaque nodes (a block and an inline one) that carry any stored element
// the editor does not know, verbatim. Every known node and mark has an `origin` attribute recording
// what its stored object held beyond what the editor shows, so that writing it back loses nothing.
import { Schema, type DOMOutputSpec, type MarkSpec, type NodeSpec } from "prosemirror-model";
import { markAttributes, richTextKinds, type MarkKind } from "./kinds";
import { attributeSpecs, dataAttributes, origin, readDataAttributes } from "./kinds/kind";

// What a stored object held that the editor's attributes do not show. Absent (null) for elements
// made in the editor, which are written in the editor's own canonical shape.
export interface Origin {
  // The keys of the stored "attrs" object, or null when it had none.
  attrs: string[] | null;
  // Stored attributes the editor does not know, and known ones whose stored value had another
  // kind than the editor's (kept here while the editor shows the default).
  extraAttrs?: Record<string, unknown>;
  // Keys of the stored object beside "type", "attrs", the children key, "text" and "marks".
  rest?: Record<string, unknown>;
  // The stored object had no children key (for a kind that holds children).
  noChildren?: boolean;
}

function raw(inline: boolean): NodeSpec {
  const kind = inline ? "rawInline" : "rawBlock";
  const tag = inline ? "span" : "div";
  return {
    group: inline ? "inline" : "block",
    inline,
    atom: true,
    selectable: true,
    attrs: { json: { default: null } },
    toDOM: (node): DOMOutputSpec => [tag, dataAttributes(node, kind), rawSummary(node.attrs.json)],
    parseDOM: [{ tag: `${tag}[data-kind="${kind}"]`, getAttrs: readDataAttributes }],
  };
}

// A short description of an element the editor does not know: its type and the text inside it.
export function rawSummary(value: unknown): string {
  const texts: string[] = [];
  const visit = (item: unknown, depth: number) => {
    if (depth > 50 || texts.join("").length > 120) return;
    if (Array.isArray(item)) {
      for (const child of item) visit(child, depth + 1);
    } else if (item && typeof item === "object") {
      const object = item as Record<string, unknown>;
      if (typeof object.text === "string") texts.push(object.text);
      visit(object.children ?? object.content, depth + 1);
    }
  };
  visit(value, 0);
  const type =
    value &&
    typeof value === "object" &&
    !Array.isArray(value) &&
    typeof (value as { type?: unknown }).type === "string"
      ? (value as { type: string }).type
      : "element";
  const text = texts.join(" ").trim();
  return text ? `${type}: ${text.length > 120 ? `${text.slice(0, 119)}…` : text}` : type;
}

// The kinds keep their list's order, blocks before the opaque block and inline nodes before the
// opaque inline one.
const isInline = (spec: NodeSpec) => spec.inline === true || spec.group === "inline";
const specsOf = (inline: boolean) =>
  richTextKinds.filter((kind) => isInline(kind.spec) === inline).map((kind) => [kind.word, kind.spec] as const);

const nodes: Record<string, NodeSpec> = {
  doc: { content: "block+", attrs: { ...origin } },
  ...Object.fromEntries(specsOf(false)),
  rawBlock: raw(false),
  ...Object.fromEntries(specsOf(true)),
  rawInline: raw(true),
};

function markSpec(kind: MarkKind, tags: string[], toDOM: MarkSpec["toDOM"]): MarkSpec {
  return {
    attrs: attributeSpecs(markAttributes[kind]),
    toDOM,
    parseDOM: tags.map((tag) => ({ tag })),
  };
}

const marks: Record<string, MarkSpec> = {
  bold: markSpec("bold", ["strong", "b"], () => ["strong", 0]),
  italic: markSpec("italic", ["em", "i"], () => ["em", 0]),
  strike: markSpec("strike", ["s", "del", "strike"], () => ["s", 0]),
  code: markSpec("code", ["code"], () => ["code", 0]),
  link: {
    attrs: attributeSpecs(markAttributes.link),
    inclusive: false,
    toDOM: (mark) => [
      "a",
      { "data-href": String(mark.attrs.href), class: "rt-link", title: String(mark.attrs.href) },
      0,
    ],
    parseDOM: [
      {
        tag: "a[href]",
        getAttrs: (element: HTMLElement) => ({ href: element.getAttribute("href") ?? "" }),
      },
      {
        tag: "a[data-href]",
        getAttrs: (element: HTMLElement) => ({ href: element.getAttribute("data-href") ?? "" }),
      },
    ],
  },
  // A stored mark the editor does not know, verbatim; several may stand on one text.
  rawMark: {
    attrs: { json: { default: null } },
    excludes: "",
    inclusive: false,
    toDOM: () => ["span", { class: "rt-raw-mark" }, 0],
  },
  // What a stored text object held beside its text and known marks.
  textMeta: {
    attrs: { json: { default: null } },
    inclusive: false,
    toDOM: () => ["span", 0],
  },
};

export const schema = new Schema({ nodes, marks });

export type EditorSchema = typeof schema;
