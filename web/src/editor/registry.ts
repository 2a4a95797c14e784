// Where other views extend the editor without touching it: mention kinds (what "@", "[[" and "+"
// offer, how a mention shows its record's current name and opens it) and block actions (entries
// of a content block's menu, such as setting a reminder on it). Registering again under the same
// kind or id replaces the earlier entry, so a view may refine a kind the editor ships with.
import type { MentionKind, MentionTrigger } from "./kinds/kind";

export type { MentionTrigger };

// Where a mention is being written or shown.
export interface MentionContext {
  projectId: string;
}

// One record a mention menu offers; `attrs` become the mention's attributes as stored.
export interface MentionItem {
  id: string;
  label: string;
  detail?: string;
  attrs: Record<string, string | number | boolean>;
}

export interface MentionKindDefinition {
  kind: MentionKind;
  trigger: MentionTrigger;
  label: string; // the kind as a person names it: "Meeting note"
  // The records whose names match `query` (already trimmed; empty gives the first few).
  search(query: string, context: MentionContext): Promise<MentionItem[]>;
  // The record's name as it is now, null when the record no longer exists, undefined when unknown.
  currentName?(attrs: Record<string, unknown>): Promise<string | null | undefined>;
  // Shows the record; the editor calls it when the mention is clicked or Enter is pressed on it.
  open?(attrs: Record<string, unknown>, context: MentionContext): void;
  // Calls `listener` after each change of the kind's records; gives the way to stop.
  changes?(listener: () => void): () => void;
}

const mentionKinds = new Map<string, MentionKindDefinition>();

export function registerMentionKind(definition: MentionKindDefinition): void {
  mentionKinds.set(definition.kind, definition);
}

export function mentionKindsFor(trigger: MentionTrigger): MentionKindDefinition[] {
  return [...mentionKinds.values()].filter((definition) => definition.trigger === trigger);
}

export function mentionKind(kind: string): MentionKindDefinition | undefined {
  return mentionKinds.get(kind);
}

// What a block action is given: the content node it was chosen on and its context, and a way to
// put a mention into that block's text (false when the block holds no text to put it in).
export interface BlockActionContext {
  contextId: string;
  contextType: string;
  projectId: string;
  nodeId: string;
  nodeType: string;
  insertMention(kind: MentionKind, attrs: Record<string, string | number | boolean>): boolean;
}

export interface BlockAction {
  id: string;
  label: string;
  applies?(context: BlockActionContext): boolean;
  run(context: BlockActionContext): void | Promise<void>;
}

const blockActions = new Map<string, BlockAction>();

export function registerBlockAction(action: BlockAction): void {
  blockActions.set(action.id, action);
}

export function blockActionsFor(context: BlockActionContext): BlockAction[] {
  return [...blockActions.values()].filter((action) => action.applies?.(context) ?? true);
}
