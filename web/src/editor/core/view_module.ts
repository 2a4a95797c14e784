// The view library, handed in when the editor loads. It is fetched as a chunk of its own beside
// the editing code (each stays within a lazy chunk's budget), so the editing code reaches the
// view's classes through here instead of importing them.
import type * as View from "prosemirror-view";

export let viewLibrary: typeof View;

export function setViewLibrary(library: typeof View): void {
  viewLibrary = library;
}
