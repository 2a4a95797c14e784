// One rich-text editor on a page: the document, the keys and shortcuts, the menus, paste and drop,
// and the elements' views, mounted into a given element. The page's components (RichTextEditor,
// ContentTree) create it once the editor's chunks have loaded.
import type { Node } from "prosemirror-model";
import { dropCursor } from "prosemirror-dropcursor";
import { EditorState, NodeSelection, Plugin, TextSelection } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import { openExternal } from "../../state/links";
import { mentionKind, type MentionContext } from "../registry";
import { schema } from "../schema";
import { editingKeys, markdownShortcuts } from "./input";
import { keptSpaces } from "./kept_spaces";
import { promptForLink } from "./link_prompt";
import { nodeViews } from "./node_views";
import { pasteAndDrop } from "./paste";
import { insertMention, suggestions } from "./suggestions";
import { viewLibrary } from "./view_module";

export { setViewLibrary } from "./view_module";
export { attachChosenFileIn } from "./paste";
export * from "../convert";

export interface RichTextOptions extends MentionContext {
  doc: Node;
  label: string;
  placeholder?: string;
  editable: boolean;
  onChange?: (doc: Node) => void;
  onSubmit?: () => boolean;
}

export interface RichTextController {
  readonly view: EditorView;
  document(): Node;
  focus(): void;
  setEditable(editable: boolean): void;
  setDocument(doc: Node): void;
  insertMention(kind: string, attrs: Record<string, unknown>): boolean;
  destroy(): void;
}

function placeholder(text: string | undefined): Plugin {
  return new Plugin({
    props: {
      decorations(state) {
        const doc = state.doc;
        const only = doc.childCount === 1 ? doc.firstChild : null;
        if (!text || !only || only.type !== schema.nodes.paragraph || only.content.size > 0) return null;
        return viewLibrary.DecorationSet.create(doc, [
          viewLibrary.Decoration.node(0, only.nodeSize, { class: "is-empty", "data-placeholder": text }),
        ]);
      },
    },
  });
}

// Opens a link's address when it is clicked with Ctrl (or at all, in a document that cannot be
// edited): clicking text in an editor otherwise only places the cursor.
function linkClicks(editable: () => boolean): Plugin {
  return new Plugin({
    props: {
      handleClick(_view, _position, event) {
        const link = (event.target as HTMLElement | null)?.closest?.("a.rt-link");
        if (!link || !(event.ctrlKey || event.metaKey || !editable())) return false;
        event.preventDefault();
        void openExternal(link.getAttribute("data-href") ?? "");
        return true;
      },
    },
  });
}

// Enter on a selected mention opens its record, as a click does.
function openSelectedMention(context: MentionContext): Plugin {
  return new Plugin({
    props: {
      handleKeyDown(view, event) {
        const selection = view.state.selection;
        if (event.key !== "Enter" || !(selection instanceof NodeSelection)) return false;
        const kind = mentionKind(selection.node.type.name);
        if (!kind?.open) return false;
        kind.open(selection.node.attrs, context);
        return true;
      },
    },
  });
}

export function createRichText(mount: HTMLElement, options: RichTextOptions): RichTextController {
  let editable = options.editable;
  const context = { projectId: options.projectId, editable: () => editable };
  let view!: EditorView;
  const plugins = () => [
    suggestions(context),
    openSelectedMention(context),
    pasteAndDrop(context),
    markdownShortcuts(),
    ...editingKeys({
      ...(options.onSubmit ? { onSubmit: options.onSubmit } : {}),
      onLink: () => promptForLink(view),
    }),
    dropCursor({ color: "var(--accent)", width: 2 }),
    placeholder(options.placeholder),
    ...keptSpaces(),
    linkClicks(() => editable),
  ];
  const stateOf = (doc: Node) => EditorState.create({ doc, plugins: plugins() });
  view = new viewLibrary.EditorView(mount, {
    state: stateOf(options.doc),
    editable: () => editable,
    nodeViews: nodeViews(context),
    attributes: {
      role: "textbox",
      "aria-multiline": "true",
      "aria-label": options.label,
      class: "rich-text",
      spellcheck: "true",
    },
    dispatchTransaction(tr) {
      view.updateState(view.state.apply(tr));
      if (tr.docChanged) options.onChange?.(view.state.doc);
    },
  });
  return {
    view,
    document: () => view.state.doc,
    focus: () => view.focus(),
    setEditable(value) {
      editable = value;
      view.setProps({});
    },
    setDocument(doc) {
      view.updateState(stateOf(doc));
    },
    insertMention(kind, attrs) {
      const { $from } = view.state.selection;
      let at = view.state.selection.from;
      if (!$from.parent.inlineContent) {
        const end = view.state.doc.content.size;
        const last = TextSelection.near(view.state.doc.resolve(end), -1);
        if (!last.$from.parent.inlineContent) return false;
        at = last.from;
      }
      insertMention(view, { from: at, to: at }, kind, attrs);
      return true;
    },
    destroy: () => view.destroy(),
  };
}
