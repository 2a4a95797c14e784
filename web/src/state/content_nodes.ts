// The node types of content trees, as stored: each context's block and content group, the form
// blocks, the prefix every rich-text element's type starts with and the attachment embed's two
// names. Plain data that the content owners and the editor both read; the rich-text kinds
// themselves are the editor's (editor/kinds).

export const richTextPrefix = "urn:hd:node:rtt:";

// The embed of an attachment in a rich-text document, as the node form and the editor form name it.
export const attachmentEmbedTypes = { node: `${richTextPrefix}attachment-embed`, editor: "attachmentEmbed" } as const;

// Content-tree node types: each context's block and content group, the form blocks, the question.
export const contentNodePrefix = "urn:hd:node:";
export const blockContexts = ["wiki", "standup", "meeting", "task", "project"] as const;
export type BlockContext = (typeof blockContexts)[number];
export const contextTypes = ["wiki", "meeting", "task", "project", "topic", "standup"] as const;
export type ContextType = (typeof contextTypes)[number];

export function blockType(context: BlockContext): string {
  return `${contentNodePrefix}${context}-block`;
}

export function contentGroupType(context: BlockContext): string {
  return `${contentNodePrefix}${context}-content-group`;
}

export function isContentGroup(type: string): boolean {
  return type.startsWith(contentNodePrefix) && type.endsWith("-content-group");
}

export function isBlock(type: string): boolean {
  return blockContexts.some((context) => type === blockType(context));
}

export function hasBlock(context: string): context is BlockContext {
  return (blockContexts as readonly string[]).includes(context);
}

export const formTypes = {
  text: `${contentNodePrefix}text`,
  heading: `${contentNodePrefix}heading`,
  checklist: `${contentNodePrefix}checklist`,
  radiobutton: `${contentNodePrefix}radiobutton`,
  question: `${contentNodePrefix}question`,
} as const;

// Content groups whose embedded attachments the backend keeps referenced; for standups (and topic
// descriptions, which are no content node) the page does it itself.
export const backendReconciledContexts: readonly string[] = ["wiki", "meeting", "task", "project"];
