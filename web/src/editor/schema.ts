// The editor's document schema: one node per rich-text kind, named by the editor-form word, plus
// two opaque nodes (a block and an inline one) that carry any stored element the editor does not
// know, verbatim. Every known node and mark has an `origin` attribute recording what its stored
// object held beyond what the editor shows, so that writing it back loses nothing.
import { Schema, type DOMOutputSpec, type MarkSpec, type Node, type NodeSpec } from "prosemirror-model";
import { kindAttributes, markAttributes, type Kind, type MarkKind } from "./catalogue";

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

const origin = { origin: { default: null } };

function attributeSpecs(defaults: Record<string, unknown>) {
  const specs: Record<string, { default: unknown }> = { ...origin };
  for (const [key, value] of Object.entries(defaults)) specs[key] = { default: value };
  return specs;
}

function dataAttributes(node: { attrs: Record<string, unknown> }, kind: string) {
  return { "data-kind": kind, "data-attrs": JSON.stringify(node.attrs) };
}

// Reads attributes written by dataAttributes back; anything unreadable gives the defaults.
function readDataAttributes(element: HTMLElement): Record<string, unknown> | false {
  try {
    const parsed: unknown = JSON.parse(element.getAttribute("data-attrs") ?? "{}");
    return parsed && typeof parsed === "object" && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

function atom(kind: Kind, inline: boolean, describe: (node: Node) => string): NodeSpec {
  const tag = inline ? "span" : "div";
  return {
    group: inline ? "inline" : "block",
    inline,
    atom: true,
    selectable: true,
    draggable: true,
    attrs: attributeSpecs(kindAttributes[kind]),
    toDOM: (node): DOMOutputSpec => [tag, { ...dataAttributes(node, kind), class: `rt-${kind}` }, describe(node)],
    parseDOM: [{ tag: `${tag}[data-kind="${kind}"]`, getAttrs: readDataAttributes }],
  };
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
    if (Array.isArray(item)) item.forEach((child) => visit(child, depth + 1));
    else if (item && typeof item === "object") {
      const object = item as Record<string, unknown>;
      if (typeof object.text === "string") texts.push(object.text);
      visit(object.children ?? object.content, depth + 1);
    }
  };
  visit(value, 0);
  const type =
    value && typeof value === "object" && !Array.isArray(value) && typeof (value as { type?: unknown }).type === "string"
      ? (value as { type: string }).type
      : "element";
  const text = texts.join(" ").trim();
  return text ? `${type}: ${text.length > 120 ? `${text.slice(0, 119)}…` : text}` : type;
}

const nodes: Record<string, NodeSpec> = {
  doc: { content: "block+", attrs: { ...origin } },
  paragraph: {
    group: "block",
    content: "inline*",
    attrs: { ...origin },
    toDOM: () => ["p", 0],
    parseDOM: [{ tag: "p" }],
  },
  heading: {
    group: "block",
    content: "inline*",
    defining: true,
    attrs: attributeSpecs(kindAttributes.heading),
    toDOM: (node) => [`h${Math.min(Math.max(Number(node.attrs.level) || 2, 1), 6)}`, 0],
    parseDOM: [1, 2, 3, 4, 5, 6].map((level) => ({ tag: `h${level}`, attrs: { level } })),
  },
  blockquote: {
    group: "block",
    content: "block+",
    defining: true,
    attrs: { ...origin },
    toDOM: () => ["blockquote", 0],
    parseDOM: [{ tag: "blockquote" }],
  },
  bulletList: {
    group: "block",
    content: "listItem+",
    attrs: { ...origin },
    toDOM: () => ["ul", 0],
    parseDOM: [{ tag: "ul:not([data-kind])" }],
  },
  orderedList: {
    group: "block",
    content: "listItem+",
    attrs: attributeSpecs(kindAttributes.orderedList),
    toDOM: (node) => ["ol", node.attrs.start === 1 ? {} : { start: String(node.attrs.start) }, 0],
    parseDOM: [
      {
        tag: "ol",
        getAttrs: (element: HTMLElement) => ({ start: Number(element.getAttribute("start") ?? 1) || 1 }),
      },
    ],
  },
  listItem: {
    content: "block+",
    defining: true,
    attrs: { ...origin },
    toDOM: () => ["li", 0],
    parseDOM: [{ tag: "li:not([data-kind])" }],
  },
  todoList: {
    group: "block",
    content: "todoItem+",
    attrs: { ...origin },
    toDOM: () => ["ul", { "data-kind": "todoList", class: "rt-todo-list" }, 0],
    parseDOM: [{ tag: 'ul[data-kind="todoList"]', priority: 60 }],
  },
  todoItem: {
    content: "block+",
    defining: true,
    attrs: attributeSpecs(kindAttributes.todoItem),
    toDOM: (node) => ["li", { "data-kind": "todoItem", "data-checked": String(node.attrs.checked === true) }, 0],
    parseDOM: [
      {
        tag: 'li[data-kind="todoItem"]',
        priority: 60,
        getAttrs: (element: HTMLElement) => ({ checked: element.getAttribute("data-checked") === "true" }),
      },
    ],
  },
  codeBlock: {
    group: "block",
    content: "text*",
    marks: "",
    code: true,
    defining: true,
    attrs: attributeSpecs(kindAttributes.codeBlock),
    toDOM: () => ["pre", ["code", 0]],
    parseDOM: [{ tag: "pre", preserveWhitespace: "full" }],
  },
  horizontalRule: {
    group: "block",
    attrs: { ...origin },
    toDOM: () => ["hr"],
    parseDOM: [{ tag: "hr" }],
  },
  markdownFile: atom("markdownFile", false, (node) => String(node.attrs.path)),
  rawBlock: raw(false),
  text: { group: "inline" },
  hardBreak: {
    group: "inline",
    inline: true,
    selectable: false,
    attrs: { ...origin },
    toDOM: () => ["br"],
    parseDOM: [{ tag: "br" }],
  },
  actorMention: atom("actorMention", true, (node) => `@${node.attrs.name} ${node.attrs.lastName}`.trim()),
  wikiMention: atom("wikiMention", true, (node) => `[[${node.attrs.title}]]`),
  meetingMention: atom("meetingMention", true, (node) => `+${node.attrs.title}`),
  taskMention: atom("taskMention", true, (node) => `+${node.attrs.title}`),
  topicMention: atom("topicMention", true, (node) => `+${node.attrs.name}`),
  deadlineMention: atom("deadlineMention", true, (node) => `+${node.attrs.name}`),
  reminderMention: atom("reminderMention", true, (node) => `+${node.attrs.message}`),
  linkPreview: atom("linkPreview", true, (node) => String(node.attrs.title || node.attrs.url)),
  linkChip: atom("linkChip", true, (node) => String(node.attrs.url)),
  attachmentEmbed: atom("attachmentEmbed", true, (node) => String(node.attrs.filename || "attachment")),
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
    toDOM: (mark) => ["a", { "data-href": String(mark.attrs.href), class: "rt-link", title: String(mark.attrs.href) }, 0],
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
