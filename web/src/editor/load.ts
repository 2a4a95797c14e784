// Loads the editor the first time one is shown: the editing code and the view library come as
// chunks of their own, so the page starts without them.
import type * as Core from "./core/editor";

export type EditorCore = typeof Core;

let loading: Promise<EditorCore> | null = null;
let loaded: EditorCore | null = null;

export function loadEditor(): Promise<EditorCore> {
  loading ??= Promise.all([import("./core/editor"), import("prosemirror-view")]).then(
    ([core, view]) => {
      core.setViewLibrary(view);
      loaded = core;
      return core;
    },
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

// The editor once it has loaded, so that a view can mount one without waiting a turn.
export function loadedEditor(): EditorCore | null {
  return loaded;
}
