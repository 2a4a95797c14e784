// The rich-text element kinds the editor knows, in the two forms a document takes: the node form
// kept in content nodes ("urn:hd:node:rtt:bullet-list", children under "children") and the editor
// form kept in message bodies ("bulletList", children under "content"). Each kind lists the
// attributes it shows with their defaults; anything else a stored object carries rides through.
// Plain data, free of the editor library, so that views can read it without loading the editor.

import { richTextPrefix } from "../state/content_nodes";

export { richTextPrefix };

export type Form = "node" | "editor";

export const childrenKey: Record<Form, "children" | "content"> = { node: "children", editor: "content" };

export type AttributeValue = string | number | boolean;

// Attributes of each kind, with the defaults a new element starts with.
export const kindAttributes = {
  paragraph: {},
  heading: { level: 2 },
  text: {},
  bulletList: {},
  orderedList: { start: 1 },
  listItem: {},
  blockquote: {},
  codeBlock: { language: "" },
  hardBreak: {},
  horizontalRule: {},
  todoList: {},
  todoItem: { checked: false },
  meetingMention: { id: "", title: "" },
  actorMention: { id: "", lastName: "", name: "" },
  deadlineMention: { date: "", id: "", name: "" },
  reminderMention: { dismissed: false, id: "", message: "", triggerAt: "" },
  markdownFile: { path: "" },
  linkPreview: { previewType: "", status: "", subtitle: "", title: "", url: "" },
  linkChip: { url: "" },
  wikiMention: { id: "", title: "" },
  taskMention: { id: "", title: "" },
  topicMention: { id: "", name: "" },
  attachmentEmbed: { attachmentId: "", filename: "", mimeType: "" },
} satisfies Record<string, Record<string, AttributeValue>>;

export type Kind = keyof typeof kindAttributes;
export const kinds = Object.keys(kindAttributes) as Kind[];

// The node-form type of an editor word: "bulletList" is "urn:hd:node:rtt:bullet-list".
export function nodeFormType(kind: Kind): string {
  return richTextPrefix + kind.replace(/[A-Z]/g, (letter) => `-${letter.toLowerCase()}`);
}

const byNodeFormType = new Map(kinds.map((kind) => [nodeFormType(kind), kind]));
const byEditorWord = new Set<string>(kinds);

// The kind a stored type names in a form, or undefined for a type the editor does not know.
export function kindOf(type: unknown, form: Form): Kind | undefined {
  if (typeof type !== "string") return undefined;
  if (form === "node") return byNodeFormType.get(type);
  return byEditorWord.has(type) ? (type as Kind) : undefined;
}

export function typeIn(kind: Kind, form: Form): string {
  return form === "node" ? nodeFormType(kind) : kind;
}

// Marks the editor offers; a link carries its address under "href".
export const markAttributes = {
  bold: {},
  italic: {},
  strike: {},
  code: {},
  link: { href: "" },
} satisfies Record<string, Record<string, AttributeValue>>;

export type MarkKind = keyof typeof markAttributes;
export const markKinds = Object.keys(markAttributes) as MarkKind[];

export function markKindOf(type: unknown): MarkKind | undefined {
  return typeof type === "string" && (markKinds as string[]).includes(type) ? (type as MarkKind) : undefined;
}

// The mention kinds, with the attribute that holds the name shown for the record.
export const mentionKinds = [
  "actorMention",
  "wikiMention",
  "meetingMention",
  "taskMention",
  "topicMention",
  "deadlineMention",
  "reminderMention",
] as const satisfies readonly Kind[];
export type MentionKind = (typeof mentionKinds)[number];
