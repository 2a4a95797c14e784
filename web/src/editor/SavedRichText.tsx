// A rich-text document a record keeps outside its content tree, such as a topic's rich
// description: edited in the editor and saved as a content group is (one save in flight, the
// latest value when it settles, everything sent when the view is left, Retry after a failure).
// Where the backend does not keep the record's attachment references, give `references` and the
// page keeps them.
import { useEffect, useRef, useState } from "preact/hooks";
import { syncAttachmentReferences } from "../state/attachments";
import {
  documentSaveState,
  flushDocumentSaves,
  flushWhenLeaving,
  retryDocumentSave,
  scheduleDocumentSave,
  unstoredValue,
} from "../state/content_saves";
import type { WriteKey } from "../state/write_keys";
import { RichTextEditor, type RichTextEditorProps } from "./RichTextEditor";

export interface SavedRichTextProps extends Omit<RichTextEditorProps, "onChange"> {
  saveKey: string; // the document, from documentKey
  writeKey: WriteKey; // the write-queue key of the file that holds it
  action: string; // "Couldn't save the description"
  save: (value: unknown) => Promise<unknown>;
  references?: { contextType: string; contextId: string };
}

export function SavedRichText(props: SavedRichTextProps) {
  const latest = useRef(props);
  latest.current = props;
  const saved = useRef<unknown>(props.value);
  useEffect(() => {
    flushWhenLeaving();
    return () => void flushDocumentSaves(latest.current.writeKey);
  }, []);
  const onChange = (read: () => unknown) => {
    const current = latest.current;
    scheduleDocumentSave(
      {
        key: current.saveKey,
        writeKey: current.writeKey,
        action: current.action,
        send: (value) => latest.current.save(value),
        onSaved: async (value) => {
          const references = latest.current.references;
          if (references) {
            await syncAttachmentReferences({
              ...references,
              before: saved.current,
              after: value,
              form: latest.current.form,
            });
          }
          saved.current = value;
        },
      },
      read,
    );
  };
  const { saveKey, writeKey: _, action, save, references, ...editor } = props;
  const failed = documentSaveState(saveKey).value === "failed";
  // The editor opens with what a failed save kept, not the stored document it would replace.
  const [unstored] = useState(() => unstoredValue(saveKey));
  return (
    <div class="saved-rich-text">
      <RichTextEditor {...editor} value={unstored === undefined ? editor.value : unstored} onChange={onChange} />
      {failed && (
        <div class="save-problem" role="alert">
          <span>Not saved yet: what you wrote is kept here.</span>
          <button type="button" class="button" onClick={() => retryDocumentSave(saveKey)}>
            Retry
          </button>
        </div>
      )}
    </div>
  );
}
