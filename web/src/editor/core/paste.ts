// Pasting and dropping: files are stored in the project and embedded where they land (images shown
// inline, other files as chips); a pasted web address becomes a preview card when it is a Jira
// issue or Confluence page, a link chip otherwise, or a link on the selected text. What other
// programs put on the clipboard or drop on the window (a picture, copied files) reaches the page
// through the shell: a paste key while the shell says the clipboard holds copied files is taken
// before the web view reads the list, a paste whose data the page is not given asks the shell for
// the clipboard's files, and a drop of files on an editable editor takes the files the shell
// announced for it.
// Content pasted from another project's record brings its attachments along as copies.
import { Fragment, type Node, Slice } from "prosemirror-model";
import { Plugin, Selection } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import type { AttachmentDto } from "../../backend/commands";
import {
  bringAttachments,
  type CarriedEmbed,
  copiedWithin,
  noteCopiedAttachments,
  uploadFile,
} from "../../state/attachments";
import { attachmentEmbedTypes } from "../../state/content_nodes";
import {
  clipboardMayHoldFiles,
  listenForClipboard,
  onFileDrop,
  type OnStored,
  pasteClipboardFilesAtKey,
  storeClipboardFiles,
  storeDroppedFiles,
} from "../../state/desktop_files";
import { projects } from "../../state/projects";
import { pastedAddress, previewKind } from "../../state/links";
import { chooseAndUploadAttachment, embeddingStored } from "../../state/rich_text_files";
import type { MentionContext } from "../registry";
import { schema } from "../schema";
import { heldPlacesState, holdPlace, insertAttachment, insertAttachments, releasePlace } from "./commands";

function filesOf(transfer: DataTransfer | null): File[] {
  return transfer ? Array.from(transfer.files) : [];
}

type Stored = Awaited<ReturnType<typeof uploadFile>>;

// Stores each item and embeds it at the held `place`, one after another; the place is released.
async function embedEach<T>(
  view: EditorView,
  items: T[],
  store: (item: T) => Promise<Stored>,
  place: number,
): Promise<void> {
  try {
    for (const item of items) {
      const stored = await store(item);
      if (view.isDestroyed) return;
      if (stored) insertAttachment(view, stored, undefined, place);
    }
  } finally {
    if (!view.isDestroyed) releasePlace(view, place);
  }
}

function attach(view: EditorView, projectId: string, files: File[], place: number): Promise<void> {
  return embedEach(view, files, (file) => uploadFile(projectId, file, file.name || "pasted file"), place);
}

// Embeds each piece of attachments the shell stored at the held `place`, in the order the pieces
// come: a paste of thousands of files arrives in pieces of a few hundred, each embedded in one
// change as it comes, the page answering between pieces.
export function embedAt(view: EditorView, projectId: string, place: number): OnStored {
  return (stored) => {
    if (view.isDestroyed) return;
    embeddingStored(
      projectId,
      stored.map((attachment) => attachment.id),
      () => insertAttachments(view, stored, undefined, place),
    );
  };
}

// Whether the clipboard may hold what WebKit does not hand the page: nothing at all is offered (a
// picture), a URI list is offered but WebKit hands it over empty (a list as long as a copy of
// thousands of files, which X transfers in parts), or the text names local files (a file manager's
// copy: file:// addresses or paths). Answers the text to paste should the clipboard hold no files
// after all, or undefined when it holds none for the shell. Each type read here is read from the
// clipboard while the page waits, so each is read once at most, and the text of a list handed over
// empty (the same thousands of paths again) not at all.
function desktopPasteOf(transfer: DataTransfer | null): { text: string } | undefined {
  if (!transfer) return undefined;
  if (transfer.types.length === 0) return { text: transfer.getData("text/plain") };
  const names = (data: string) => data.split(/\r?\n/).filter((line) => line.trim() !== "" && !line.startsWith("#"));
  const uriList = transfer.types.includes("text/uri-list") ? transfer.getData("text/uri-list") : undefined;
  if (uriList !== undefined && uriList.trim() === "") return { text: "" };
  const text = transfer.getData("text/plain");
  if (uriList !== undefined && names(uriList).some((line) => /^file:/i.test(line))) return { text };
  const lines = names(text);
  return lines.length > 0 && lines.every((line) => /^(file:\/\/|\/)/i.test(line.trim())) ? { text } : undefined;
}

// Pastes text as a link, a link chip or preview card when it is a web address; false when it is
// not one, for the editor's own paste.
function pasteAddress(view: EditorView, text: string): boolean {
  const { $from, empty } = view.state.selection;
  if ($from.parent.type.spec.code) return false;
  const address = pastedAddress(text);
  if (!address) return false;
  if (!empty) {
    view.dispatch(
      view.state.tr.addMark(
        view.state.selection.from,
        view.state.selection.to,
        schema.marks.link!.create({ href: address }),
      ),
    );
    return true;
  }
  const kind = previewKind(address);
  const node = kind
    ? schema.nodes.linkPreview!.create({ url: address, previewType: kind })
    : schema.nodes.linkChip!.create({ url: address });
  view.dispatch(view.state.tr.replaceSelectionWith(node).insertText(" ").scrollIntoView());
  return true;
}

// Embeds the clipboard's files where the caret was at the paste; when it holds none after all,
// pastes its text.
async function pasteFromDesktop(view: EditorView, projectId: string, text: string): Promise<void> {
  const place = holdPlace(view);
  const held = await storeClipboardFiles(projectId, embedAt(view, projectId, place));
  if (view.isDestroyed) return;
  releasePlace(view, place);
  if (!held && text !== "" && !pasteAddress(view, text)) view.pasteText(text);
}

// Whether `event` is the key of a paste: Ctrl+V or Shift+Insert.
function isPasteKey(event: KeyboardEvent): boolean {
  if (event.altKey || event.metaKey || event.isComposing) return false;
  if (event.key === "Insert") return event.shiftKey && !event.ctrlKey;
  return event.ctrlKey && !event.shiftKey && event.key.toLowerCase() === "v";
}

// A paste of copied files taken at its key, before the web view reads the clipboard for the paste
// event: the shell reads the list once and stores the files, embedded where the caret was at the
// key; a clipboard that holds no files after all is pasted by the web view as the key would have.
async function pasteAtKey(view: EditorView, projectId: string): Promise<void> {
  const place = holdPlace(view);
  try {
    await pasteClipboardFilesAtKey(projectId, embedAt(view, projectId, place));
  } finally {
    if (!view.isDestroyed) releasePlace(view, place);
  }
}

// ---- Drops from other programs, and the window's own Paste ----

interface EditorEntry {
  view: EditorView;
  projectId: string;
}

const editors = new Set<EditorEntry>();
let listening = false;

// Pastes copied files at the caret of the editable editor that has the focus, as its paste key
// does; false where none has it or the clipboard holds no copied files, for the web view's own
// paste. The window's Paste menu item asks this.
export function pasteCopiedFilesInFocus(): boolean {
  if (!clipboardMayHoldFiles()) return false;
  const entry = [...editors].find((candidate) => candidate.view.editable && candidate.view.hasFocus());
  if (!entry) return false;
  void pasteAtKey(entry.view, entry.projectId);
  return true;
}

// The pane that takes files dropped on it for the content tree `tree`: the record's own pane
// (its article) around it, else the tree itself.
function paneOf(tree: Element): Element {
  return tree.closest("article") ?? tree;
}

// Where a file dropped at the point (x, y) goes: the editable rich text under it at that point,
// else the end of the last editable rich text of the note whose pane is under it; none elsewhere
// (the board, a list), where a drop is not taken.
function dropPlaceAt(x: number, y: number): { entry: EditorEntry; at: number } | undefined {
  const target = document.elementFromPoint(x, y);
  if (!target) return undefined;
  const editable = [...editors].filter((entry) => entry.view.editable && entry.view.dom.isConnected);
  for (const entry of editable) {
    if (entry.view.dom.contains(target)) {
      const at = entry.view.posAtCoords({ left: x, top: y })?.pos;
      return { entry, at: at ?? entry.view.state.selection.from };
    }
  }
  const inPane = editable.filter((entry) => {
    const tree = entry.view.dom.closest(".content-tree");
    return tree !== null && paneOf(tree).contains(target);
  });
  if (inPane.length === 0) return undefined;
  // The last in the page's order: the end of the note's content.
  const last = inPane.reduce((a, b) =>
    a.view.dom.compareDocumentPosition(b.view.dom) & globalThis.Node.DOCUMENT_POSITION_FOLLOWING ? b : a,
  );
  return { entry: last, at: Selection.atEnd(last.view.state.doc).from };
}

// Whether a file dropped at (x, y) would be taken; the window asks it as files are dragged over it.
export function takesFileDropAt(x: number, y: number): boolean {
  return dropPlaceAt(x, y) !== undefined;
}

function listenForDrops(): void {
  if (listening) return;
  listening = true;
  // The window asks these: as files from another program are dragged over it, whether a drop there
  // would be taken; and at its Paste menu item, whether the page pastes copied files.
  Object.assign(window, { tesselTakesFileDrop: takesFileDropAt, tesselPasteCopiedFiles: pasteCopiedFilesInFocus });
  onFileDrop(({ drop, x, y }) => {
    // A drop where no note takes it leaves its files where they are.
    const found = dropPlaceAt(x, y);
    if (!found) return;
    const { view, projectId } = found.entry;
    const place = holdPlace(view, found.at);
    void storeDroppedFiles(drop, projectId, embedAt(view, projectId, place)).finally(() => {
      if (!view.isDestroyed) releasePlace(view, place);
    });
  });
}

// Lets the person choose a file, stores it and embeds it in the first editable rich text inside
// `root`: at its caret while it has the focus, else at its end.
export async function attachChosenFileIn(root: Element | null, projectId: string): Promise<void> {
  const first = root?.querySelector(".ProseMirror");
  const entry = [...editors].find((candidate) => candidate.view.dom === first && candidate.view.editable);
  if (!entry) return;
  const { view } = entry;
  const place = holdPlace(view, view.hasFocus() ? view.state.selection.from : Selection.atEnd(view.state.doc).from);
  const attachment = await chooseAndUploadAttachment(projectId);
  if (view.isDestroyed) return;
  if (attachment) insertAttachment(view, attachment, undefined, place);
  releasePlace(view, place);
}

function embedsIn(content: Fragment): CarriedEmbed[] {
  const found: CarriedEmbed[] = [];
  content.descendants((node) => {
    if (node.type.name === attachmentEmbedTypes.editor && node.attrs.attachmentId) {
      found.push({
        attachmentId: String(node.attrs.attachmentId),
        filename: String(node.attrs.filename ?? ""),
        mimeType: String(node.attrs.mimeType ?? ""),
      });
    }
  });
  return found;
}

// The content with each embed of a copied attachment naming its copy.
function namingCopies(content: Fragment, copies: ReadonlyMap<string, AttachmentDto>): Fragment {
  const nodes: Node[] = [];
  content.forEach((node) => {
    const copy =
      node.type.name === attachmentEmbedTypes.editor ? copies.get(String(node.attrs.attachmentId)) : undefined;
    if (copy) nodes.push(node.type.create({ ...node.attrs, attachmentId: copy.id }, null, node.marks));
    else nodes.push(node.isLeaf ? node : node.copy(namingCopies(node.content, copies)));
  });
  return Fragment.from(nodes);
}

// Pastes content that embeds attachments of another project once each is stored in this one,
// where the selection is by then.
async function pasteBringing(view: EditorView, projectId: string, slice: Slice, embeds: CarriedEmbed[]) {
  const known = (projects.value ?? []).map((project) => project.id);
  const copies = await bringAttachments(projectId, embeds, known);
  if (view.isDestroyed) return;
  const brought = new Slice(namingCopies(slice.content, copies), slice.openStart, slice.openEnd);
  view.dispatch(
    view.state.tr.replaceSelection(brought).scrollIntoView().setMeta("paste", true).setMeta("uiEvent", "paste"),
  );
}

function noteCopy(view: EditorView, projectId: string): boolean {
  const ids = embedsIn(view.state.selection.content().content).map((embed) => embed.attachmentId);
  if (ids.length > 0) noteCopiedAttachments(projectId, ids);
  return false;
}

export function pasteAndDrop(context: MentionContext): Plugin {
  return new Plugin({
    ...heldPlacesState,
    view(editorView) {
      const entry = { view: editorView, projectId: context.projectId };
      editors.add(entry);
      listenForDrops();
      listenForClipboard();
      return { destroy: () => void editors.delete(entry) };
    },
    props: {
      handleDOMEvents: {
        copy: (view) => noteCopy(view, context.projectId),
        cut: (view) => noteCopy(view, context.projectId),
        // Before the editor reads the clipboard's text and HTML into content of its own, which for
        // a copy of thousands of files holds the page for as long again.
        paste: (view, event) => {
          const transfer = event.clipboardData;
          if (filesOf(transfer).length > 0) return false;
          const desktop = desktopPasteOf(transfer);
          if (!desktop) return false;
          event.preventDefault();
          void pasteFromDesktop(view, context.projectId, desktop.text);
          return true;
        },
      },
      handleKeyDown(view, event) {
        if (!isPasteKey(event) || !view.editable || !clipboardMayHoldFiles()) return false;
        void pasteAtKey(view, context.projectId);
        return true;
      },
      handlePaste(view, event, slice) {
        const transfer = event.clipboardData;
        const files = filesOf(transfer);
        if (files.length > 0) {
          void attach(view, context.projectId, files, holdPlace(view));
          return true;
        }
        const embeds = embedsIn(slice.content);
        const ids = embeds.map((embed) => embed.attachmentId);
        if (embeds.length > 0 && !copiedWithin(context.projectId, ids)) {
          void pasteBringing(view, context.projectId, slice, embeds);
          return true;
        }
        return pasteAddress(view, transfer?.getData("text/plain") ?? "");
      },
      handleDrop(view, event) {
        const files = filesOf((event as DragEvent).dataTransfer);
        if (files.length === 0) return false;
        event.preventDefault();
        const at = view.posAtCoords({ left: (event as DragEvent).clientX, top: (event as DragEvent).clientY })?.pos;
        void attach(view, context.projectId, files, holdPlace(view, at));
        return true;
      },
    },
  });
}
