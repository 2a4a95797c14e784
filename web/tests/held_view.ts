// Just enough of an editor view for the editor's commands: its state, and dispatch applying a
// transaction, with the plugin that keeps the places held for files on their way.
import type { Node } from "prosemirror-model";
import { EditorState, Plugin, TextSelection, type Transaction } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import { heldPlacesState } from "../src/editor/core/commands";
import { schema } from "../src/editor/schema";

export const paragraph = (value: string) => schema.nodes.paragraph!.create(null, value ? [schema.text(value)] : []);

export function fakeView(start: Node, caret: number) {
  let state = EditorState.create({ doc: start, plugins: [new Plugin(heldPlacesState)] });
  state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, caret)));
  const view = {
    get state() {
      return state;
    },
    isDestroyed: false,
    dispatch(tr: Transaction) {
      state = state.apply(tr);
    },
  };
  return view as unknown as EditorView & { state: EditorState };
}

// The text of the first paragraph, each embedded file shown as "[id]".
export function shown(view: EditorView): string {
  let out = "";
  view.state.doc.firstChild!.forEach((node) => {
    out += node.isText ? node.text : `[${String(node.attrs.attachmentId)}]`;
  });
  return out;
}
