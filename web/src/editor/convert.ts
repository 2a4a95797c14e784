// The two stored forms of a rich-text document and the editor's document, converted both ways
// without loss: elements and marks the editor does not know are carried verbatim, attributes and
// keys it does not show ride along in `origin`, and null entries are skipped. Two normalisations
// remain, both without effect on what a document says: neighbouring texts with the same marks
// become one text, and a text of no characters is dropped.
import { Mark, type Node } from "prosemirror-model";
import {
  childrenKey,
  kindAttributes,
  kindOf,
  markAttributes,
  markKindOf,
  typeIn,
  type Form,
  type Kind,
  type MarkKind,
} from "./kinds";
import { schema, type Origin } from "./schema";

type JsonObject = Record<string, unknown>;

function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// What a text object held beside its text and marks.
interface TextMeta {
  rest?: JsonObject;
  emptyMarks?: boolean; // "marks" was stored as an empty list
  markOrder?: string[]; // the stored order of the marks' types, when it differs from the editor's
}

// ---- Reading ----

function raw(value: unknown, inline: boolean): Node {
  return schema.nodes[inline ? "rawInline" : "rawBlock"]!.create({ json: value });
}

function readAttributes(object: JsonObject, defaults: Record<string, unknown>, reserved: string[]) {
  const attrs: JsonObject = {};
  const origin: Origin = { attrs: null };
  const stored = object.attrs;
  const rest: JsonObject = {};
  if (isObject(stored)) {
    origin.attrs = Object.keys(stored);
    const extra: JsonObject = {};
    for (const [key, value] of Object.entries(stored)) {
      const fallback = defaults[key];
      if (key in defaults && typeof value === typeof fallback) attrs[key] = value;
      else extra[key] = value;
    }
    if (Object.keys(extra).length > 0) origin.extraAttrs = extra;
  } else if (stored !== undefined) {
    rest.attrs = stored;
  }
  for (const [key, value] of Object.entries(object)) {
    if (key === "type" || key === "attrs" || reserved.includes(key)) continue;
    rest[key] = value;
  }
  if (Object.keys(rest).length > 0) origin.rest = rest;
  return { attrs, origin };
}

function readMark(value: unknown): Mark {
  const kind = isObject(value) ? markKindOf(value.type) : undefined;
  if (!kind || !isObject(value)) return schema.marks.rawMark!.create({ json: value });
  const { attrs, origin } = readAttributes(value, markAttributes[kind], []);
  return schema.marks[kind]!.create({ ...attrs, origin });
}

function markName(mark: Mark): string {
  return mark.type.name === "rawMark" ? "" : mark.type.name;
}

// Reads a "marks" list into a mark set; a second mark of a known type stays verbatim beside the first.
function readMarks(value: unknown[]): { marks: readonly Mark[]; order: string[] } {
  let marks: readonly Mark[] = Mark.none;
  const order: string[] = [];
  for (const entry of value) {
    if (entry === null) continue;
    let mark = readMark(entry);
    if (mark.type.name !== "rawMark" && mark.type.isInSet(marks)) mark = schema.marks.rawMark!.create({ json: entry });
    marks = mark.addToSet(marks);
    order.push(markName(mark));
  }
  return { marks, order };
}

function readInlineMarks(object: JsonObject, meta: TextMeta): readonly Mark[] {
  const stored = object.marks;
  if (stored === undefined) return Mark.none;
  if (!Array.isArray(stored)) {
    meta.rest = { ...meta.rest, marks: stored };
    return Mark.none;
  }
  if (stored.length === 0) meta.emptyMarks = true;
  const { marks, order } = readMarks(stored);
  const written = marks.map(markName);
  if (order.join("\u0000") !== written.join("\u0000")) meta.markOrder = order;
  return marks;
}

function withMeta(marks: readonly Mark[], meta: TextMeta): readonly Mark[] {
  if (!meta.rest && !meta.emptyMarks && !meta.markOrder) return marks;
  return schema.marks.textMeta!.create({ json: meta }).addToSet(marks);
}

function readText(object: JsonObject): Node | null {
  if (typeof object.text !== "string") return raw(object, true);
  if (object.text === "") return null;
  const meta: TextMeta = {};
  const rest: JsonObject = {};
  for (const [key, value] of Object.entries(object)) {
    if (key !== "type" && key !== "text" && key !== "marks") rest[key] = value;
  }
  if (Object.keys(rest).length > 0) meta.rest = rest;
  const marks = readInlineMarks(object, meta);
  return schema.text(object.text, withMeta(marks, meta));
}

function readElement(value: unknown, form: Form, inline: boolean): Node | null {
  if (!isObject(value)) return raw(value, inline);
  const kind = kindOf(value.type, form);
  const type = kind ? schema.nodes[kind] : undefined;
  if (!kind || !type || type.isInline !== inline) return raw(value, inline);
  try {
    if (kind === "text") return readText(value);
    const key = childrenKey[form];
    const reserved: string[] = type.isLeaf ? [] : [key];
    if (inline) reserved.push("marks");
    const { attrs, origin } = readAttributes(value, kindAttributes[kind], reserved);
    let content: Node[] = [];
    if (!type.isLeaf) {
      const children = value[key];
      if (children === undefined) origin.noChildren = true;
      else if (!Array.isArray(children)) return raw(value, inline);
      else content = readList(children, form, type.inlineContent);
    }
    let marks: readonly Mark[] = Mark.none;
    if (inline) {
      const meta: TextMeta = {};
      const read = readInlineMarks(value, meta);
      // Marks an element keeps in a shape the editor would not write back ride along unread.
      if (meta.rest || meta.emptyMarks || meta.markOrder) origin.rest = { ...origin.rest, marks: value.marks };
      else marks = read;
    }
    const node = type.create({ ...attrs, origin }, content, marks);
    node.check();
    return node;
  } catch {
    return raw(value, inline);
  }
}

function readList(items: unknown[], form: Form, inline: boolean): Node[] {
  const nodes: Node[] = [];
  for (const item of items) {
    if (item === null) continue;
    const node = readElement(item, form, inline);
    if (node) nodes.push(node);
  }
  return nodes;
}

function documentOf(blocks: Node[], origin: Origin | null): Node {
  const content = blocks.length > 0 ? blocks : [schema.nodes.paragraph!.create()];
  return schema.nodes.doc!.create({ origin }, content);
}

// The editor's document for a node-form document (the array kept under a content group's
// "nodes"). Anything but an array reads as an empty document.
export function fromNodeForm(nodes: unknown): Node {
  return documentOf(Array.isArray(nodes) ? readList(nodes, "node", false) : [], null);
}

// The editor's document for an editor-form document ({"type": "doc", "content": [...]}), or null
// when the value is no such document (a message body of plain text, say).
export function fromEditorForm(value: unknown): Node | null {
  if (!isObject(value) || value.type !== "doc") return null;
  const content = value.content;
  if (content !== undefined && !Array.isArray(content)) return null;
  const rest: JsonObject = {};
  for (const [key, item] of Object.entries(value)) if (key !== "type" && key !== "content") rest[key] = item;
  const origin: Origin = { attrs: null };
  if (Object.keys(rest).length > 0) origin.rest = rest;
  if (content === undefined) origin.noChildren = true;
  return documentOf(content ? readList(content, "editor", false) : [], origin);
}

// ---- Writing ----

function writeAttributes(
  values: Record<string, unknown>,
  defaults: Record<string, unknown>,
  origin: Origin | null,
): JsonObject | undefined {
  const order = [...(origin?.attrs ?? []), ...Object.keys(defaults).filter((key) => !origin?.attrs?.includes(key))];
  const extra = origin?.extraAttrs ?? {};
  const written: JsonObject = {};
  for (const key of order) {
    if (key in defaults) {
      const value = values[key];
      if (key in extra && value === defaults[key]) written[key] = extra[key];
      else if (origin === null || origin.attrs?.includes(key) || value !== defaults[key]) written[key] = value;
    } else if (key in extra) {
      written[key] = extra[key];
    }
  }
  const keep =
    origin === null ? Object.keys(defaults).length > 0 : origin.attrs !== null || Object.keys(written).length > 0;
  return keep ? written : undefined;
}

function withRest(object: JsonObject, rest: JsonObject | undefined): JsonObject {
  if (rest) for (const [key, value] of Object.entries(rest)) if (!(key in object)) object[key] = value;
  return object;
}

function writeMark(mark: Mark): unknown {
  if (mark.type.name === "rawMark") return mark.attrs.json;
  const kind = mark.type.name as MarkKind;
  const origin = mark.attrs.origin as Origin | null;
  const object: JsonObject = { type: kind };
  const attrs = writeAttributes(mark.attrs, markAttributes[kind], origin);
  if (attrs) object.attrs = attrs;
  return withRest(object, origin?.rest);
}

function writeMarks(marks: readonly Mark[], meta: TextMeta | null): unknown[] | undefined {
  const kept = marks.filter((mark) => mark.type.name !== "textMeta");
  if (kept.length === 0) return meta?.emptyMarks ? [] : undefined;
  let ordered = kept;
  const order = meta?.markOrder;
  if (order && [...order].sort().join("\u0000") === kept.map(markName).sort().join("\u0000")) {
    const remaining = [...kept];
    ordered = order.map(
      (name) =>
        remaining.splice(
          remaining.findIndex((mark) => markName(mark) === name),
          1,
        )[0]!,
    );
  }
  return ordered.map(writeMark);
}

function writeElement(node: Node, form: Form): unknown {
  const name = node.type.name;
  if (name === "rawBlock" || name === "rawInline") return node.attrs.json;
  if (node.isText) {
    const meta = (node.marks.find((mark) => mark.type.name === "textMeta")?.attrs.json ?? null) as TextMeta | null;
    const object: JsonObject = { type: typeIn("text", form), text: node.text };
    const marks = writeMarks(node.marks, meta);
    if (marks) object.marks = marks;
    return withRest(object, meta?.rest);
  }
  const kind = name as Kind;
  const origin = node.attrs.origin as Origin | null;
  const object: JsonObject = { type: typeIn(kind, form) };
  const attrs = writeAttributes(node.attrs, kindAttributes[kind], origin);
  if (attrs) object.attrs = attrs;
  if (!node.isLeaf && !(origin?.noChildren && node.childCount === 0)) {
    object[childrenKey[form]] = writeChildren(node, form);
  }
  if (node.isInline) {
    const marks = writeMarks(node.marks, null);
    if (marks) object.marks = marks;
  }
  return withRest(object, origin?.rest);
}

function writeChildren(node: Node, form: Form): unknown[] {
  const children: unknown[] = [];
  node.forEach((child) => {
    children.push(writeElement(child, form));
  });
  return children;
}

// The editor's blocks never change: each version of a document shares every block a change left
// alone with the version before. So a block is written once, and saving a long page after a
// keystroke writes only the block typed in. What is written is shared from one save to the next
// and never changed.
const writtenBlocks: Record<Form, WeakMap<Node, unknown>> = { node: new WeakMap(), editor: new WeakMap() };

function writeBlocks(doc: Node, form: Form): unknown[] {
  const written = writtenBlocks[form];
  const blocks: unknown[] = [];
  doc.forEach((block) => {
    let value = written.get(block);
    if (value === undefined) {
      value = writeElement(block, form);
      written.set(block, value);
    }
    blocks.push(value);
  });
  return blocks;
}

// Writes a document's blocks ahead, two milliseconds at a time between the page's other work, so
// that the first save of a long document just opened writes only what was changed, rather than
// every block while the keys typed meanwhile wait. Answers a function that stops it.
export function writeAhead(doc: Node, form: Form, sliceMs = 2): () => void {
  const written = writtenBlocks[form];
  let index = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const step = () => {
    timer = null;
    const until = performance.now() + sliceMs;
    while (index < doc.childCount && performance.now() < until) {
      const block = doc.child(index++);
      if (!written.has(block)) written.set(block, writeElement(block, form));
    }
    if (index < doc.childCount) timer = setTimeout(step, 0);
  };
  // Begun once the document's first frame is drawn (at once where there are no frames).
  const begin = () => {
    frame = null;
    timer = setTimeout(step, 0);
  };
  let frame: number | null = null;
  if (typeof requestAnimationFrame === "function") frame = requestAnimationFrame(begin);
  else begin();
  return () => {
    if (frame !== null) cancelAnimationFrame(frame);
    frame = null;
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
}

// A document that holds only the empty paragraph the editor needs is an empty document.
function isEmptyDocument(doc: Node): boolean {
  const only = doc.childCount === 1 ? doc.firstChild : null;
  return !!only && only.type.name === "paragraph" && only.childCount === 0 && only.attrs.origin === null;
}

// The node form of an editor document: the array to keep under a content group's "nodes".
export function toNodeForm(doc: Node): unknown[] {
  return isEmptyDocument(doc) ? [] : writeBlocks(doc, "node");
}

// The editor form of an editor document, as a message body keeps it.
export function toEditorForm(doc: Node): JsonObject {
  const origin = doc.attrs.origin as Origin | null;
  const object: JsonObject = { type: "doc" };
  const empty = isEmptyDocument(doc);
  if (!(origin?.noChildren && empty)) object.content = empty ? [] : writeBlocks(doc, "editor");
  return withRest(object, origin?.rest);
}

// Whether a document holds anything a person wrote (text, a mention, an embed, …).
export function isBlank(doc: Node): boolean {
  let found = false;
  doc.descendants((node) => {
    if (found) return false;
    if (node.isText || node.isAtom) found = true;
    return !found;
  });
  return !found;
}
