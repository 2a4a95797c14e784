import { test } from "node:test";
import assert from "node:assert/strict";
import { fromEditorForm, fromNodeForm, toEditorForm, toNodeForm, writeAhead } from "../src/editor/convert";
import { kinds, nodeFormType, type Kind } from "../src/editor/kinds";
import { schema } from "../src/editor/schema";
import { demoDocuments } from "./data/demo_documents";

const t = (kind: Kind) => nodeFormType(kind);
const text = (value: string, marks?: unknown[]) => ({ type: t("text"), text: value, ...(marks ? { marks } : {}) });
const paragraph = (...children: unknown[]) => ({ type: t("paragraph"), children });

// Neighbouring texts with the same marks read as one text, and empty texts are dropped; both mean
// the same document, so expectations are compared in that shape.
function normalised(value: unknown): unknown {
  if (Array.isArray(value)) {
    const out: unknown[] = [];
    for (const item of value) {
      if (item === null) continue;
      const entry = normalised(item) as Record<string, unknown>;
      const last = out[out.length - 1] as Record<string, unknown> | undefined;
      const isText = (object: Record<string, unknown> | undefined) =>
        !!object && (object.type === t("text") || object.type === "text") && typeof object.text === "string";
      if (isText(entry) && entry.text === "") continue;
      if (
        isText(entry) &&
        isText(last) &&
        last!.type === entry.type &&
        JSON.stringify(last!.marks ?? null) === JSON.stringify(entry.marks ?? null) &&
        Object.keys(last!).length === Object.keys(entry).length
      ) {
        last!.text = `${last!.text}${entry.text}`;
        continue;
      }
      out.push(entry);
    }
    return out;
  }
  if (value && typeof value === "object") {
    return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, normalised(item)]));
  }
  return value;
}

// Reads a node-form document into the editor and writes it back; with `acrossForms`, also through
// the editor form (elements the editor does not know are carried in the form they came in, so
// only documents of known kinds cross from one form to the other).
function roundTrip(nodes: unknown[], acrossForms = false) {
  const doc = fromNodeForm(nodes);
  doc.check();
  assert.deepEqual(toNodeForm(doc), normalised(nodes));
  const body = toEditorForm(doc);
  const again = fromEditorForm(body);
  assert.ok(again, "the editor form reads back");
  assert.deepEqual(toEditorForm(again), body, "editor form → editor form");
  if (acrossForms) assert.deepEqual(toNodeForm(again), normalised(nodes), "node form → editor form → node form");
}

// One document holding every rich-text kind the editor knows, each where it may stand.
const everyKind = [
  { type: t("heading"), attrs: { level: 1 }, children: [text("Title")] },
  paragraph(
    text("plain "),
    text("bold", [{ type: "bold" }]),
    { type: t("hardBreak") },
    { type: t("actorMention"), attrs: { id: "a1", lastName: "Brandt", name: "Otto" } },
    { type: t("wikiMention"), attrs: { id: "w1", title: "Spec" } },
    { type: t("meetingMention"), attrs: { id: "m1", title: "Kick-off" } },
    { type: t("taskMention"), attrs: { id: "t1", title: "Ship" } },
    { type: t("topicMention"), attrs: { id: "p1", name: "Pricing" } },
    { type: t("deadlineMention"), attrs: { date: "2025-03-01", id: "d1", name: "Launch" } },
    {
      type: t("reminderMention"),
      attrs: { dismissed: false, id: "r1", message: "Call", triggerAt: "2025-03-01T09:00:00Z" },
    },
    {
      type: t("linkPreview"),
      attrs: {
        previewType: "jira",
        status: "Done",
        subtitle: "ABC",
        title: "ABC-1: Fix",
        url: "https://x.atlassian.net/browse/ABC-1",
      },
    },
    { type: t("linkChip"), attrs: { url: "https://example.com" } },
    { type: t("attachmentEmbed"), attrs: { attachmentId: "f1", filename: "a.png", mimeType: "image/png" } },
  ),
  { type: t("bulletList"), children: [{ type: t("listItem"), children: [paragraph(text("one"))] }] },
  {
    type: t("orderedList"),
    attrs: { start: 3 },
    children: [{ type: t("listItem"), children: [paragraph(text("three"))] }],
  },
  { type: t("blockquote"), children: [paragraph(text("quoted"))] },
  { type: t("codeBlock"), attrs: { language: "ts" }, children: [text("let a = 1;\n")] },
  { type: t("horizontalRule") },
  { type: t("markdownFile"), attrs: { path: "/notes/a.md" } },
  {
    type: t("todoList"),
    children: [
      { type: t("todoItem"), attrs: { checked: true }, children: [paragraph(text("done"))] },
      { type: t("todoItem"), attrs: { checked: false }, children: [paragraph(text("open"))] },
    ],
  },
];

test("every known rich-text kind reads into the editor as itself and writes back equal", () => {
  roundTrip(everyKind, true);
  const names = new Set<string>();
  fromNodeForm(everyKind).descendants((node) => {
    names.add(node.type.name);
  });
  for (const kind of kinds) assert.ok(names.has(kind), `${kind} is shown by the editor, not carried opaque`);
  assert.ok(!names.has("rawBlock") && !names.has("rawInline"));
});

test("marks, alone, together, with a link and in a stored order, write back as stored", () => {
  const cases: unknown[][] = [
    [{ type: "bold" }],
    [{ type: "italic" }, { type: "bold" }],
    [{ type: "code" }, { type: "strike" }],
    [{ type: "link", attrs: { href: "https://example.com/a?b=c" } }, { type: "italic" }],
    [{ type: "underline" }, { type: "bold" }],
    [{ type: "bold", attrs: { weight: 700 } }],
    [{ type: "bold" }, { type: "bold" }],
    [],
  ];
  for (const marks of cases) roundTrip([paragraph(text("a"), text("marked", marks), text("b"))], true);
});

test("unknown kinds, attributes and keys ride through; null entries are skipped", () => {
  roundTrip([
    { type: "urn:hd:node:rtt:callout", attrs: { tone: "warn" }, children: [paragraph(text("inside"))] },
    paragraph(text("a"), { type: "urn:hd:node:rtt:emoji", attrs: { name: "tada" } }, null, text("b")),
    { type: t("heading"), attrs: { level: 3, anchor: "x" }, children: [text("H")], id: "h-1" },
    { type: t("heading"), attrs: { level: "2" }, children: [text("level as text")] },
    { type: t("heading"), children: [text("no attrs")] },
    { type: t("paragraph") },
    { type: t("paragraph"), attrs: {}, children: [] },
    { type: t("bulletList"), children: [] },
    { type: "paragraph", children: [text("editor word in node form")] },
    text("a text where a block belongs"),
    42,
    [paragraph(text("a list inside a list"))],
    { type: t("codeBlock"), children: [text("marked code", [{ type: "bold" }])] },
    { type: t("wikiMention"), attrs: { id: "w", title: "block-level mention" } },
    paragraph({ type: t("text"), text: "extra", marks: [], note: "kept" }),
  ]);
  const doc = fromNodeForm([null, paragraph(null, text("x"))]);
  assert.deepEqual(toNodeForm(doc), [paragraph(text("x"))]);
});

test("the demonstration data's documents round-trip equal", () => {
  const documents = demoDocuments;
  assert.ok(documents.length > 10, "the fixture holds the seeded documents");
  for (const document of documents) {
    const doc = fromNodeForm(document.nodes);
    assert.deepEqual(toNodeForm(doc), normalised(document.nodes), document.name);
    let opaque = 0;
    doc.descendants((node) => {
      if (node.type.name.startsWith("raw")) opaque++;
    });
    assert.equal(opaque, 0, `${document.name} is shown whole by the editor`);
  }
});

test("elements made in the editor are written in one canonical shape", () => {
  const { nodes, marks } = schema;
  const doc = nodes.doc!.create(null, [
    nodes.heading!.create({ level: 3 }, schema.text("Plan")),
    nodes.paragraph!.create(null, [
      schema.text("go ", [marks.bold!.create()]),
      nodes.wikiMention!.create({ id: "w1", title: "Spec" }),
    ]),
    nodes.todoList!.create(null, nodes.todoItem!.create(null, nodes.paragraph!.create())),
  ]);
  assert.deepEqual(toNodeForm(doc), [
    { type: t("heading"), attrs: { level: 3 }, children: [text("Plan")] },
    paragraph(text("go ", [{ type: "bold" }]), { type: t("wikiMention"), attrs: { id: "w1", title: "Spec" } }),
    { type: t("todoList"), children: [{ type: t("todoItem"), attrs: { checked: false }, children: [paragraph()] }] },
  ]);
  assert.deepEqual(toEditorForm(doc).content, [
    { type: "heading", attrs: { level: 3 }, content: [{ type: "text", text: "Plan" }] },
    {
      type: "paragraph",
      content: [
        { type: "text", text: "go ", marks: [{ type: "bold" }] },
        { type: "wikiMention", attrs: { id: "w1", title: "Spec" } },
      ],
    },
    {
      type: "todoList",
      content: [{ type: "todoItem", attrs: { checked: false }, content: [{ type: "paragraph", content: [] }] }],
    },
  ]);
  assert.deepEqual(toNodeForm(fromNodeForm([])), [], "an empty document stays empty");
});

test("a changed attribute is written even where the stored element left it out", () => {
  const stored = [{ type: t("heading"), children: [text("H")], id: "keep" }];
  const doc = fromNodeForm(stored);
  const heading = doc.firstChild!;
  const changed = doc.type.create(doc.attrs, heading.type.create({ ...heading.attrs, level: 1 }, heading.content));
  assert.deepEqual(toNodeForm(changed), [
    { type: t("heading"), attrs: { level: 1 }, children: [text("H")], id: "keep" },
  ]);
});

test("editor-form bodies read back as written, and anything else is no editor document", () => {
  const body = {
    type: "doc",
    content: [
      {
        type: "paragraph",
        content: [
          { type: "text", text: "hi " },
          { type: "wikiMention", attrs: { id: "w", title: "T" } },
        ],
      },
      { type: "attachmentEmbed", attrs: { attachmentId: "a" } },
    ],
    version: 2,
  };
  const doc = fromEditorForm(body);
  assert.ok(doc);
  assert.deepEqual(toEditorForm(doc), body);
  for (const other of ["plain text", null, [], { type: "paragraph" }, { type: "doc", content: "x" }]) {
    assert.equal(fromEditorForm(other), null, JSON.stringify(other));
  }
  assert.deepEqual(toEditorForm(fromEditorForm({ type: "doc" })!), { type: "doc" });
});

test("a long document written ahead saves what is typed while it is being written, and the rest as stored", async () => {
  const stored = Array.from({ length: 400 }, (_, index) =>
    paragraph(text(`Paragraph ${index + 1}`, index % 3 ? undefined : [{ type: "bold" }])),
  );
  const doc = fromNodeForm(stored);
  writeAhead(doc, "node", 0.01);
  // Typed in the last paragraph (and a new one after it) before the writing ahead reaches it.
  const typed = doc.type.create(
    doc.attrs,
    doc.content
      .replaceChild(doc.childCount - 1, schema.nodes.paragraph!.create(null, schema.text("Paragraph 400, typed")))
      .addToEnd(schema.nodes.paragraph!.create(null, schema.text("new"))),
  );
  const expected = normalised([
    ...stored.slice(0, -1),
    paragraph(text("Paragraph 400, typed")),
    paragraph(text("new")),
  ]);
  assert.deepEqual(toNodeForm(typed), expected, "saved while writing ahead");
  await new Promise((resolve) => setTimeout(resolve, 100));
  assert.deepEqual(toNodeForm(typed), expected, "saved once written ahead");
  assert.deepEqual(toNodeForm(doc), normalised(stored), "the document it started from is unchanged");
  const stopped = writeAhead(fromNodeForm(stored), "editor", 0.01);
  stopped();
});
