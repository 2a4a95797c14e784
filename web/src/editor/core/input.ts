// Keys and Markdown-style shortcuts: "# " to "### " for headings, "- " or "* " for a list, "1. " for
// a numbered one, "[ ] " for a checklist, "> " for a quote, "```" for code, "---" for a divider,
// and **bold**, *italic*, `code`, ~~strike~~ as they are typed; Ctrl+B, Ctrl+I, Ctrl+E and
// Ctrl+Shift+X toggle the marks, Ctrl+Z and Ctrl+Shift+Z undo and redo.
import { baseKeymap, chainCommands, exitCode, setBlockType, toggleMark, wrapIn } from "prosemirror-commands";
import { history, redo, undo } from "prosemirror-history";
import {
  InputRule,
  inputRules,
  textblockTypeInputRule,
  undoInputRule,
  wrappingInputRule,
} from "prosemirror-inputrules";
import { keymap } from "prosemirror-keymap";
import type { MarkType, NodeType } from "prosemirror-model";
import { liftListItem, sinkListItem, splitListItem, wrapInList } from "prosemirror-schema-list";
import { TextSelection, type Command, type EditorState, type Plugin } from "prosemirror-state";
import { findWrapping } from "prosemirror-transform";
import { markInputRules, richTextKinds, type RichTextKind } from "../kinds";
import type { InputRuleData } from "../kinds/kind";
import { schema } from "../schema";

const { nodes, marks } = schema;

function markRule(pattern: RegExp, type: MarkType): InputRule {
  return new InputRule(
    pattern,
    (state, match, start, end) => {
      const inner = match[2] ?? "";
      const lead = match[1] ?? "";
      const from = start + lead.length;
      if (inner.trim() === "" || !state.doc.resolve(from).parent.type.allowsMarkType(type)) return null;
      const existing = state.doc.resolve(from).marks();
      const tr = state.tr.replaceWith(from, end, schema.text(inner, type.create().addToSet(existing)));
      return tr.removeStoredMark(type);
    },
    { inCodeMark: false },
  );
}

function checklistRule(pattern: RegExp, type: NodeType): InputRule {
  return new InputRule(pattern, (state, match, start, end) => {
    const tr = state.tr.delete(start, end);
    const range = tr.doc.resolve(start).blockRange();
    const wrapping = range && findWrapping(range, type);
    if (!range || !wrapping) return null;
    const checked = match[1] === "x" || match[1] === "X";
    return tr.wrap(
      range,
      wrapping.map((step) => (step.type === nodes.todoItem ? { type: step.type, attrs: { checked } } : step)),
    );
  });
}

function dividerRule(pattern: RegExp, type: NodeType): InputRule {
  return new InputRule(pattern, (state, _match, start, end) => {
    const $start = state.doc.resolve(start);
    if ($start.parent.type !== nodes.paragraph || $start.parent.content.size !== end - start) return null;
    const before = $start.before();
    const tr = state.tr.replaceWith(before, $start.after(), [type.create(), nodes.paragraph!.create()]);
    return tr.setSelection(TextSelection.create(tr.doc, before + 2));
  });
}

function ruleOf(data: InputRuleData, type: NodeType): InputRule {
  switch (data.build) {
    case "textblock":
      return textblockTypeInputRule(data.pattern, type, data.attrs);
    case "wrap":
      return wrappingInputRule(data.pattern, type, data.attrs, data.joins);
    case "checklist":
      return checklistRule(data.pattern, type);
    case "divider":
      return dividerRule(data.pattern, type);
  }
}

// Each kind's shortcuts at a line's start, then the marks' shortcuts around text.
export function markdownShortcuts(): Plugin {
  const kinds: readonly RichTextKind[] = richTextKinds;
  return inputRules({
    rules: [
      ...kinds.flatMap((kind) => (kind.input ?? []).map((data) => ruleOf(data, nodes[kind.word]!))),
      ...markInputRules.map((rule) => markRule(rule.pattern, marks[rule.mark]!)),
    ],
  });
}

function inList(state: EditorState, type: NodeType): boolean {
  const { $from } = state.selection;
  for (let depth = $from.depth; depth > 0; depth--) if ($from.node(depth).type === type) return true;
  return false;
}

// Tab moves a list item in or out; outside a list it leaves the editor, as it does in any field.
function indent(type: "sink" | "lift"): Command {
  return (state, dispatch) => {
    for (const item of [nodes.listItem!, nodes.todoItem!]) {
      if (!inList(state, item)) continue;
      return (type === "sink" ? sinkListItem(item) : liftListItem(item))(state, dispatch) || true;
    }
    return false;
  };
}

export interface KeyOptions {
  // Ctrl+Enter; answers whether it was taken (an editor that sends nothing lets it leave code).
  onSubmit?: () => boolean;
  onLink?: () => boolean;
}

export function editingKeys(options: KeyOptions): Plugin[] {
  const submit: Command = () => options.onSubmit?.() ?? false;
  const hardBreak: Command = (state, dispatch) => {
    dispatch?.(state.tr.replaceSelectionWith(nodes.hardBreak!.create()).scrollIntoView());
    return true;
  };
  const bindings: Record<string, Command> = {
    "Mod-z": undo,
    "Shift-Mod-z": redo,
    "Mod-y": redo,
    Backspace: undoInputRule,
    "Mod-b": toggleMark(marks.bold!),
    "Mod-i": toggleMark(marks.italic!),
    "Mod-e": toggleMark(marks.code!),
    "Mod-`": toggleMark(marks.code!),
    "Shift-Mod-x": toggleMark(marks.strike!),
    "Shift-Mod-s": toggleMark(marks.strike!),
    "Mod-k": () => options.onLink?.() ?? false,
    Enter: chainCommands(splitListItem(nodes.listItem!), splitListItem(nodes.todoItem!)),
    "Mod-Enter": chainCommands(submit, exitCode),
    "Shift-Enter": chainCommands(exitCode, hardBreak),
    Tab: indent("sink"),
    "Shift-Tab": indent("lift"),
    "Mod-Alt-0": setBlockType(nodes.paragraph!),
    "Mod-Alt-1": setBlockType(nodes.heading!, { level: 1 }),
    "Mod-Alt-2": setBlockType(nodes.heading!, { level: 2 }),
    "Mod-Alt-3": setBlockType(nodes.heading!, { level: 3 }),
    "Shift-Mod-7": wrapInList(nodes.orderedList!),
    "Shift-Mod-8": wrapInList(nodes.bulletList!),
    "Shift-Mod-9": wrapInList(nodes.todoList!),
    "Shift-Mod-.": wrapIn(nodes.blockquote!),
  };
  return [history(), keymap(bindings), keymap(baseKeymap)];
}
