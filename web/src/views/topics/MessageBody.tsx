// A message's body, shown without an editor so that a long thread opens at once: an editor-form
// document drawn with the editor's own look (mentions that show their record's current name and
// open it, images, file and link chips, preview cards), or plain text as it was written. Stored
// text is only ever shown as text.
import type { ComponentChildren, JSX } from "preact";
import { useEffect, useState } from "preact/hooks";
import { rejectionText } from "../../backend/invoke";
import { mentionKind } from "../../editor/registry";
import { attachmentDataUrl, revealAttachment } from "../../state/attachments";
import { dayOf } from "../../state/time_and_order";
import { formatDay } from "../../state/formats";
import { openExternal, openMarkdown } from "../../state/links";
import { messageBody } from "../../state/threads";

type Element = Record<string, unknown>;

// Past this depth the rest of a document shows as its plain text, so no body can exhaust the stack.
const deepest = 64;

const mentionShown: Record<string, { noun: string; name: (attrs: Element) => string }> = {
  actorMention: { noun: "person", name: (a) => `${text(a.name)} ${text(a.lastName)}`.trim() },
  wikiMention: { noun: "wiki page", name: (a) => text(a.title) },
  meetingMention: { noun: "meeting note", name: (a) => text(a.title) },
  taskMention: { noun: "task", name: (a) => text(a.title) },
  topicMention: { noun: "topic", name: (a) => text(a.name) },
  deadlineMention: { noun: "deadline", name: (a) => text(a.name) },
  reminderMention: { noun: "reminder", name: (a) => text(a.message) },
};

function text(value: unknown): string {
  return typeof value === "string" ? value : value === undefined || value === null ? "" : String(value);
}

function objectOr(value: unknown): Element {
  return value && typeof value === "object" && !Array.isArray(value) ? (value as Element) : {};
}

function childrenOf(element: Element): unknown[] {
  return Array.isArray(element.content) ? element.content : [];
}

// The text inside an element, for what is too deep to draw.
function plainText(value: unknown): string {
  const parts: string[] = [];
  const stack: unknown[] = [value];
  while (stack.length > 0 && parts.length < 10_000) {
    const item = stack.pop();
    if (Array.isArray(item)) stack.push(...[...item].reverse());
    else if (item && typeof item === "object") {
      const element = item as Element;
      if (typeof element.text === "string") parts.push(element.text);
      stack.push(childrenOf(element));
    }
  }
  return parts.join(" ");
}

// Clickable and reachable by keyboard, as a button is.
function activation(run: () => void, label: string): JSX.HTMLAttributes<HTMLSpanElement> {
  return {
    role: "button",
    tabIndex: 0,
    "aria-label": label,
    onClick: (event) => {
      event.preventDefault();
      run();
    },
    onKeyDown: (event) => {
      if (event.key === "Enter" || event.key === " ") {
        event.preventDefault();
        run();
      }
    },
  };
}

function Mention(props: { kind: string; attrs: Element; projectId: string }) {
  const shown = mentionShown[props.kind]!;
  const stored = shown.name(props.attrs);
  const [current, setCurrent] = useState<string | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    mentionKind(props.kind)
      ?.currentName?.(props.attrs)
      .then((name) => live && setCurrent(name))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  const name = current ?? (stored || `(${shown.noun})`);
  const day = props.kind === "deadlineMention" ? dayOf(text(props.attrs.date)) : null;
  return (
    <span
      class={`mention mention-${props.kind}${current === null ? " mention-missing" : ""}`}
      title={current === null ? `This ${shown.noun} no longer exists` : undefined}
      {...activation(() => mentionKind(props.kind)?.open?.(props.attrs, { projectId: props.projectId }), `${shown.noun}: ${name}`)}
    >
      <span class="mention-icon" aria-hidden="true" />
      <span class="mention-name">{name}</span>
      {day && <span class="mention-detail">{formatDay(day)}</span>}
    </span>
  );
}

function isImage(mimeType: unknown): boolean {
  return typeof mimeType === "string" && /^image\/(png|jpe?g|gif|webp|bmp|avif)$/i.test(mimeType);
}

function Attachment(props: { attrs: Element; projectId: string }) {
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
      <span class="attachment-chip" title="Show the file in its folder" {...activation(() => void revealAttachment(props.projectId, id), `File ${filename}: show in its folder`)}>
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
  return <span class="attachment-image">{source ? <img src={source.url} alt={filename} /> : <span class="visually-hidden">{filename}</span>}</span>;
}

function shortAddress(url: string): string {
  try {
    const parsed = new URL(url);
    const shown = `${parsed.host}${parsed.pathname === "/" ? "" : parsed.pathname}`;
    return shown.length > 60 ? `${shown.slice(0, 59)}…` : shown;
  } catch {
    return url;
  }
}

function withMarks(node: ComponentChildren, marks: unknown): ComponentChildren {
  if (!Array.isArray(marks)) return node;
  let shown = node;
  for (const mark of marks) {
    const { type, attrs } = objectOr(mark);
    if (type === "bold") shown = <strong>{shown}</strong>;
    else if (type === "italic") shown = <em>{shown}</em>;
    else if (type === "strike") shown = <s>{shown}</s>;
    else if (type === "code") shown = <code>{shown}</code>;
    else if (type === "link") {
      const href = text(objectOr(attrs).href);
      shown = (
        <span class="rt-link" title={href} {...activation(() => void openExternal(href), `Link ${href}`)}>
          {shown}
        </span>
      );
    }
  }
  return shown;
}

function Nodes(props: { list: unknown[]; projectId: string; depth: number }) {
  return <>{props.list.map((item, index) => <Node key={index} value={item} projectId={props.projectId} depth={props.depth} />)}</>;
}

function Node(props: { value: unknown; projectId: string; depth: number }): JSX.Element | null {
  const element = objectOr(props.value);
  const type = text(element.type);
  const attrs = objectOr(element.attrs);
  const children = childrenOf(element);
  const depth = props.depth + 1;
  if (depth > deepest) return <span>{plainText(element)}</span>;
  const inner = <Nodes list={children} projectId={props.projectId} depth={depth} />;
  switch (type) {
    case "text":
      return <>{withMarks(text(element.text), element.marks)}</>;
    case "paragraph":
      return <p>{inner}</p>;
    case "heading": {
      const level = Math.min(Math.max(Number(attrs.level) || 2, 1), 3);
      const Tag = (["h4", "h5", "h6"] as const)[level - 1]!;
      return <Tag>{inner}</Tag>;
    }
    case "bulletList":
      return <ul>{inner}</ul>;
    case "orderedList":
      return <ol start={Number(attrs.start) || 1}>{inner}</ol>;
    case "listItem":
      return <li>{inner}</li>;
    case "todoList":
      return <ul class="rt-todo-list">{inner}</ul>;
    case "todoItem": {
      const checked = attrs.checked === true;
      return (
        <li class="todo-item" data-checked={String(checked)}>
          <span class="todo-box-holder">
            <input type="checkbox" class="todo-box" checked={checked} disabled aria-label={checked ? "Done" : "Not done"} />
          </span>
          <div class="todo-text">{inner}</div>
        </li>
      );
    }
    case "blockquote":
      return <blockquote>{inner}</blockquote>;
    case "codeBlock":
      return (
        <pre>
          <code>{plainText(children)}</code>
        </pre>
      );
    case "horizontalRule":
      return <hr />;
    case "hardBreak":
      return <br />;
    case "attachmentEmbed":
      return <Attachment attrs={attrs} projectId={props.projectId} />;
    case "linkChip": {
      const url = text(attrs.url);
      return (
        <span class="link-chip" title={url} {...activation(() => void openExternal(url), `Link ${url}`)}>
          <span class="link-chip-icon" aria-hidden="true" />
          <span class="link-chip-text">{shortAddress(url)}</span>
        </span>
      );
    }
    case "linkPreview": {
      const url = text(attrs.url);
      const title = text(attrs.title) || shortAddress(url);
      return (
        <span class="link-card">
          <span class="link-card-body">
            <span class="link-card-title" {...activation(() => void openExternal(url), `Open ${title}`)}>
              {title}
            </span>
            {text(attrs.subtitle) && <span class="link-card-subtitle">{text(attrs.subtitle)}</span>}
          </span>
        </span>
      );
    }
    case "markdownFile": {
      const path = text(attrs.path);
      return (
        <span class="link-chip" title={path} {...activation(() => void openMarkdown(path), `Open ${path}`)}>
          <span class="link-chip-text">{path}</span>
        </span>
      );
    }
    default:
      if (type in mentionShown) return <Mention kind={type} attrs={attrs} projectId={props.projectId} />;
      // An element the page does not know shows what text it holds.
      return children.length > 0 ? inner : typeof element.text === "string" ? <>{element.text}</> : null;
  }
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
