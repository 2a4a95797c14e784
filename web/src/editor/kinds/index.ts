// Every rich-text kind the editor and message bodies know, one module each, and what is read
// from all of them: a kind by its editor-form word or node-form type, the attributes of each, the
// mention kinds, and the two forms a document is stored in. The list is in the schema's order,
// which decides the node the editor makes where any block may stand and which parse rule wins.
import { richTextPrefix } from "../../state/content_nodes";
import { actorMention } from "./actor_mention";
import { attachmentEmbed } from "./attachment_embed";
import { blockquote } from "./blockquote";
import { bulletList } from "./bullet_list";
import { codeBlock } from "./code_block";
import { deadlineMention } from "./deadline_mention";
import { hardBreak } from "./hard_break";
import { heading } from "./heading";
import { horizontalRule } from "./horizontal_rule";
import type { AttributeValue, MentionKind, RichTextKind } from "./kind";
import { linkChip } from "./link_chip";
import { linkPreview } from "./link_preview";
import { listItem } from "./list_item";
import { markdownFile } from "./markdown_file";
import { meetingMention } from "./meeting_mention";
import { orderedList } from "./ordered_list";
import { paragraph } from "./paragraph";
import { reminderMention } from "./reminder_mention";
import { taskMention } from "./task_mention";
import { text } from "./text";
import { todoItem } from "./todo_item";
import { todoList } from "./todo_list";
import { topicMention } from "./topic_mention";
import { wikiMention } from "./wiki_mention";

export { richTextPrefix };
export { markAttributes, markInputRules, markKindOf, markKinds, type MarkKind } from "./marks";
export {
  nodeFormTypeOf,
  type AttributeValue,
  type RichTextKind,
  type MentionData,
  type MentionKind,
  type MentionTrigger,
} from "./kind";
export { mentionLabel, shownMentionName } from "./mention";

export const richTextKinds = [
  paragraph,
  heading,
  blockquote,
  bulletList,
  orderedList,
  listItem,
  todoList,
  todoItem,
  codeBlock,
  horizontalRule,
  markdownFile,
  text,
  hardBreak,
  actorMention,
  wikiMention,
  meetingMention,
  taskMention,
  topicMention,
  deadlineMention,
  reminderMention,
  linkPreview,
  linkChip,
  attachmentEmbed,
] as const;

export type Kind = (typeof richTextKinds)[number]["word"];
export const kinds: readonly Kind[] = richTextKinds.map((kind) => kind.word);

// The mention kinds, in the order their menus list them.
const mentions = [
  actorMention,
  wikiMention,
  meetingMention,
  taskMention,
  topicMention,
  deadlineMention,
  reminderMention,
] as const;
export const mentionKinds: readonly MentionKind[] = mentions.map((kind) => kind.word);

// Attributes of each kind, with the defaults a new element starts with.
export const kindAttributes = Object.fromEntries(richTextKinds.map((kind) => [kind.word, kind.attrs])) as Record<
  Kind,
  Readonly<Record<string, AttributeValue>>
>;

const byWord = new Map<string, RichTextKind<Kind>>(richTextKinds.map((kind) => [kind.word, kind]));
const byNodeFormType = new Map<string, RichTextKind<Kind>>(richTextKinds.map((kind) => [kind.nodeFormType, kind]));

export function kindByWord(word: unknown): RichTextKind<Kind> | undefined {
  return typeof word === "string" ? byWord.get(word) : undefined;
}

export function kindByNodeFormType(type: unknown): RichTextKind<Kind> | undefined {
  return typeof type === "string" ? byNodeFormType.get(type) : undefined;
}

// ---- The two forms ----

// The node form is kept in content nodes ("urn:hd:node:rtt:bullet-list", children under
// "children"), the editor form in message bodies ("bulletList", children under "content").
// Anything a stored object carries beyond a kind's attributes rides through.
export type Form = "node" | "editor";

export const childrenKey: Record<Form, "children" | "content"> = { node: "children", editor: "content" };

export function nodeFormType(kind: Kind): string {
  return byWord.get(kind)!.nodeFormType;
}

// The kind a stored type names in a form, or undefined for a type the editor does not know.
export function kindOf(type: unknown, form: Form): Kind | undefined {
  return (form === "node" ? kindByNodeFormType(type) : kindByWord(type))?.word;
}

export function typeIn(kind: Kind, form: Form): string {
  return form === "node" ? nodeFormType(kind) : kind;
}
