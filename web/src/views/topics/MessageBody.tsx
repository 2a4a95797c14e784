// A message's body, shown without an editor so that a long thread opens at once: an editor-form
// document drawn by each rich-text kind's own read-only view (editor/kinds), with the editor's look,
// or plain text as it was written. Stored text is only ever shown as text.
import type { JSX } from "preact";
import { kindByWord } from "../../editor/kinds";
import { childrenOf, plainText } from "../../editor/kinds/view_parts";
import { messageBody } from "../../state/threads";

type Element = Record<string, unknown>;

// Past this depth the rest of a document shows as its plain text, so no body can exhaust the stack.
const deepest = 64;

function objectOr(value: unknown): Element {
  return value && typeof value === "object" && !Array.isArray(value) ? (value as Element) : {};
}

function Nodes(props: { list: unknown[]; projectId: string; depth: number }) {
  return (
    <>
      {props.list.map((item, index) => (
        <Node key={index} value={item} projectId={props.projectId} depth={props.depth} />
      ))}
    </>
  );
}

function Node(props: { value: unknown; projectId: string; depth: number }): JSX.Element | null {
  const element = objectOr(props.value);
  const children = childrenOf(element);
  const depth = props.depth + 1;
  if (depth > deepest) return <span>{plainText(element)}</span>;
  const inner = <Nodes list={children} projectId={props.projectId} depth={depth} />;
  const kind = kindByWord(element.type);
  if (kind)
    return (
      <kind.View element={element} attrs={objectOr(element.attrs)} projectId={props.projectId}>
        {inner}
      </kind.View>
    );
  // An element the page does not know shows what text it holds.
  return children.length > 0 ? inner : typeof element.text === "string" ? <>{element.text}</> : null;
}

export function MessageBody(props: { body: string; projectId: string }) {
  const body = messageBody(props.body);
  if (body.kind === "text") return <div class="message-text plain">{body.text}</div>;
  return (
    <div class="message-text rich-text">
      <Nodes list={body.document.content} projectId={props.projectId} depth={0} />
    </div>
  );
}
