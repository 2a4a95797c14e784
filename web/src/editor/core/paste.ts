// Pasting and dropping: files are stored in the project and embedded where they land (images shown
// inline, other files as chips); a pasted web address becomes a preview card when it is a Jira
// issue or Confluence page, a link chip otherwise, or a link on the selected text.
import { Fragment, Slice, type Node } from "prosemirror-model";
import { Plugin } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import type { AttachmentDto } from "../../backend/commands";
import {
  bringAttachments,
  copiedWithin,
  noteCopiedAttachments,
  uploadFile,
  type CarriedEmbed,
} from "../../state/attachments";
import { attachmentEmbedTypes } from "../../state/content_nodes";
import { projects } from "../../state/projects";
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
    props: {
      handleDOMEvents: {
        copy: (view) => noteCopy(view, context.projectId),
        cut: (view) => noteCopy(view, context.projectId),
      },
      handlePaste(view, event, slice) {
        const files = filesOf(event.clipboardData);
        if (files.length > 0) {
          void attach(view, context.projectId, files);
          return true;
        }
        const embeds = embedsIn(slice.content);
        const ids = embeds.map((embed) => embed.attachmentId);
        if (embeds.length > 0 && !copiedWithin(context.projectId, ids)) {
          void pasteBringing(view, context.projectId, slice, embeds);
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
