// What the "/" menu offers: the entries of every rich-text kind (the kinds of block, a divider,
// files and Markdown files chosen from the disk, and the mention menus), in their order. Each entry
// first removes the "/" and what was typed after it.
import { setBlockType, wrapIn } from "prosemirror-commands";
import type { Node, NodeType } from "prosemirror-model";
import { wrapInList } from "prosemirror-schema-list";
import { TextSelection, type Command } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import type { AttachmentDto } from "../../backend/commands";
import { chooseAndUploadAttachment, chooseMarkdownFile } from "../../state/rich_text_files";
import { richTextKinds, type RichTextKind } from "../kinds";
import type { SlashAction } from "../kinds/kind";
import type { MentionContext } from "../registry";
import { schema } from "../schema";

const { nodes } = schema;

type Range = { from: number; to: number };

export interface SlashCommand {
  id: string;
  label: string;
  hint?: string;
  keywords?: string[];
  run(view: EditorView, range: Range, context: MentionContext): void;
}

function removeTyped(view: EditorView, range: Range): void {
  view.dispatch(view.state.tr.delete(range.from, range.to));
}

function applying(command: Command): SlashCommand["run"] {
  return (view, range) => {
    removeTyped(view, range);
    command(view.state, view.dispatch);
  };
}

// Puts a block where the cursor's block is when that is an empty paragraph, else right after it.
export function insertBlock(view: EditorView, block: Node): void {
  const { $from } = view.state.selection;
  const depth = Math.max(1, $from.depth);
  const parent = $from.node(depth);
  const tr = view.state.tr;
  if (parent.type === nodes.paragraph && parent.childCount === 0) {
    tr.replaceWith($from.before(depth), $from.after(depth), block);
  } else {
    tr.insert($from.after(depth), block);
  }
  view.dispatch(tr.scrollIntoView());
}

export function insertAttachment(view: EditorView, attachment: AttachmentDto, at?: number): void {
  const node = nodes.attachmentEmbed!.create({
    attachmentId: attachment.id,
    filename: attachment.filename,
    mimeType: attachment.mimeType,
  });
  const tr = at === undefined ? view.state.tr.replaceSelectionWith(node) : view.state.tr.insert(at, node);
  view.dispatch(tr.scrollIntoView());
}

function mentionMenu(trigger: string): SlashCommand["run"] {
  return (view, range) => {
    const tr = view.state.tr.insertText(trigger, range.from, range.to);
    view.dispatch(tr.setSelection(TextSelection.create(tr.doc, range.from + trigger.length)));
  };
}

function runOf(action: SlashAction, type: NodeType): SlashCommand["run"] {
  switch (action.run) {
    case "setBlock":
      return applying(setBlockType(type, action.attrs));
    case "wrap":
      return applying(wrapIn(type));
    case "wrapList":
      return applying(wrapInList(type));
    case "insertBlock":
      return (view, range) => {
        removeTyped(view, range);
        insertBlock(view, type.create());
      };
    case "pickAttachment":
      return (view, range, context) => {
        removeTyped(view, range);
        void chooseAndUploadAttachment(context.projectId).then((attachment) => {
          if (attachment && !view.isDestroyed) insertAttachment(view, attachment);
        });
      };
    case "pickMarkdownFile":
      return (view, range) => {
        removeTyped(view, range);
        void chooseMarkdownFile().then((path) => {
          if (path && !view.isDestroyed) insertBlock(view, type.create({ path }));
        });
      };
    case "mentionMenu":
      return mentionMenu(action.trigger);
  }
}

export const slashCommands: SlashCommand[] = (richTextKinds as readonly RichTextKind[])
  .flatMap((kind) => (kind.slash ?? []).map((entry) => ({ entry, type: nodes[kind.word]! })))
  .sort((a, b) => a.entry.order - b.entry.order)
  .map(({ entry, type }) => ({
    id: entry.id,
    label: entry.label,
    ...(entry.hint === undefined ? {} : { hint: entry.hint }),
    ...(entry.keywords === undefined ? {} : { keywords: entry.keywords }),
    run: runOf(entry.action, type),
  }));
