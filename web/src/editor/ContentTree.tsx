// The content of one record (a wiki page, meeting note, task, project, topic or standup), edited in
// place: rich-text blocks in the editor, other node types as form blocks, each block with a menu to
// add a block below (only the types the rules allow there), move it, delete it, and the actions
// other views register. Opening a record changes nothing: a record without content shows an empty
// editor, and its block and content group are made when the person starts writing. What is written
// is saved after a short pause, one save per node at a time, and sent at once when the view is left.
import type { ComponentChildren } from "preact";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { ContentDto, NodeDefinitionDto, NodeDto } from "../backend/commands";
import {
  addNode,
  addNodeAfter,
  insertableTypes,
  nodeDefinitions,
  removeNode,
  reorder,
  startContent,
  type ContentContext,
  type TreeOutcome,
} from "../state/content";
import {
  discardSaves,
  flushSaves,
  flushWhenLeaving,
  retrySave,
  saveStateOf,
  keepUnstartedText,
  scheduleSave,
  unstartedText,
  unstoredContent,
} from "../state/content_saves";
import { syncAttachmentReferences } from "../state/attachments";
import { attempt } from "../state/notices";
import { ConfirmDialog } from "../ui/ConfirmDialog";
import {
  backendReconciledContexts,
  blockType,
  contentGroupType,
  hasBlock,
  isBlock,
  isContentGroup,
} from "../state/content_nodes";
import type { MentionKind } from "./kinds";
import { loadTreeNamingMentions } from "./mention_kinds";
import { FormBlock } from "./FormBlock";
import { loadEditor } from "./load";
import { MenuButton, type MenuEntry, type MenuGroup } from "./MenuButton";
import { blockActionsFor, type BlockActionContext } from "./registry";
import { RichTextEditor, type RichTextHandle } from "./RichTextEditor";

export interface ContentTreeProps {
  contextId: string;
  contextType: string;
  projectId: string;
  label?: string; // the editor's accessible name: "Page content"
  placeholder?: string;
  anchor?: string; // a node to bring into view
  readOnly?: boolean;
}

const defaultPlaceholder = "Write here, or type / for blocks, @ for people, [[ for pages, + for other records";

// What every block of one tree shares.
interface Tree {
  context: ContentContext;
  definitions: NodeDefinitionDto[];
  readOnly: boolean;
  label: string;
  placeholder: string;
  handles: Map<string, RichTextHandle>;
  keyOf(node: NodeDto): string;
  reload(): Promise<void>;
  start(content: ContentDto): Promise<NodeDto | undefined>;
}

function labelOf(definition: NodeDefinitionDto): string {
  if (isBlock(definition.type)) return "Rich text";
  if (isContentGroup(definition.type)) return "Rich text";
  return definition.label;
}

function contentOf(node: NodeDto): ContentDto {
  return (node.content ?? {}) as ContentDto;
}

// ---- Rich text in a content group ----

function GroupEditor(props: { tree: Tree; node: NodeDto }) {
  const { tree } = props;
  const { context } = tree;
  const node = useRef(props.node);
  node.current = props.node;
  const saved = useRef<unknown>(contentOf(props.node).nodes ?? []);
  // The editor opens with what a failed save kept, not the stored text it would replace; for a
  // record whose content could not be made, with what was written into it.
  const [unstored] = useState<ContentDto | null | undefined>(() => {
    if (props.node.id) return unstoredContent(context, props.node.id);
    const kept = unstartedText(context);
    return kept === undefined ? undefined : { nodes: kept };
  });
  const reader = useRef<(() => unknown) | null>(!props.node.id && unstored ? () => unstored.nodes : null);
  const creating = useRef(false);
  const [startFailed, setStartFailed] = useState(!props.node.id && unstored !== undefined);
  const handle = useRef<RichTextHandle | null>(null);
  const pageKeepsReferences = !backendReconciledContexts.includes(context.contextType);

  const afterSave = async (content: ContentDto | null) => {
    const after = content?.nodes ?? [];
    if (pageKeepsReferences) {
      await syncAttachmentReferences({ ...context, before: saved.current, after, form: "node" });
    }
    saved.current = after;
  };

  const schedule = (id: string) => {
    scheduleSave(context, id, () => ({ ...contentOf(node.current), nodes: reader.current?.() ?? [] }), {
      onSaved: afterSave,
    });
  };

  // The group is made empty and what was written follows as its first save, which is where the
  // backend records the attachments the text embeds.
  const start = async () => {
    creating.current = true;
    setStartFailed(false);
    const group = await tree.start({ nodes: [] });
    creating.current = false;
    if (!group) {
      keepUnstartedText(context, () => reader.current?.() ?? []);
      setStartFailed(true);
      return;
    }
    keepUnstartedText(context, null);
    saved.current = [];
    scheduleSave(context, group.id, () => ({ ...contentOf(group), nodes: reader.current?.() ?? [] }), {
      onSaved: afterSave,
      delayMs: 0,
    });
  };

  const onChange = (read: () => unknown) => {
    reader.current = read;
    if (node.current.id) schedule(node.current.id);
    else if (!creating.current && !startFailed) void start();
  };

  useEffect(() => {
    const id = props.node.id;
    if (!id) return;
    tree.handles.set(id, {
      focus: () => handle.current?.focus(),
      read: () => handle.current?.read(),
      isBlank: () => handle.current?.isBlank() ?? true,
      clear: () => handle.current?.clear(),
      insertMention: (kind, attrs) => handle.current?.insertMention(kind, attrs) ?? false,
    });
    return () => void tree.handles.delete(id);
  }, [props.node.id]);

  const state = props.node.id ? saveStateOf(context, props.node.id).value : startFailed ? "failed" : "saved";
  return (
    <div class="content-group">
      <RichTextEditor
        value={(unstored === undefined ? contentOf(props.node) : (unstored ?? {})).nodes ?? []}
        form="node"
        projectId={context.projectId}
        label={tree.label}
        placeholder={tree.placeholder}
        readOnly={tree.readOnly}
        onChange={onChange}
        handle={handle}
      />
      {state === "failed" && (
        <div class="save-problem" role="alert">
          <span>Not saved yet: what you wrote is kept here.</span>
          <button
            type="button"
            class="button"
            onClick={() => (props.node.id ? retrySave(context, props.node.id) : void start())}
          >
            Retry
          </button>
        </div>
      )}
    </div>
  );
}

// ---- One node with its menu ----

function insertEntries(tree: Tree, node: NodeDto, parent: NodeDto | null): MenuEntry[] {
  const types = insertableTypes(tree.definitions, tree.context.contextType, parent?.type ?? null);
  return types.map((definition) => ({
    label: labelOf(definition),
    run: async () => {
      const created = await addNodeAfter(tree.context, tree.definitions, node, parent, definition.type);
      if (created && isBlock(created.type)) {
        await addNode(tree.context, created.type.replace(/-block$/, "-content-group"), created.id);
      }
      await tree.reload();
    },
  }));
}

function childEntries(tree: Tree, node: NodeDto): MenuEntry[] {
  return insertableTypes(tree.definitions, tree.context.contextType, node.type).map((definition) => ({
    label: labelOf(definition),
    run: async () => {
      await addNode(tree.context, definition.type, node.id);
      await tree.reload();
    },
  }));
}

// The content node a block's actions are about: a block's content group, or the node itself.
function primaryNode(node: NodeDto): NodeDto {
  if (!isBlock(node.type)) return node;
  return node.children?.find((child) => child && isContentGroup(child.type)) ?? node;
}

function hasContent(node: NodeDto): boolean {
  if ((node.children?.length ?? 0) > 0) return true;
  return Object.values(contentOf(node)).some((value) =>
    Array.isArray(value) ? value.length > 0 : value !== "" && value !== null && value !== false,
  );
}

function ContentNode(props: { tree: Tree; node: NodeDto; parent: NodeDto | null; siblings: NodeDto[]; index: number }) {
  const { tree, node, parent, siblings, index } = props;
  const [confirming, setConfirming] = useState(false);
  const remove = async (): Promise<boolean> => {
    discardSaves(tree.context, idsUnder(node));
    if (!(await removeNode(tree.context, node.id))) return false;
    await tree.reload();
    return true;
  };
  const move = async (to: number) => {
    if (await reorder(tree.context, siblings, node, to)) await tree.reload();
  };
  const primary = primaryNode(node);
  const actionContext: BlockActionContext = {
    ...tree.context,
    nodeId: primary.id,
    nodeType: primary.type,
    insertMention: (kind: MentionKind, attrs) => tree.handles.get(primary.id)?.insertMention(kind, attrs) ?? false,
  };
  const groups: MenuGroup[] = node.id
    ? [
        { label: "Add below", entries: insertEntries(tree, node, parent) },
        { label: "Add inside", entries: isBlock(node.type) ? [] : childEntries(tree, node) },
        {
          entries: [
            { label: "Move up", run: () => void move(index - 1), disabled: index === 0 },
            { label: "Move down", run: () => void move(index + 1), disabled: index === siblings.length - 1 },
          ],
        },
        {
          entries: blockActionsFor(actionContext).map((action) => ({
            label: action.label,
            run: () =>
              void attempt(`Couldn't ${action.label.toLocaleLowerCase()}`, async () => action.run(actionContext)),
          })),
        },
        {
          entries: [
            {
              label: "Delete block",
              danger: true,
              run: () => (hasContent(node) ? setConfirming(true) : void remove()),
            },
          ],
        },
      ]
    : [];

  let body: ComponentChildren;
  if (isContentGroup(node.type)) body = <GroupEditor tree={tree} node={node} />;
  else if (isBlock(node.type)) body = null;
  else body = <FormBlock context={tree.context} node={node} readOnly={tree.readOnly} />;

  const children = (node.children ?? []).filter((child): child is NodeDto => child !== null);
  // A block's content group is the block's text: it shows without chrome of its own, and the
  // block's menu acts for it.
  if (parent && isBlock(parent.type) && isContentGroup(node.type)) {
    return (
      <div
        class="content-group-in-block"
        id={node.id ? `node-${node.id}` : undefined}
        data-node-id={node.id || undefined}
      >
        {body}
        {children.length > 0 && <NodeList tree={tree} nodes={children} parent={node} />}
      </div>
    );
  }
  return (
    <div
      class={`content-node${isBlock(node.type) ? " content-block" : ""}`}
      id={node.id ? `node-${node.id}` : undefined}
      data-node-id={node.id || undefined}
    >
      <div class="content-node-gutter">
        {!tree.readOnly && node.id !== "" && <MenuButton label="Block actions" text="⋮" groups={groups} />}
      </div>
      <div class="content-node-body">
        {body}
        {children.length > 0 && <NodeList tree={tree} nodes={children} parent={node} />}
        {isBlock(node.type) && children.length === 0 && !tree.readOnly && (
          <button
            type="button"
            class="button-quiet"
            onClick={async () => {
              await addNode(tree.context, node.type.replace(/-block$/, "-content-group"), node.id);
              await tree.reload();
            }}
          >
            Add text
          </button>
        )}
      </div>
      {confirming && (
        <ConfirmDialog
          title="Delete this block?"
          keepLabel="Keep it"
          confirmLabel="Delete block"
          onConfirm={remove}
          onClose={() => setConfirming(false)}
        >
          <p>The block, what it holds and the blocks inside it are removed.</p>
        </ConfirmDialog>
      )}
    </div>
  );
}

function idsUnder(node: NodeDto): string[] {
  return [node.id, ...(node.children ?? []).flatMap((child) => (child ? idsUnder(child) : []))];
}

function NodeList(props: { tree: Tree; nodes: NodeDto[]; parent: NodeDto | null }) {
  // Blocks not made yet have no place among the siblings that move.
  const made = props.nodes.filter((node) => node.id !== "");
  return (
    <>
      {props.nodes.map((node) => (
        <ContentNode
          key={props.tree.keyOf(node)}
          tree={props.tree}
          node={node}
          parent={props.parent}
          siblings={made}
          index={made.indexOf(node)}
        />
      ))}
    </>
  );
}

// A context without its block of text shows the block and content group as they will be made,
// above whatever else it holds.
function unstarted(context: ContentContext, roots: NodeDto[]): NodeDto[] {
  if (!hasBlock(context.contextType)) return roots;
  const block = blockType(context.contextType);
  if (roots.some((root) => root.type === block)) return roots;
  const base = {
    contextId: context.contextId,
    contextType: context.contextType,
    position: 0,
    createdAt: "",
    updatedAt: "",
  };
  const virtual: NodeDto = {
    ...base,
    id: "",
    type: block,
    content: {},
    children: [{ ...base, id: "", type: contentGroupType(context.contextType), content: { nodes: [] } }],
  };
  return [virtual, ...roots];
}

export function ContentTree(props: ContentTreeProps) {
  const context = useMemo<ContentContext>(
    () => ({ contextId: props.contextId, contextType: props.contextType, projectId: props.projectId }),
    [props.contextId, props.contextType, props.projectId],
  );
  const [outcome, setOutcome] = useState<TreeOutcome | null>(null);
  const [definitions, setDefinitions] = useState<NodeDefinitionDto[] | null>(null);
  const keys = useRef(new Map<string, string>());
  const handles = useRef(new Map<string, RichTextHandle>());
  const shown = useRef(false);
  const root = useRef<HTMLDivElement>(null);

  const reload = async () => setOutcome(await loadTreeNamingMentions(context));

  // Asked for as the view is drawn, not a frame later.
  useLayoutEffect(() => {
    flushWhenLeaving();
    setOutcome(null);
    keys.current = new Map();
    shown.current = false;
    void reload();
    void attempt("Couldn't read the kinds of block", nodeDefinitions).then((list) => list && setDefinitions(list));
    return () => void flushSaves(context);
  }, [context.contextType, context.contextId]);

  useEffect(() => {
    if (!outcome || !props.anchor || shown.current) return;
    const target = document.getElementById(`node-${props.anchor}`);
    if (!target) return;
    shown.current = true;
    target.scrollIntoView({ block: "center" });
    target.classList.add("content-node-found");
    window.setTimeout(() => target.classList.remove("content-node-found"), 2000);
  }, [outcome, props.anchor]);

  if (outcome === null || definitions === null) {
    return <div class="content-tree content-loading" aria-busy="true" />;
  }
  if (!outcome.ok) {
    return (
      <div class="content-tree">
        <p class="warning-note content-readonly" role="note">
          This content can't be shown for editing: {outcome.text}
        </p>
      </div>
    );
  }
  const tree: Tree = {
    context,
    definitions,
    readOnly: !!props.readOnly,
    label: props.label ?? "Content",
    placeholder: props.placeholder ?? defaultPlaceholder,
    handles: handles.current,
    keyOf: (node) => (node.id ? (keys.current.get(node.id) ?? node.id) : `new:${node.type}`),
    reload,
    async start(content) {
      // The block of text shows above the other roots, and is made there.
      const group = await startContent(context, content, outcome.nodes);
      if (group) {
        keys.current.set(group.id, `new:${group.type}`);
        if (group.parentId) keys.current.set(group.parentId, `new:${group.type.replace(/-content-group$/, "-block")}`);
        await reload();
      }
      return group;
    },
  };
  const roots = unstarted(context, outcome.nodes);
  const rootTypes = insertableTypes(definitions, context.contextType, null);
  // A chosen file goes into the record's text, as "Image or file…" typed after "/" puts it.
  const fileEntries: MenuEntry[] = hasBlock(context.contextType)
    ? [
        {
          label: "Image or file…",
          run: () =>
            void attempt("Couldn't attach the file", async () =>
              (await loadEditor()).attachChosenFileIn(root.current, context.projectId),
            ),
        },
      ]
    : [];
  return (
    <div class="content-tree" ref={root}>
      <NodeList tree={tree} nodes={roots} parent={null} />
      {!tree.readOnly && rootTypes.length > 0 && (
        <div class="content-add">
          <MenuButton
            label="Add a block"
            text="+ Add a block"
            class="content-add-menu"
            groups={[
              {
                entries: rootTypes.map((definition) => ({
                  label: labelOf(definition),
                  run: async () => {
                    const created = await addNode(context, definition.type, "");
                    if (created && isBlock(created.type)) {
                      await addNode(context, created.type.replace(/-block$/, "-content-group"), created.id);
                    }
                    await reload();
                  },
                })),
              },
              { entries: fileEntries },
            ]}
          />
        </div>
      )}
    </div>
  );
}
