// Files embedded in rich text: uploading them into a project, showing them (images by data URL,
// kept while the page runs), and keeping their references where the backend does not. The backend
// reconciles the content of wiki pages, meeting notes, tasks and projects, and thread messages;
// for standup content and topic descriptions the page adds a reference for each attachment a save
// brings in. Releasing is the backend's alone, in every context: a save that takes an attachment
// out of one block releases the record's reference only when no other block (nor a topic's
// description) still embeds it.
import { base64Bytes } from "./base64";
import {
  getAttachmentDataUrl,
  getAttachmentPath,
  addAttachmentReference,
  revealFolder,
  uploadAttachment,
  type AttachmentDto,
} from "../backend/commands";
import { askedOnce, registerCache } from "./caches";
import { attachmentEmbedTypes } from "./content_nodes";
import { attempt, reportError } from "./notices";
import { onProjectRemoved } from "./projects";
import { topicDetails, topics } from "./topics";
import { write } from "./writes";
import { writeKey } from "./write_keys";

const dataUrls = new Map<string, Promise<string>>();
registerCache(() => dataUrls.clear());
onProjectRemoved((projectId) => {
  for (const key of [...dataUrls.keys()]) if (key.startsWith(`${projectId}/`)) dataUrls.delete(key);
});

// The largest file stored as one attachment (100 MiB), the backend's own bound, and its refusal.
export const maxAttachmentBytes = 100 * 1024 * 1024;
export const tooLargeText = "attachment is too large (max 100 MB)";

// Stores a file the person pasted, dropped or chose in the project; undefined when refused (the
// refusal is reported). A file over the bound is refused before any of it is read; the content
// travels to the backend as bytes.
export async function uploadFile(projectId: string, file: Blob, filename: string): Promise<AttachmentDto | undefined> {
  const action = `Couldn't attach ${filename}`;
  if (file.size > maxAttachmentBytes) {
    reportError(action, tooLargeText);
    return undefined;
  }
  const data = new Uint8Array(await file.arrayBuffer());
  const outcome = await write(writeKey({ kind: "attachments", projectId }), action, () =>
    uploadAttachment({ projectId, filename, mimeType: file.type, data }),
  );
  return outcome.ok ? outcome.value : undefined;
}

// ---- Embeds carried into another project ----

// Attachments are stored per project, and an embed names only the attachment: one copied out of a
// project's text and pasted into another project's is stored anew there. An editor's copy or cut
// notes the project of each attachment it carries, so the paste knows where the file is.
const copiedFrom = new Map<string, string>();

export function noteCopiedAttachments(projectId: string, ids: readonly string[]): void {
  for (const id of ids) copiedFrom.set(id, projectId);
}

// Whether a paste into `projectId` of these attachments needs no copy: each was copied there.
export function copiedWithin(projectId: string, ids: readonly string[]): boolean {
  return ids.every((id) => copiedFrom.get(id) === projectId);
}

async function stores(projectId: string, id: string): Promise<boolean> {
  try {
    await getAttachmentPath({ id, projectId });
    return true;
  } catch {
    return false;
  }
}

// The project that stores the attachment: the one it was copied from, else the first of
// `projectIds` that does; undefined when none does.
async function homeOf(id: string, projectIds: readonly string[]): Promise<string | undefined> {
  const noted = copiedFrom.get(id);
  if (noted !== undefined && (await stores(noted, id))) return noted;
  for (const projectId of projectIds) if (projectId !== noted && (await stores(projectId, id))) return projectId;
  return undefined;
}

// The bytes of a data URL as the backend writes them ("data:<type>;base64,<content>").
function bytesOf(dataUrl: string): Uint8Array<ArrayBuffer> {
  return base64Bytes(dataUrl.slice(dataUrl.indexOf(",") + 1));
}

export interface CarriedEmbed {
  attachmentId: string;
  filename: string;
  mimeType: string;
}

// Stores in `projectId` a copy of each embedded attachment that another project holds, and gives
// the copy by the id it had. An attachment the project holds already needs none; one that no
// project holds stays as it is (its embed shows it missing). A copy that fails is reported and
// leaves that embed as it was. `projectIds` are where to look when the copy's source is unknown.
export async function bringAttachments(
  projectId: string,
  embeds: readonly CarriedEmbed[],
  projectIds: readonly string[],
): Promise<Map<string, AttachmentDto>> {
  const copies = new Map<string, AttachmentDto>();
  for (const embed of embeds) {
    const id = embed.attachmentId;
    if (copies.has(id) || copiedFrom.get(id) === projectId || (await stores(projectId, id))) continue;
    const home = await homeOf(
      id,
      projectIds.filter((other) => other !== projectId),
    );
    if (home === undefined) continue;
    const name = embed.filename || "attachment";
    let dataUrl: string;
    try {
      dataUrl = await getAttachmentDataUrl({ id, projectId: home });
    } catch (error) {
      reportError(`Couldn't attach ${name}`, error);
      continue;
    }
    const copy = await uploadFile(projectId, new Blob([bytesOf(dataUrl)], { type: embed.mimeType }), name);
    if (copy) {
      copies.set(id, copy);
      copiedFrom.set(copy.id, projectId);
    }
  }
  return copies;
}

// The attachment's content as a data URL, asked once per attachment while the page runs.
export function attachmentDataUrl(projectId: string, id: string): Promise<string> {
  return askedOnce(dataUrls, `${projectId}/${id}`, () => getAttachmentDataUrl({ id, projectId }));
}

// Shows the folder that holds the attachment's file in the file manager.
export async function revealAttachment(projectId: string, id: string): Promise<void> {
  await attempt("Couldn't show the attachment's folder", async () => {
    const path = await getAttachmentPath({ id, projectId });
    await revealFolder({ path: path.slice(0, path.lastIndexOf("/")) || "/" });
  });
}

// The ids of the attachments a document embeds, in document order, each once. The node form
// keeps children under "children" and names the embed "urn:hd:node:rtt:attachment-embed"; the
// editor form uses "content" and "attachmentEmbed".
export function embeddedAttachmentIds(document: unknown, form: "node" | "editor"): string[] {
  const childrenKey = form === "node" ? "children" : "content";
  const embedType = attachmentEmbedTypes[form];
  const start = form === "node" ? document : (document as { content?: unknown } | null)?.content;
  const found = new Set<string>();
  const stack: unknown[] = Array.isArray(start) ? [...start].reverse() : [];
  while (stack.length > 0) {
    const value = stack.pop();
    if (!value || typeof value !== "object" || Array.isArray(value)) continue;
    const object = value as Record<string, unknown>;
    const children = object[childrenKey];
    if (Array.isArray(children)) for (let i = children.length - 1; i >= 0; i--) stack.push(children[i]);
    const attrs = object.attrs as Record<string, unknown> | undefined;
    if (object.type === embedType && attrs && typeof attrs.attachmentId === "string" && attrs.attachmentId !== "") {
      found.add(attrs.attachmentId);
    }
  }
  return [...found];
}

export interface ReferenceChange {
  contextType: string;
  contextId: string;
  // The record's project, whose attachments folder holds the references; found from the topics
  // the page holds when not given.
  projectId?: string;
  before: unknown; // the document as last saved
  after: unknown; // the document just saved
  form: "node" | "editor";
}

// The project of the record whose references change.
function projectOf(change: ReferenceChange): string | undefined {
  if (change.projectId) return change.projectId;
  if (change.contextType !== "topic") return undefined;
  const detail = topicDetails.value.get(change.contextId);
  if (detail) return detail.projectId;
  for (const [projectId, list] of topics.all.value) {
    if (list.some((topic) => topic.id === change.contextId)) return projectId;
  }
  return undefined;
}

// Records the references of one record after a save of its document: one for each attachment
// newly embedded. One no longer embedded is left to the backend, which released it with the save
// if nothing else of the record shows it. Each runs in the write queue under the project's
// attachments key, so it is ordered with uploads and with the other references of the project,
// and a close waits for it. Failures are reported and change nothing else.
export async function syncAttachmentReferences(change: ReferenceChange): Promise<void> {
  const before = new Set(embeddedAttachmentIds(change.before, change.form));
  const after = new Set(embeddedAttachmentIds(change.after, change.form));
  const { contextType, contextId } = change;
  const added = [...after].filter((id) => !before.has(id));
  if (added.length === 0) return;
  const projectId = projectOf(change);
  if (projectId === undefined) {
    reportError("Couldn't record where an attachment is used", `no project holds ${contextType} ${contextId}`);
    return;
  }
  const key = writeKey({ kind: "attachments", projectId });
  for (const attachmentId of added) {
    await write(key, "Couldn't record where an attachment is used", () =>
      addAttachmentReference({ attachmentId, contextType, contextId }),
    );
  }
}
