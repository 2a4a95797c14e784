// Pasting and dropping: files are stored in the project and embedded where they land (images shown
// inline, other files as chips); a pasted web address becomes a preview card when it is a Jira
// issue or Confluence page, a link chip otherwise, or a link on the selected text.
import { Plugin } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import { uploadFile } from "../../state/attachments";
import { pastedAddress, previewKind } from "../../state/links";
import type { MentionContext } from "../registry";
import { schema } from "../schema";
import { insertAttachment } from "./commands";

function filesOf(transfer: DataTransfer | null): File[] {
  return transfer ? Array.from(transfer.files) : [];
}

async function attach(view: EditorView, projectId: string, files: File[], at?: number): Promise<void> {
  let position = at;
  for (const file of files) {
    const stored = await uploadFile(projectId, file, file.name || "pasted file");
    if (!stored || view.isDestroyed) continue;
    const inside = position !== undefined && position <= view.state.doc.content.size ? position : undefined;
    insertAttachment(view, stored, inside);
    if (inside !== undefined) position = inside + 1;
  }
}

export function pasteAndDrop(context: MentionContext): Plugin {
  return new Plugin({
    props: {
      handlePaste(view, event) {
        const files = filesOf(event.clipboardData);
        if (files.length > 0) {
          void attach(view, context.projectId, files);
          return true;
        }
        const { $from, empty } = view.state.selection;
        if ($from.parent.type.spec.code) return false;
        const address = pastedAddress(event.clipboardData?.getData("text/plain") ?? "");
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
      },
      handleDrop(view, event) {
        const files = filesOf((event as DragEvent).dataTransfer);
        if (files.length === 0) return false;
        event.preventDefault();
        const at = view.posAtCoords({ left: (event as DragEvent).clientX, top: (event as DragEvent).clientY })?.pos;
        void attach(view, context.projectId, files, at);
        return true;
      },
    },
  });
}
