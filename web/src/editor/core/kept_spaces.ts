// Which paragraphs and headings keep their spaces as typed. The editor needs `white-space:
// pre-wrap`, but WebKit lays such text out several times slower than ordinary text: most of the
// first frame of a long page. A paragraph shows the same either way unless collapsing would change
// it (a space that starts a line, a run of spaces, a tab or a line break in its text; a single
// space ending a line shows as nothing either way), or it is being edited, where a space just typed
// at its end must show and the caret must stop at every space. Only those carry the class `rt-kept-spaces`; editor.css lays the others out as ordinary
// text. The document is not touched: this only decides how its text is laid out.
import type { Node } from "prosemirror-model";
import { Plugin, PluginKey, type EditorState, type Transaction } from "prosemirror-state";
import type { Decoration, DecorationSet } from "prosemirror-view";
import { viewLibrary } from "./view_module";

const kept = { class: "rt-kept-spaces" };

// Stands for a hard break between two texts, where a space after it would start a line.
const lineBreak = "\u2028";
const collapsible = /[\t\n\r\f]|(?:^|\u2028) | {2}/;

function laidOutByEditor(block: Node): boolean {
  return block.isTextblock && !block.type.spec.code;
}

// Whether collapsing the spaces of a paragraph or heading would change what it shows.
export function needsKeptSpaces(block: Node): boolean {
  let text = "";
  block.forEach((child) => {
    if (child.isText) text += child.text;
    else text += child.type.name === "hardBreak" ? lineBreak : "\ufffc";
  });
  return collapsible.test(text);
}

function blocksNeedingSpaces(doc: Node, from: number, to: number): Decoration[] {
  const found: Decoration[] = [];
  doc.nodesBetween(from, to, (node, position) => {
    if (!node.isTextblock) return true;
    if (laidOutByEditor(node) && needsKeptSpaces(node))
      found.push(viewLibrary.Decoration.node(position, position + node.nodeSize, kept));
    return false;
  });
  return found;
}

// The ranges of the new document a transaction changed.
function changedRanges(tr: Transaction): [number, number][] {
  const ranges: [number, number][] = [];
  tr.mapping.maps.forEach((map, index) => {
    const after = tr.mapping.slice(index + 1);
    map.forEach((_oldStart, _oldEnd, start, end) => {
      ranges.push([after.map(start, -1), after.map(end, 1)]);
    });
  });
  return ranges;
}

function update(set: DecorationSet, tr: Transaction): DecorationSet {
  if (!tr.docChanged) return set;
  const doc = tr.doc;
  let updated = set.map(tr.mapping, doc);
  for (const [changedFrom, changedTo] of changedRanges(tr)) {
    let from = Math.max(0, changedFrom - 1);
    let to = Math.min(doc.content.size, changedTo + 1);
    const stale = updated.find(from, to);
    for (const decoration of stale) {
      from = Math.min(from, decoration.from);
      to = Math.max(to, decoration.to);
    }
    updated = updated.remove(stale).add(doc, blocksNeedingSpaces(doc, from, to));
  }
  return updated;
}

const key = new PluginKey<DecorationSet>("keptSpaces");

// The textblocks where the selection starts and ends: what is typed goes there.
function edited(state: EditorState): DecorationSet {
  const decorations: Decoration[] = [];
  for (const $position of [state.selection.$head, state.selection.$anchor]) {
    const block = $position.parent;
    if ($position.depth === 0 || !laidOutByEditor(block)) continue;
    const start = $position.before();
    if (decorations.some((decoration) => decoration.from === start)) continue;
    decorations.push(viewLibrary.Decoration.node(start, start + block.nodeSize, kept));
  }
  return decorations.length === 0
    ? viewLibrary.DecorationSet.empty
    : viewLibrary.DecorationSet.create(state.doc, decorations);
}

export function keptSpaces(): Plugin[] {
  return [
    new Plugin<DecorationSet>({
      key,
      state: {
        init: (_config, state) =>
          viewLibrary.DecorationSet.create(state.doc, blocksNeedingSpaces(state.doc, 0, state.doc.content.size)),
        apply: (tr, set) => update(set, tr),
      },
      props: {
        decorations: (state) => key.getState(state),
      },
    }),
    new Plugin({ props: { decorations: edited } }),
  ];
}
