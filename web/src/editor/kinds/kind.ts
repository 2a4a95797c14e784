// What one rich-text kind is, in one place: its editor-form word and node-form type, the
// attributes it shows with their defaults, its node in the editor's schema, how a message shows it
// without an editor, and what "/", typed shortcuts and mention menus offer for it. Plain code that
// names the editor library only in types, so that message bodies can read the kinds without
// loading the editor.
import type { ComponentChildren, FunctionComponent } from "preact";
import type { DOMOutputSpec, Node, NodeSpec } from "prosemirror-model";
import { richTextPrefix } from "../../state/content_nodes";

export type AttributeValue = string | number | boolean;
export type Attrs = Record<string, unknown>;

// What a kind's read-only view is given: the stored element, its attributes (an object even when
// none was stored), its children already drawn, and the project it is shown in.
export interface KindViewProps {
  element: Attrs;
  attrs: Attrs;
  children: ComponentChildren;
  projectId: string;
}

export type MentionTrigger = "@" | "[[" | "+";

// The words of the mention kinds (each defined with defineMention).
export type MentionKind =
  | "actorMention"
  | "wikiMention"
  | "meetingMention"
  | "taskMention"
  | "topicMention"
  | "deadlineMention"
  | "reminderMention";

// How a mention names its record: the noun ("deadline"), the menu's label ("Deadline"), the
// trigger that opens its menu, the name kept in its attributes, and a detail shown beside it.
export interface MentionData {
  noun: string;
  label: string;
  trigger: MentionTrigger;
  name(attrs: Attrs): string;
  detail?(attrs: Attrs): string;
}

// A typed shortcut at a line's start, built by the editor on the kind's node.
export type InputRuleData =
  | { build: "textblock"; pattern: RegExp; attrs?: (match: RegExpMatchArray) => Attrs }
  | {
      build: "wrap";
      pattern: RegExp;
      attrs?: (match: RegExpMatchArray) => Attrs;
      // Whether a list just before joins the new one.
      joins?: (match: RegExpMatchArray, list: { childCount: number; attrs: Attrs }) => boolean;
    }
  | { build: "checklist"; pattern: RegExp }
  | { build: "divider"; pattern: RegExp };

// What a "/" entry does with the kind's node once the typed "/" text is removed.
export type SlashAction =
  | { run: "setBlock"; attrs?: Attrs }
  | { run: "wrap" }
  | { run: "wrapList" }
  | { run: "insertBlock" }
  | { run: "pickAttachment" }
  | { run: "pickMarkdownFile" }
  | { run: "mentionMenu"; trigger: MentionTrigger };

// One entry of the "/" menu; `order` places it among every kind's entries.
export interface SlashEntryData {
  order: number;
  id: string;
  label: string;
  hint?: string;
  keywords?: string[];
  action: SlashAction;
}

export interface RichTextKind<Word extends string = string> {
  word: Word; // the editor-form type and the schema's node name: "wikiMention"
  nodeFormType: string; // the node-form type: "urn:hd:node:rtt:wiki-mention"
  attrs: Readonly<Record<string, AttributeValue>>;
  spec: NodeSpec;
  View: FunctionComponent<KindViewProps>;
  mention?: MentionData;
  input?: readonly InputRuleData[];
  slash?: readonly SlashEntryData[];
}

// The node-form type of an editor word: "bulletList" is "urn:hd:node:rtt:bullet-list".
export function nodeFormTypeOf(word: string): string {
  return richTextPrefix + word.replace(/[A-Z]/g, (letter) => `-${letter.toLowerCase()}`);
}

export function defineKind<Word extends string>(kind: Omit<RichTextKind<Word>, "nodeFormType">): RichTextKind<Word> {
  return { ...kind, nodeFormType: nodeFormTypeOf(kind.word) };
}

export function text(value: unknown): string {
  return typeof value === "string" ? value : value === undefined || value === null ? "" : String(value);
}

// ---- Schema pieces ----

// Every known node and mark has an `origin` attribute recording what its stored object held
// beyond what the editor shows (see schema.ts).
export const origin = { origin: { default: null } };

export function attributeSpecs(defaults: Readonly<Record<string, unknown>>) {
  const specs: Record<string, { default: unknown }> = { ...origin };
  for (const [key, value] of Object.entries(defaults)) specs[key] = { default: value };
  return specs;
}

export function dataAttributes(node: { attrs: Record<string, unknown> }, word: string) {
  return { "data-kind": word, "data-attrs": JSON.stringify(node.attrs) };
}

// Reads attributes written by dataAttributes back; anything unreadable gives the defaults.
export function readDataAttributes(element: HTMLElement): Record<string, unknown> | false {
  try {
    const parsed: unknown = JSON.parse(element.getAttribute("data-attrs") ?? "{}");
    return parsed && typeof parsed === "object" && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

// A node shown as one piece (a mention, a chip, a card): selected, dragged and deleted whole.
export function atomSpec(
  word: string,
  attrs: Readonly<Record<string, AttributeValue>>,
  inline: boolean,
  describe: (node: Node) => string,
): NodeSpec {
  const tag = inline ? "span" : "div";
  return {
    group: inline ? "inline" : "block",
    inline,
    atom: true,
    selectable: true,
    draggable: true,
    attrs: attributeSpecs(attrs),
    toDOM: (node): DOMOutputSpec => [tag, { ...dataAttributes(node, word), class: `rt-${word}` }, describe(node)],
    parseDOM: [{ tag: `${tag}[data-kind="${word}"]`, getAttrs: readDataAttributes }],
  };
}
