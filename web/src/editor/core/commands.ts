// What the "/" menu offers: the entries of every rich-text kind (the kinds of block, a divider,
// files and Markdown files chosen from the disk, and the mention menus), in their order. Each entry
// first removes the "/" and what was typed after it.
import { setBlockType, wrapIn } from "prosemirror-commands";
import { Fragment, type Node, type NodeType, Slice } from "prosemirror-model";
import { wrapInList } from "prosemirror-schema-list";
import { PluginKey, TextSelection, type Command, type EditorState, type Transaction } from "prosemirror-state";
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

// ---- Places held while a file is stored ----
// A file pasted, dropped or chosen goes where the person put it, not where the caret is once it is
// stored: the place is held when the person acts and mapped through every change made meanwhile
// (text typed before a held place moves it on; text typed at it stays after it).

type HeldPlaces = ReadonlyMap<number, number>;
type HeldChange = { hold: number; at: number } | { release: number };

const heldPlacesKey = new PluginKey<HeldPlaces>("heldPlaces");
let nextPlace = 1;

// The plugin state that holds the places of one editor; the editor's paste and drop plugin has it.
export const heldPlacesState = {
  key: heldPlacesKey,
  state: {
    init: (): HeldPlaces => new Map(),
    apply(tr: Transaction, places: HeldPlaces): HeldPlaces {
      const change = tr.getMeta(heldPlacesKey) as HeldChange | undefined;
      if (!tr.docChanged && !change) return places;
      const next = new Map<number, number>();
      for (const [id, at] of places) next.set(id, tr.mapping.map(at, -1));
      if (change && "hold" in change) next.set(change.hold, change.at);
      if (change && "release" in change) next.delete(change.release);
      return next;
    },
  },
};

function heldPlaces(state: EditorState): HeldPlaces | undefined {
  return heldPlacesKey.getState(state);
}

// Holds `at` (the selection's start when not given) until released; returns its handle.
export function holdPlace(view: EditorView, at: number = view.state.selection.from): number {
  const id = nextPlace++;
  const inside = Math.max(0, Math.min(at, view.state.doc.content.size));
  view.dispatch(view.state.tr.setMeta(heldPlacesKey, { hold: id, at: inside }).setMeta("addToHistory", false));
  return id;
}

// Forgets a held place.
export function releasePlace(view: EditorView, place: number): void {
  if (view.isDestroyed || !heldPlaces(view.state)?.has(place)) return;
  view.dispatch(view.state.tr.setMeta(heldPlacesKey, { release: place }).setMeta("addToHistory", false));
}

function embedOf(attachment: AttachmentDto): Node {
  return nodes.attachmentEmbed!.create({
    attachmentId: attachment.id,
    filename: attachment.filename,
    mimeType: attachment.mimeType,
  });
}

// Embeds the attachments, in order and in one change, at the held `place` (and holds the place
// after them, for the files that follow), or at `at`, or over the selection.
export function insertAttachments(
  view: EditorView,
  attachments: readonly AttachmentDto[],
  at?: number,
  place?: number,
): void {
  if (attachments.length === 0) return;
  const embeds = attachments.map(embedOf);
  const held = place === undefined ? undefined : heldPlaces(view.state)?.get(place);
  const where = held ?? at;
  if (where === undefined) {
    view.dispatch(view.state.tr.replaceSelection(new Slice(Fragment.from(embeds), 0, 0)).scrollIntoView());
    return;
  }
  const tr = view.state.tr.insert(where, embeds);
  if (held !== undefined) tr.setMeta(heldPlacesKey, { hold: place!, at: tr.mapping.map(where, 1) });
  view.dispatch(tr.scrollIntoView());
}

// Embeds one attachment, as insertAttachments does.
export function insertAttachment(view: EditorView, attachment: AttachmentDto, at?: number, place?: number): void {
  insertAttachments(view, [attachment], at, place);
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
        const place = holdPlace(view);
        void chooseAndUploadAttachment(context.projectId).then((attachment) => {
          if (view.isDestroyed) return;
          if (attachment) insertAttachment(view, attachment, undefined, place);
          releasePlace(view, place);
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
