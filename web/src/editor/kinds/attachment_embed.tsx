// A file stored in the project and embedded in the text: an image shown inline, any other file as
// a chip that shows it in its folder. An embed whose file is no longer stored stays (it is the
// person's text) and says the file is missing.
import { useEffect, useState } from "preact/hooks";
import { attachmentDataUrl, revealAttachment } from "../../state/attachments";
import { attachmentEmbedTypes } from "../../state/content_nodes";
import { rejectionText } from "../../state/rich_text_files";
import { atomSpec, defineKind, text, type KindViewProps } from "./kind";
import { activation, isImage } from "./view_parts";

const attrs = { attachmentId: "", filename: "", mimeType: "" };

function View(props: KindViewProps) {
  const id = text(props.attrs.attachmentId);
  const filename = text(props.attrs.filename) || "attachment";
  const image = isImage(props.attrs.mimeType);
  const [source, setSource] = useState<{ url: string } | { problem: string } | null>(null);
  useEffect(() => {
    if (!image) return;
    let live = true;
    attachmentDataUrl(props.projectId, id).then(
      (url) => live && setSource({ url }),
      (error: unknown) => live && setSource({ problem: rejectionText(error) }),
    );
    return () => {
      live = false;
    };
  }, [id]);
  if (!image) {
    return (
      <span
        class="attachment-chip"
        title="Show the file in its folder"
        {...activation(() => void revealAttachment(props.projectId, id), `File ${filename}: show in its folder`)}
      >
        <span class="attachment-chip-icon" aria-hidden="true" />
        <span class="attachment-chip-name">{filename}</span>
      </span>
    );
  }
  if (source && "problem" in source) {
    return (
      <span class="attachment-image attachment-missing">
        <span class="attachment-chip-name">
          {filename} ({source.problem})
        </span>
      </span>
    );
  }
  return (
    <span class="attachment-image">
      {source ? <img src={source.url} alt={filename} /> : <span class="visually-hidden">{filename}</span>}
    </span>
  );
}

export const attachmentEmbed = defineKind({
  word: attachmentEmbedTypes.editor,
  attrs,
  spec: atomSpec(attachmentEmbedTypes.editor, attrs, true, (node) => String(node.attrs.filename || "attachment")),
  View,
  slash: [
    {
      order: 90,
      id: "file",
      label: "Image or file…",
      keywords: ["attachment", "upload", "picture", "photo"],
      action: { run: "pickAttachment" },
    },
  ],
});
