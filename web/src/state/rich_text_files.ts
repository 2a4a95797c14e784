// What rich text asks of the backend for the files it shows and embeds: whether an embedded
// attachment is still stored, choosing a file to upload into the project or a Markdown file to
// link, and the text of a refusal. The editor and message bodies reach the backend through here.
import { getAttachmentPath, pickAndUploadAttachment, pickMarkdownFile, type AttachmentDto } from "../backend/commands";
import { rejectionText } from "../backend/invoke";
import { attempt } from "./notices";
import { write } from "./writes";
import { writeKey } from "./write_keys";

export { rejectionText };

// The attachments the backend has just answered as stored, while they are being embedded: their
// embeds need not ask again, which for a paste of thousands of files would be a call for each.
const justStored = new Set<string>();

// Runs `embed` (which embeds the attachments of `projectId` just stored) knowing they are stored.
export function embeddingStored(projectId: string, ids: readonly string[], embed: () => void): void {
  const keys = ids.map((id) => `${projectId}/${id}`);
  for (const key of keys) justStored.add(key);
  try {
    embed();
  } finally {
    for (const key of keys) justStored.delete(key);
  }
}

// Settles when the attachment is stored, and rejects with the backend's reason when it is not.
export async function checkAttachmentStored(projectId: string, id: string): Promise<void> {
  if (justStored.has(`${projectId}/${id}`)) return;
  await getAttachmentPath({ id, projectId });
}

// Lets the person choose a file and stores it in the project; undefined when nothing was stored
// (a refusal is reported).
export async function chooseAndUploadAttachment(projectId: string): Promise<AttachmentDto | undefined> {
  const outcome = await write(writeKey({ kind: "attachments", projectId }), "Couldn't attach the file", () =>
    pickAndUploadAttachment({ projectId }),
  );
  return outcome.ok && outcome.value ? outcome.value : undefined;
}

// The path of a Markdown file the person chose, or undefined when none was (a failure is reported).
export async function chooseMarkdownFile(): Promise<string | undefined> {
  return (await attempt("Couldn't choose a Markdown file", () => pickMarkdownFile())) || undefined;
}
