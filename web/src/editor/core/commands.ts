// What the "/" menu offers: the kinds of block, a divider, files and Markdown files chosen from the
// disk, and the mention menus. Each entry first removes the "/" and what was typed after it.
import { setBlockType, wrapIn } from "prosemirror-commands";
import type { Node, NodeType } from "prosemirror-model";
import { wrapInList } from "prosemirror-schema-list";
import { TextSelection, type Command } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import { pickAndUploadAttachment, pickMarkdownFile, type AttachmentDto } from "../../backend/commands";
import { attempt } from "../../state/notices";
import { write } from "../../state/writes";
import { writeKey } from "../../state/write_keys";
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

function heading(level: number): SlashCommand {
  return {
    id: `heading-${level}`,
    label: `Heading ${level}`,
    hint: "#".repeat(level),
    keywords: ["title", `h${level}`],
    run: applying(setBlockType(nodes.heading!, { level })),
  };
}

function list(id: string, label: string, type: NodeType, hint: string, keywords: string[]): SlashCommand {
  return { id, label, hint, keywords, run: applying(wrapInList(type)) };
}

function mentionMenu(id: string, label: string, trigger: string, keywords: string[]): SlashCommand {
  return {
    id,
    label,
    hint: trigger,
    keywords,
    run: (view, range) => {
      const tr = view.state.tr.insertText(trigger, range.from, range.to);
      view.dispatch(tr.setSelection(TextSelection.create(tr.doc, range.from + trigger.length)));
    },
  };
}

export const slashCommands: SlashCommand[] = [
  { id: "text", label: "Text", keywords: ["paragraph", "plain"], run: applying(setBlockType(nodes.paragraph!)) },
  heading(1),
  heading(2),
  heading(3),
  list("bullets", "Bulleted list", nodes.bulletList!, "-", ["list", "unordered"]),
  list("numbers", "Numbered list", nodes.orderedList!, "1.", ["list", "ordered"]),
  list("checklist", "Checklist", nodes.todoList!, "[ ]", ["todo", "task", "check"]),
  { id: "quote", label: "Quote", hint: ">", keywords: ["blockquote"], run: applying(wrapIn(nodes.blockquote!)) },
  { id: "code", label: "Code block", hint: "```", keywords: ["pre"], run: applying(setBlockType(nodes.codeBlock!)) },
  {
    id: "divider",
    label: "Divider",
    hint: "---",
    keywords: ["rule", "line", "separator"],
    run: (view, range) => {
      removeTyped(view, range);
      insertBlock(view, nodes.horizontalRule!.create());
    },
  },
  {
    id: "file",
    label: "Image or file…",
    keywords: ["attachment", "upload", "picture", "photo"],
    run: (view, range, context) => {
      removeTyped(view, range);
      void (async () => {
        const outcome = await write(writeKey({ kind: "attachments", projectId: context.projectId }), "Couldn't attach the file", () =>
          pickAndUploadAttachment({ projectId: context.projectId }),
        );
        if (outcome.ok && outcome.value && !view.isDestroyed) insertAttachment(view, outcome.value);
      })();
    },
  },
  {
    id: "markdown",
    label: "Markdown file…",
    keywords: ["md", "document", "file"],
    run: (view, range) => {
      removeTyped(view, range);
      void (async () => {
        const path = await attempt("Couldn't choose a Markdown file", () => pickMarkdownFile());
        if (path && !view.isDestroyed) insertBlock(view, nodes.markdownFile!.create({ path }));
      })();
    },
  },
  mentionMenu("mention-person", "Mention a person", "@", ["people", "actor", "user"]),
  mentionMenu("mention-page", "Link a wiki page", "[[", ["wiki", "page", "link"]),
  mentionMenu("mention-other", "Mention a meeting, task, topic, deadline or reminder", "+", ["meeting", "task", "topic", "deadline", "reminder"]),
];
