import { test } from "node:test";
import assert from "node:assert/strict";
import { fromEditorForm, fromNodeForm, toEditorForm, toNodeForm } from "../src/editor/convert";
import { slashCommands } from "../src/editor/core/commands";
import {
  kindByNodeFormType,
  kindByWord,
  kindOf,
  mentionKinds,
  mentionLabel,
  richTextKinds,
  shownMentionName,
  type RichTextKind,
} from "../src/editor/kinds";
import { schema } from "../src/editor/schema";
import { formatDay } from "../src/state/formats";
import { attachmentEmbedTypes } from "../src/state/content_nodes";

const all: readonly RichTextKind[] = richTextKinds;

test("each kind has its own word and node-form type, and is found by either", () => {
  assert.equal(new Set(all.map((kind) => kind.word)).size, all.length);
  assert.equal(new Set(all.map((kind) => kind.nodeFormType)).size, all.length);
  for (const kind of all) {
    assert.equal(kindByWord(kind.word), kind);
    assert.equal(kindByNodeFormType(kind.nodeFormType), kind);
    assert.equal(kindOf(kind.word, "node"), undefined, `${kind.word} is not a node-form type`);
    assert.equal(kindOf(kind.nodeFormType, "editor"), undefined, `${kind.nodeFormType} is not an editor word`);
    assert.ok(schema.nodes[kind.word], `${kind.word} is a node of the schema`);
  }
  for (const unknown of ["", "doc", "rawBlock", "urn:hd:node:rtt:", "urn:hd:node:rtt:Paragraph", "toString", 3, null]) {
    assert.equal(kindByWord(unknown), undefined, String(unknown));
    assert.equal(kindByNodeFormType(unknown), undefined, String(unknown));
  }
});

test("node-form types are the stored names", () => {
  const stored: [string, string][] = [
    ["paragraph", "urn:hd:node:rtt:paragraph"],
    ["bulletList", "urn:hd:node:rtt:bullet-list"],
    ["todoItem", "urn:hd:node:rtt:todo-item"],
    ["hardBreak", "urn:hd:node:rtt:hard-break"],
    ["horizontalRule", "urn:hd:node:rtt:horizontal-rule"],
    ["actorMention", "urn:hd:node:rtt:actor-mention"],
    ["linkPreview", "urn:hd:node:rtt:link-preview"],
    ["markdownFile", "urn:hd:node:rtt:markdown-file"],
    [attachmentEmbedTypes.editor, attachmentEmbedTypes.node],
  ];
  for (const [word, type] of stored) assert.equal(kindByWord(word)?.nodeFormType, type, word);
  assert.equal(attachmentEmbedTypes.node, "urn:hd:node:rtt:attachment-embed");
});

test("the schema keeps the paragraph as the block it makes and the opaque nodes last of their group", () => {
  const names = Object.keys(schema.spec.nodes.toObject());
  assert.equal(names[0], "doc");
  assert.equal(names[1], "paragraph");
  assert.equal(schema.nodes.doc!.contentMatch.defaultType?.name, "paragraph");
  assert.ok(names.indexOf("rawBlock") < names.indexOf("text"));
  assert.equal(names[names.length - 1], "rawInline");
});

// Where a kind may stand, with children it accepts.
function placed(kind: RichTextKind, element: Record<string, unknown>, form: "node" | "editor"): unknown[] {
  const type = (word: string) => (form === "node" ? kindByWord(word)!.nodeFormType : word);
  const key = form === "node" ? "children" : "content";
  const text = { type: type("text"), text: "x" };
  const paragraph = { type: type("paragraph"), [key]: [text] };
  const content = kind.spec.content ?? "";
  const children = content.startsWith("block")
    ? [paragraph]
    : content.startsWith("listItem")
      ? [{ type: type("listItem"), [key]: [paragraph] }]
      : content.startsWith("todoItem")
        ? [{ type: type("todoItem"), [key]: [paragraph] }]
        : content
          ? [text]
          : undefined;
  const whole = { type: type(kind.word), ...element, ...(children ? { [key]: children } : {}) };
  if (kind.word === "listItem") return [{ type: type("bulletList"), [key]: [whole] }];
  if (kind.word === "todoItem") return [{ type: type("todoList"), [key]: [whole] }];
  if (kind.spec.inline || kind.spec.group === "inline") return [{ type: type("paragraph"), [key]: [whole] }];
  return [whole];
}

// A value of each attribute's kind other than its default.
function otherThanDefault(value: unknown, key: string): unknown {
  return typeof value === "boolean" ? !value : typeof value === "number" ? value + 2 : `${key} ✓`;
}

test("every attribute of every kind survives both forms, in the stored order, and a new element writes its defaults", () => {
  for (const kind of all) {
    const keys = Object.keys(kind.attrs);
    if (keys.length === 0) continue;
    const attrs = Object.fromEntries([...keys].reverse().map((key) => [key, otherThanDefault(kind.attrs[key], key)]));
    const nodes = placed(kind, { attrs }, "node");
    const doc = fromNodeForm(nodes);
    let found: Record<string, unknown> | undefined;
    doc.descendants((node) => {
      if (node.type.name === kind.word) found = node.attrs;
    });
    for (const key of keys) assert.deepEqual(found?.[key], attrs[key], `${kind.word}.${key} reads in`);
    assert.deepEqual(toNodeForm(doc), nodes, `${kind.word} writes back as stored`);
    const body = toEditorForm(doc);
    assert.deepEqual(toEditorForm(fromEditorForm(body)!), body, `${kind.word} crosses the editor form`);
    assert.deepEqual(toNodeForm(fromEditorForm(body)!), nodes, `${kind.word} comes back to the node form`);

    const nodes_ = schema.nodes;
    const fresh = nodes_[kind.word]!.createAndFill()!;
    const block =
      kind.word === "listItem"
        ? nodes_.bulletList!.create(null, fresh)
        : kind.word === "todoItem"
          ? nodes_.todoList!.create(null, fresh)
          : fresh.isInline
            ? nodes_.paragraph!.create(null, fresh)
            : fresh;
    const made = nodes_.doc!.create(null, block);
    const written = JSON.stringify(toNodeForm(made));
    assert.ok(
      written.includes(JSON.stringify(kind.attrs)),
      `${kind.word} made anew writes ${JSON.stringify(kind.attrs)} (${written})`,
    );
  }
});

test("a stored attribute of another kind than the editor's is shown as the default and written back as stored", () => {
  const nodes = placed(kindByWord("deadlineMention")!, { attrs: { name: 7, id: "d1", date: null } }, "node");
  const doc = fromNodeForm(nodes);
  let attrs: Record<string, unknown> = {};
  doc.descendants((node) => {
    if (node.type.name === "deadlineMention") attrs = node.attrs;
  });
  assert.equal(attrs.name, "");
  assert.equal(attrs.id, "d1");
  assert.deepEqual(toNodeForm(doc), nodes);
});

test("mention kinds name their noun, menu label and trigger", () => {
  const expected = {
    actorMention: ["person", "Person", "@"],
    wikiMention: ["wiki page", "Wiki page", "[["],
    meetingMention: ["meeting note", "Meeting note", "+"],
    taskMention: ["task", "Task", "+"],
    topicMention: ["topic", "Topic", "+"],
    deadlineMention: ["deadline", "Deadline", "+"],
    reminderMention: ["reminder", "Reminder", "+"],
  };
  assert.deepEqual([...mentionKinds], Object.keys(expected));
  for (const [word, [noun, label, trigger]] of Object.entries(expected)) {
    const mention = kindByWord(word)!.mention!;
    assert.deepEqual([mention.noun, mention.label, mention.trigger], [noun, label, trigger], word);
  }
  assert.deepEqual(
    all
      .filter((kind) => kind.mention)
      .map((kind) => kind.word)
      .sort(),
    [...mentionKinds].sort(),
  );
});

test("a mention's name, detail and accessible name", () => {
  const march = formatDay("2025-03-01");
  const cases: [string, Record<string, unknown>, string, string, string][] = [
    // kind, attrs, name, detail, label
    ["actorMention", { name: "Otto", lastName: "Brandt" }, "Otto Brandt", "", "person: Otto Brandt"],
    ["actorMention", { name: "Otto", lastName: "" }, "Otto", "", "person: Otto"],
    ["actorMention", {}, "", "", "person: "],
    ["wikiMention", { title: "Release plan" }, "Release plan", "", "wiki page: Release plan"],
    ["meetingMention", { title: "Kick-off" }, "Kick-off", "", "meeting note: Kick-off"],
    ["taskMention", { title: 12 }, "12", "", "task: 12"],
    ["topicMention", { name: "Pricing" }, "Pricing", "", "topic: Pricing"],
    [
      "reminderMention",
      { message: "Call Otto", triggerAt: "2025-03-01T09:00:00Z" },
      "Call Otto",
      "",
      "reminder: Call Otto",
    ],
    ["deadlineMention", { name: "Beta", date: "2025-03-01" }, "Beta", march, `deadline: Beta, ${march}`],
    ["deadlineMention", { name: "Beta", date: "2025-03-01T00:00:00-05:00" }, "Beta", march, `deadline: Beta, ${march}`],
    ["deadlineMention", { name: "Beta", date: "soon" }, "Beta", "", "deadline: Beta"],
    ["deadlineMention", { name: "Beta" }, "Beta", "", "deadline: Beta"],
  ];
  for (const [word, attrs, name, detail, label] of cases) {
    const mention = kindByWord(word)!.mention!;
    assert.equal(mention.name(attrs), name, `${word} name`);
    assert.equal(mention.detail?.(attrs) ?? "", detail, `${word} detail`);
    assert.equal(mentionLabel(mention, mention.name(attrs), attrs), label, `${word} label`);
    // Everything the chip shows is in what it is called.
    for (const seen of [name, detail]) assert.ok(label.includes(seen), `${label} holds ${seen}`);
  }
  assert.equal(shownMentionName(kindByWord("topicMention")!.mention!, ""), "(topic)");
  assert.equal(shownMentionName(kindByWord("topicMention")!.mention!, "Pricing"), "Pricing");
});

test('the "/" menu lists each kind\'s entries in their order', () => {
  assert.deepEqual(
    slashCommands.map((command) => [command.id, command.label, command.hint ?? ""]),
    [
      ["text", "Text", ""],
      ["heading-1", "Heading 1", "#"],
      ["heading-2", "Heading 2", "##"],
      ["heading-3", "Heading 3", "###"],
      ["bullets", "Bulleted list", "-"],
      ["numbers", "Numbered list", "1."],
      ["checklist", "Checklist", "[ ]"],
      ["quote", "Quote", ">"],
      ["code", "Code block", "```"],
      ["divider", "Divider", "---"],
      ["file", "Image or file…", ""],
      ["markdown", "Markdown file…", ""],
      ["mention-person", "Mention a person", "@"],
      ["mention-page", "Link a wiki page", "[["],
      ["mention-other", "Mention a meeting, task, topic, deadline or reminder", "+"],
    ],
  );
});

test("typed shortcuts match what starts each kind", () => {
  const cases: [string, string, Record<string, unknown> | null][] = [
    ["heading", "# ", { level: 1 }],
    ["heading", "### ", { level: 3 }],
    ["heading", "#### ", null],
    ["bulletList", "- ", {}],
    ["bulletList", "* ", {}],
    ["orderedList", "4. ", { start: 4 }],
    ["orderedList", "4.", null],
    ["todoList", "[ ] ", {}],
    ["todoList", "[x] ", {}],
    ["blockquote", "> ", {}],
    ["codeBlock", "```", {}],
    ["horizontalRule", "---", {}],
    ["horizontalRule", "***", {}],
    ["horizontalRule", "--", null],
  ];
  for (const [word, typed, attrs] of cases) {
    const rules = kindByWord(word)!.input ?? [];
    const match = rules.map((rule) => typed.match(rule.pattern)).find((found) => found);
    if (attrs === null) {
      assert.equal(match, undefined, `${JSON.stringify(typed)} starts no ${word}`);
      continue;
    }
    assert.ok(match, `${JSON.stringify(typed)} starts a ${word}`);
    const rule = rules.find((entry) => entry.pattern.test(typed))!;
    const made = "attrs" in rule && rule.attrs ? rule.attrs(match) : {};
    assert.deepEqual(made, attrs, `${JSON.stringify(typed)} gives ${word} ${JSON.stringify(attrs)}`);
  }
});
