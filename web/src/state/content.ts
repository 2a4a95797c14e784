// The content tree of a record (its context): reading it, the node types and their rules, and the
// changes the page makes to it. Every change to one context goes through the write queue under the
// key of the file that holds it (contentWriteKey), one after the other, because the backend reads a context's whole node list and
// writes it back for each change: two changes side by side could lose one of them.
import { takeAhead } from "./ahead";
import {
  createNode,
  createNodeAfter,
  deleteNode,
  ensureNodeContext,
  getNodeDefinitions,
  getNodeTree,
  moveNode,
  type ContentDto,
  type NodeDefinitionDto,
  type NodeDto,
} from "../backend/commands";
import { rejectionText } from "../backend/invoke";
import { blockType, contentGroupType, hasBlock, isContentGroup, richTextPrefix } from "./content_nodes";
import { reportError } from "./notices";
import { contentWriteKey } from "./write_keys";
import { write } from "./writes";

export interface ContentContext {
  contextId: string;
  contextType: string; // "wiki", "meeting", "task", "project", "topic" or "standup"
  projectId: string;
}

// ---- Node types and their rules ----

let definitionList: Promise<NodeDefinitionDto[]> | null = null;

// The node-type table, asked once: it is fixed for the life of the program.
export function nodeDefinitions(): Promise<NodeDefinitionDto[]> {
  definitionList ??= getNodeDefinitions().catch((error: unknown) => {
    definitionList = null;
    throw error;
  });
  return definitionList;
}

export function definitionOf(definitions: NodeDefinitionDto[], type: string): NodeDefinitionDto | undefined {
  return definitions.find((definition) => definition.type === type);
}

// Whether a node of the type may stand as a root of the context: no list of contexts, or an empty
// one, allows every context; otherwise the list must name the context or "*".
export function allowedAsRoot(definition: NodeDefinitionDto, contextType: string): boolean {
  const contexts = definition.contextTypes as string[] | null;
  return !contexts || contexts.length === 0 || contexts.includes(contextType) || contexts.includes("*");
}

// Whether a node of `childType` may stand under a node of `parentType`.
export function allowedAsChild(definitions: NodeDefinitionDto[], parentType: string, childType: string): boolean {
  return definitionOf(definitions, parentType)?.allowedChildren.includes(childType) ?? false;
}

// What Insert offers beside an existing node or at the end of the roots: the types the rules
// allow there. At the roots that is the context's own block, the types that name the context, and
// the plain form blocks, leaving out rich-text elements (which live inside a content group) and
// bare content groups (which come with their block).
export function insertableTypes(
  definitions: NodeDefinitionDto[],
  contextType: string,
  parentType: string | null,
): NodeDefinitionDto[] {
  if (parentType !== null) {
    const parent = definitionOf(definitions, parentType);
    return (parent?.allowedChildren ?? []).flatMap((type) => {
      const found = definitionOf(definitions, type);
      return found ? [found] : [];
    });
  }
  return definitions.filter(
    (definition) =>
      allowedAsRoot(definition, contextType) &&
      !definition.type.startsWith(richTextPrefix) &&
      !isContentGroup(definition.type),
  );
}

// ---- Reading ----

export type TreeOutcome = { ok: true; nodes: NodeDto[] } | { ok: false; text: string };

// The context's tree. A refusal (a stored list that holds a null entry, a record that cannot be
// read) is answered with the backend's text, which the page shows instead of the content.
export async function loadTree(context: ContentContext): Promise<TreeOutcome> {
  try {
    const nodes = await takeAhead(treeKey(context), () =>
      getNodeTree({ contextId: context.contextId, contextType: context.contextType }),
    );
    return { ok: true, nodes: nodes.filter((node): node is NodeDto => node !== null) };
  } catch (error) {
    return { ok: false, text: rejectionText(error) };
  }
}

// ---- Changes ----

function change<T>(context: ContentContext, action: string, work: () => Promise<T>) {
  return write(contentWriteKey(context), action, work);
}

// Starts a context's content when the person first writes: makes sure a wiki page or meeting note
// exists (only those can be made on demand), then makes the context's block and its content group
// holding `content`. The block goes above `roots`, the roots the context holds already (in their
// shown order), which are numbered after it. Answers the content group, or undefined when a step
// was refused. The backend records embedded attachments only when content is updated, not when a
// node is made: content that embeds any should follow as an update.
export async function startContent(
  context: ContentContext,
  content: ContentDto,
  roots: NodeDto[] = [],
): Promise<NodeDto | undefined> {
  if (!hasBlock(context.contextType)) return undefined;
  const kind = context.contextType;
  const outcome = await change(context, "Couldn't start the content", async () => {
    if (kind === "wiki" || kind === "meeting") {
      await ensureNodeContext({ contextId: context.contextId, contextType: kind, projectId: context.projectId });
    }
    const base = { contextId: context.contextId, contextType: kind };
    const block = await createNode({
      req: { ...base, type: blockType(kind), parentId: "", content: {}, position: -1 },
    });
    if (roots.length > 0) await renumber(context, [block, ...roots.map((root) => ({ ...root }))]);
    return createNode({ req: { ...base, type: contentGroupType(kind), parentId: block.id, content, position: -1 } });
  });
  return outcome.ok ? outcome.value : undefined;
}

export async function addNode(
  context: ContentContext,
  type: string,
  parentId: string,
  content: ContentDto | null = null,
): Promise<NodeDto | undefined> {
  const outcome = await change(context, "Couldn't add the block", () =>
    createNode({
      req: {
        type,
        parentId,
        contextId: context.contextId,
        contextType: context.contextType,
        content: content as ContentDto,
        position: -1,
      },
    }),
  );
  return outcome.ok ? outcome.value : undefined;
}

// Adds a node of `type` right after `after`. The backend does not check a child's type against its
// parent here, so the page does: a type the parent does not take is refused before anything is
// sent.
export async function addNodeAfter(
  context: ContentContext,
  definitions: NodeDefinitionDto[],
  after: NodeDto,
  parent: NodeDto | null,
  type: string,
): Promise<NodeDto | undefined> {
  if (parent && !allowedAsChild(definitions, parent.type, type)) {
    reportError("Couldn't add the block", new Error(`node type ${type} is not allowed as child of ${parent.type}`));
    return undefined;
  }
  const outcome = await change(context, "Couldn't add the block", () =>
    createNodeAfter({
      contextId: context.contextId,
      contextType: context.contextType,
      afterId: after.id,
      nodeType: type,
    }),
  );
  return outcome.ok ? outcome.value : undefined;
}

// Numbers `order` (siblings) 0, 1, 2, … and sends only the positions that change.
async function renumber(context: ContentContext, order: NodeDto[]): Promise<void> {
  for (const [position, sibling] of order.entries()) {
    if (sibling.position === position) continue;
    await moveNode({
      contextId: context.contextId,
      contextType: context.contextType,
      id: sibling.id,
      newParentId: sibling.parentId ?? "",
      position,
    });
    sibling.position = position;
  }
}

// Puts `node` at `index` among its siblings (given in their shown order, `node` among them): the
// siblings are numbered 0, 1, 2, … in the new order, and only those whose position changes are sent.
export async function reorder(
  context: ContentContext,
  siblings: NodeDto[],
  node: NodeDto,
  index: number,
): Promise<boolean> {
  const order = siblings.filter((sibling) => sibling.id !== node.id).map((sibling) => ({ ...sibling }));
  order.splice(Math.max(0, Math.min(index, order.length)), 0, { ...node });
  const outcome = await change(context, "Couldn't move the block", () => renumber(context, order));
  return outcome.ok;
}

export async function removeNode(context: ContentContext, id: string): Promise<boolean> {
  const outcome = await change(context, "Couldn't delete the block", () =>
    deleteNode({ contextId: context.contextId, contextType: context.contextType, id }),
  );
  return outcome.ok;
}

// The key a context's tree is read ahead under (ahead.ts).
export function treeKey(context: Pick<ContentContext, "contextId" | "contextType">): string {
  return `tree:${context.contextType}:${context.contextId}`;
}
