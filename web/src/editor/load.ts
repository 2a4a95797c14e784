// Loads the editor the first time one is shown: the editing code and the view library come as
// chunks of their own, so the page starts without them.
import type * as Core from "./core/editor";

export type EditorCore = typeof Core;

let loading: Promise<EditorCore> | null = null;

export function loadEditor(): Promise<EditorCore> {
  loading ??= Promise.all([import("./core/editor"), import("prosemirror-view")]).then(
    ([core, view]) => {
      core.setViewLibrary(view);
      return core;
    },
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}
