// A rich-text editor on one stored document, for any view: a message composer (editor form), a
// topic's rich description (node form), a content group (node form, through ContentTree). The
// document is read once, when the editor mounts (give it a new `key` to start over on another
// document); changes are reported through `onChange`, which receives a reader of the document in
// the same form, so that a view converts only when it saves.
import type { MutableRef } from "preact/hooks";
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { rejectionText } from "../state/rich_text_files";
import { childrenKey, type Form } from "./kinds";
import { loadEditor, loadedEditor, type EditorCore } from "./load";
import "./editor.css";

export interface RichTextHandle {
  focus(): void;
  // The document as it is now, in the editor's form.
  read(): unknown;
  // Whether the document holds nothing a person wrote.
  isBlank(): boolean;
  // Empties the document (after a message is sent, say).
  clear(): void;
  // Puts a mention at the cursor (or the end); false when there is no text to put it in.
  insertMention(kind: string, attrs: Record<string, unknown>): boolean;
}

export interface RichTextEditorProps {
  value: unknown; // node form: the array of elements; editor form: {"type": "doc", "content": [...]}
  form: Form;
  projectId: string; // where uploads are stored and mentions are looked up
  label: string; // the editor's accessible name
  placeholder?: string;
  readOnly?: boolean;
  autofocus?: boolean;
  onChange?: (read: () => unknown) => void;
  onSubmit?: () => void; // Ctrl+Enter
  handle?: MutableRef<RichTextHandle | null>;
  class?: string;
}

type Controller = ReturnType<EditorCore["createRichText"]>;

// Past this many blocks the stand-in stops: it only keeps the editor's place while it loads.
const standInBlocks = 100;

// The text of each top-level block of a stored document, for the stand-in.
function blockTexts(value: unknown, form: Form): string[] {
  const blocks = form === "node" ? value : (value as { content?: unknown } | null)?.content;
  if (!Array.isArray(blocks)) return [];
  return blocks.slice(0, standInBlocks).map((block) => {
    const parts: string[] = [];
    const stack: unknown[] = [block];
    while (stack.length > 0) {
      const item = stack.pop();
      if (!item || typeof item !== "object") continue;
      const element = item as Record<string, unknown>;
      if (typeof element.text === "string") parts.push(element.text);
      const children = element[childrenKey[form]];
      if (Array.isArray(children))
        for (let index = children.length - 1; index >= 0; index--) stack.push(children[index]);
    }
    return parts.join("");
  });
}

// What the host shows until the editor is in, so that what follows it does not move when it
// arrives: the editor's own box with the document's text (or its empty line and hint).
function StandIn({ value, form, placeholder }: { value: unknown; form: Form; placeholder: string | undefined }) {
  const texts = blockTexts(value, form);
  return (
    <div class="rich-text-stand-in" aria-hidden="true">
      {texts.length === 0 ? (
        <p class="is-empty" data-placeholder={placeholder} />
      ) : (
        texts.map((text, index) => <p key={index}>{text}</p>)
      )}
    </div>
  );
}

export function RichTextEditor(props: RichTextEditorProps) {
  const mount = useRef<HTMLDivElement>(null);
  const controller = useRef<Controller | null>(null);
  const latest = useRef(props);
  latest.current = props;
  const [problem, setProblem] = useState<string | null>(null);
  const [loaded, setLoaded] = useState(false);

  // Mounted as the host is drawn: once the editor's code is in, the editor shows in that same frame.
  useLayoutEffect(() => {
    let live = true;
    let stopWriting: (() => void) | null = null;
    const mountInto = (core: EditorCore) => {
      const target = mount.current;
      if (!live || !target) return;
      const initial = latest.current;
      const read = (doc: Parameters<EditorCore["toNodeForm"]>[0]) =>
        latest.current.form === "node" ? core.toNodeForm(doc) : core.toEditorForm(doc);
      const doc =
        initial.form === "node"
          ? core.fromNodeForm(initial.value)
          : (core.fromEditorForm(initial.value) ?? core.fromNodeForm([]));
      const created = core.createRichText(target, {
        doc,
        projectId: initial.projectId,
        label: initial.label,
        ...(initial.placeholder !== undefined ? { placeholder: initial.placeholder } : {}),
        editable: !initial.readOnly,
        onChange: (changed) => latest.current.onChange?.(() => read(changed)),
        onSubmit: () => {
          const submit = latest.current.onSubmit;
          submit?.();
          return !!submit;
        },
      });
      controller.current = created;
      // An editable document is written ahead for its first save.
      if (!initial.readOnly) stopWriting = core.writeAhead(doc, initial.form);
      if (initial.handle) {
        initial.handle.current = {
          focus: () => created.focus(),
          read: () => read(created.document()),
          isBlank: () => core.isBlank(created.document()),
          clear: () => created.setDocument(core.fromNodeForm([])),
          insertMention: (kind, attrs) => created.insertMention(kind, attrs),
        };
      }
      if (initial.autofocus) created.focus();
      setLoaded(true);
    };
    const ready = loadedEditor();
    if (ready) mountInto(ready);
    else void loadEditor().then(mountInto, (error: unknown) => live && setProblem(rejectionText(error)));
    return () => {
      live = false;
      stopWriting?.();
      controller.current?.destroy();
      controller.current = null;
      if (latest.current.handle) latest.current.handle.current = null;
    };
  }, []);

  useEffect(() => {
    controller.current?.setEditable(!props.readOnly);
  }, [props.readOnly]);

  if (problem !== null) return <p class="warning-note">The editor could not be loaded: {problem}</p>;
  // Busy until the editor is in: what stands below it may still move a little when it arrives.
  return (
    <div
      ref={mount}
      class={`rich-text-host${props.class ? ` ${props.class}` : ""}`}
      aria-busy={loaded ? undefined : true}
    >
      {!loaded && !loadedEditor() && <StandIn value={props.value} form={props.form} placeholder={props.placeholder} />}
    </div>
  );
}
