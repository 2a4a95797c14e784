import { test } from "node:test";
import assert from "node:assert/strict";
import type { Node } from "prosemirror-model";
import { EditorState, TextSelection, type Plugin } from "prosemirror-state";
import * as view from "prosemirror-view";
import type { DecorationSet } from "prosemirror-view";
import { keptSpaces, needsKeptSpaces } from "../src/editor/core/kept_spaces";
import { setViewLibrary } from "../src/editor/core/view_module";
import { schema } from "../src/editor/schema";

setViewLibrary(view);

const nodes = schema.nodes;
const text = (value: string) => schema.text(value);
const mention = () => nodes.actorMention!.create({ name: "Ada", lastName: "Lovelace" });
const paragraph = (...content: Node[]) => nodes.paragraph!.create(null, content);
const doc = (...blocks: Node[]) => nodes.doc!.create(null, blocks);

test("a paragraph keeps its spaces only where collapsing them would change what it shows", () => {
  const hardBreak = () => nodes.hardBreak!.create();
  const cases: [string, Node, boolean][] = [
    ["single spaces between words", paragraph(text("one two three")), false],
    ["an empty paragraph", paragraph(), false],
    ["single spaces around a mention", paragraph(text("ask "), mention(), text(" today")), false],
    ["a run of two spaces", paragraph(text("one  two")), true],
    [
      "a run split between two texts",
      paragraph(text("one "), schema.text(" two", [schema.marks.bold!.create()])),
      true,
    ],
    ["spaces on both sides of a mention", paragraph(text("ask  "), mention()), true],
    ["a leading space", paragraph(text(" indented")), true],
    ["a single space at the end", paragraph(text("typed so far ")), false],
    ["a tab", paragraph(text("name\tvalue")), true],
    ["a line break in the text", paragraph(text("one\ntwo")), true],
    ["a space after a hard break", paragraph(text("one"), hardBreak(), text(" two")), true],
    ["a single space before a hard break", paragraph(text("one "), hardBreak(), text("two")), false],
    ["a hard break between words", paragraph(text("one"), hardBreak(), text("two")), false],
  ];
  for (const [what, block, expected] of cases) assert.equal(needsKeptSpaces(block), expected, what);
});

// The starts of the blocks a plugin's decorations mark, in document order.
function marked(plugin: Plugin, state: EditorState): number[] {
  const set = plugin.props.decorations!.call(plugin, state) as DecorationSet;
  return set
    .find()
    .map((decoration) => decoration.from)
    .sort((a, b) => a - b);
}

test("the blocks that keep their spaces follow the edits", () => {
  const [blocks] = keptSpaces();
  // Three paragraphs at 0, 7 and 20.
  let state = EditorState.create({
    doc: doc(paragraph(text("plain")), paragraph(text("two  spaces")), paragraph(text("plain again"))),
    plugins: [blocks!],
  });
  assert.deepEqual(marked(blocks!, state), [7], "read from the stored document");

  state = state.apply(state.tr.insertText("  ", 21));
  assert.deepEqual(marked(blocks!, state), [7, 20], "a run of spaces typed");

  state = state.apply(state.tr.delete(11, 12));
  assert.deepEqual(marked(blocks!, state), [19], "a run removed");

  state = state.apply(state.tr.split(23));
  assert.deepEqual(state.doc.child(3).textContent, "lain again");
  assert.deepEqual(marked(blocks!, state), [19], "a split: only the part with the run");

  state = state.apply(state.tr.replaceWith(0, state.doc.content.size, paragraph(text("all new"))));
  assert.deepEqual(marked(blocks!, state), [], "the whole document replaced");
});

test("the block being edited keeps its spaces, wherever the selection is", () => {
  const [, editing] = keptSpaces();
  const start = EditorState.create({
    doc: doc(paragraph(text("one")), paragraph(text("two")), paragraph(text("three"))),
  });
  const second = start.doc.child(0).nodeSize;
  const third = second + start.doc.child(1).nodeSize;
  const at = (anchor: number, head = anchor) =>
    start.apply(start.tr.setSelection(TextSelection.create(start.doc, anchor, head)));
  assert.deepEqual(marked(editing!, at(second + 2)), [second], "the cursor's paragraph");
  assert.deepEqual(marked(editing!, at(1, third + 2)), [0, third], "both ends of a selection");
});
