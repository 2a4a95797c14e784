// How the elements that are more than text are shown: mentions with their record's current name
// (opened on click or Enter), images inline and other files as chips, link chips and preview cards,
// linked Markdown files rendered, checklist items with their box, and elements kept verbatim.
// Stored text is always set as text, never as HTML; the one HTML string, a Markdown file's, comes
// from a renderer with raw HTML switched off.
import type { Node } from "prosemirror-model";
import type { EditorView, NodeView } from "prosemirror-view";
import { kindByWord, mentionLabel, shownMentionName, type MentionData } from "../kinds";
import { isImage, shortAddress } from "../kinds/view_parts";
import { mentionKind, type MentionContext } from "../registry";
import { rawSummary } from "../schema";
import { attachmentDataUrl, revealAttachment } from "../../state/attachments";
import {
  forgetPreview,
  linkPreview,
  needsCredentials,
  openExternal,
  openMarkdown,
  readMarkdown,
} from "../../state/links";
import { renderMarkdown } from "../markdown_loader";
import { checkAttachmentStored, rejectionText } from "../../state/rich_text_files";

type GetPos = () => number | undefined;

export interface ViewContext extends MentionContext {
  editable: () => boolean;
}

function element<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className: string,
  text?: string,
): HTMLElementTagNameMap[K] {
  const created = document.createElement(tag);
  created.className = className;
  if (text !== undefined) created.textContent = text;
  return created;
}

function activate(target: HTMLElement, label: string, run: () => void): void {
  target.setAttribute("role", "link");
  target.setAttribute("aria-label", label);
  target.addEventListener("click", (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    run();
  });
}

function setAttributes(view: EditorView, getPos: GetPos, attrs: Record<string, unknown>): void {
  const position = getPos();
  if (position === undefined) return;
  const node = view.state.doc.nodeAt(position);
  if (!node) return;
  view.dispatch(view.state.tr.setNodeMarkup(position, undefined, { ...node.attrs, ...attrs }));
}

// ---- Mentions ----

class MentionView implements NodeView {
  dom: HTMLElement;
  private readonly nameElement: HTMLElement;
  private readonly mention: MentionData;
  private node: Node;

  constructor(
    node: Node,
    private readonly context: ViewContext,
  ) {
    this.node = node;
    this.mention = kindByWord(node.type.name)!.mention!;
    const stored = this.mention.name(node.attrs);
    this.dom = element("span", `mention mention-${node.type.name}`);
    this.dom.contentEditable = "false";
    this.dom.dataset.kind = node.type.name;
    const icon = element("span", "mention-icon");
    icon.setAttribute("aria-hidden", "true");
    this.nameElement = element("span", "mention-name");
    this.dom.append(icon, this.nameElement);
    const detail = this.mention.detail?.(node.attrs) ?? "";
    // The space keeps the name and the detail two words to whoever reads the chip's text.
    if (detail) this.dom.append(" ", element("span", "mention-detail", detail));
    this.show(shownMentionName(this.mention, stored));
    activate(this.dom, mentionLabel(this.mention, stored, node.attrs), () => this.open());
    void this.refresh();
    this.stopHearing = mentionKind(node.type.name)?.changes?.(() => void this.refresh());
  }

  private readonly stopHearing: (() => void) | undefined;

  destroy(): void {
    this.stopHearing?.();
  }

  private show(text: string): void {
    this.nameElement.textContent = text;
  }

  private open(): void {
    mentionKind(this.node.type.name)?.open?.(this.node.attrs, this.context);
  }

  private async refresh(): Promise<void> {
    const kind = mentionKind(this.node.type.name);
    if (!kind?.currentName) return;
    try {
      const name = await kind.currentName(this.node.attrs);
      this.dom.classList.toggle("mention-missing", name === null);
      if (name === null) {
        this.dom.title = `This ${this.mention.noun} no longer exists`;
      } else if (name !== undefined) {
        this.dom.removeAttribute("title");
        this.show(name);
        this.dom.setAttribute("aria-label", mentionLabel(this.mention, name, this.node.attrs));
      }
    } catch {
      // The stored name stays shown.
    }
  }

  update(node: Node): boolean {
    if (node.type !== this.node.type || JSON.stringify(node.attrs) !== JSON.stringify(this.node.attrs)) return false;
    this.node = node;
    return true;
  }

  stopEvent(event: Event): boolean {
    return event.type === "click";
  }

  ignoreMutation(): boolean {
    return true;
  }
}

// ---- Attachments ----

// Content keeps the embed of an attachment that is no longer stored (it is the person's text);
// such an embed shows its file name marked as missing, with the backend's reason as its title.
function showMissing(dom: HTMLElement, filename: string, error: unknown): void {
  const reason = rejectionText(error);
  const missing = /not found/.test(reason);
  dom.classList.add("attachment-missing");
  dom.replaceChildren(
    element("span", "attachment-chip-name", `${filename} (${missing ? "missing" : "can't be shown"})`),
  );
  dom.title = missing ? `This file is no longer stored: ${reason}` : reason;
  dom.setAttribute("role", "img");
  dom.setAttribute("aria-label", `${missing ? "Missing file" : "File that can't be shown"}: ${filename}`);
}

class AttachmentView implements NodeView {
  dom: HTMLElement;

  constructor(node: Node, context: ViewContext) {
    const id = String(node.attrs.attachmentId ?? "");
    const filename = String(node.attrs.filename || "attachment");
    if (isImage(node.attrs.mimeType)) {
      this.dom = element("span", "attachment-image");
      const image = element("img", "");
      image.alt = filename;
      image.draggable = false;
      this.dom.append(image);
      attachmentDataUrl(context.projectId, id).then(
        (url) => {
          image.src = url;
        },
        (error: unknown) => showMissing(this.dom, filename, error),
      );
    } else {
      this.dom = element("span", "attachment-chip");
      this.dom.append(element("span", "attachment-chip-icon"), element("span", "attachment-chip-name", filename));
      this.dom.title = "Show the file in its folder";
      activate(this.dom, `File ${filename}: show in its folder`, () => void revealAttachment(context.projectId, id));
      checkAttachmentStored(context.projectId, id).catch((error: unknown) => showMissing(this.dom, filename, error));
    }
    this.dom.contentEditable = "false";
  }

  stopEvent(event: Event): boolean {
    return event.type === "click";
  }

  ignoreMutation(): boolean {
    return true;
  }
}

// ---- Links ----

class LinkChipView implements NodeView {
  dom: HTMLElement;

  constructor(node: Node) {
    const url = String(node.attrs.url ?? "");
    this.dom = element("span", "link-chip");
    this.dom.contentEditable = "false";
    this.dom.title = url;
    this.dom.append(element("span", "link-chip-icon"), element("span", "link-chip-text", shortAddress(url)));
    activate(this.dom, `Link ${url}`, () => void openExternal(url));
  }

  stopEvent(event: Event): boolean {
    return event.type === "click";
  }

  ignoreMutation(): boolean {
    return true;
  }
}

class LinkPreviewView implements NodeView {
  dom: HTMLElement;
  private node: Node;

  constructor(
    node: Node,
    private readonly view: EditorView,
    private readonly getPos: GetPos,
    private readonly context: ViewContext,
  ) {
    this.node = node;
    this.dom = element("span", "link-card");
    this.dom.contentEditable = "false";
    this.render();
    if (!node.attrs.title) void this.fetch();
  }

  private render(error?: string): void {
    const attrs = this.node.attrs;
    const url = String(attrs.url ?? "");
    const kind = attrs.previewType === "confluence" || /\/wiki\//.test(url) ? "confluence" : "jira";
    this.dom.replaceChildren();
    this.dom.dataset.kind = kind;
    const badge = element("span", "link-card-badge", kind === "confluence" ? "Confluence" : "Jira");
    const body = element("span", "link-card-body");
    const title = element("span", "link-card-title", String(attrs.title || shortAddress(url)));
    activate(title, `Open ${attrs.title || url}`, () => void openExternal(url));
    body.append(title);
    if (error !== undefined) {
      const problem = element("span", "link-card-problem", error);
      body.append(problem);
      const actions = element("span", "link-card-actions");
      if (needsCredentials(error)) {
        const settings = element("a", "link-card-action", "Open the integration settings");
        settings.href = "#/settings/integrations";
        actions.append(settings);
      }
      const retry = element("button", "link-card-action", "Try again");
      retry.type = "button";
      retry.addEventListener("click", (event) => {
        event.preventDefault();
        forgetPreview(url);
        void this.fetch();
      });
      actions.append(retry);
      body.append(actions);
    } else {
      if (attrs.subtitle || attrs.status) {
        const line = element("span", "link-card-subtitle", String(attrs.subtitle ?? ""));
        if (attrs.status) line.append(element("span", "link-card-status", String(attrs.status)));
        body.append(line);
      }
    }
    this.dom.append(badge, body);
  }

  private async fetch(): Promise<void> {
    const url = String(this.node.attrs.url ?? "");
    try {
      const preview = await linkPreview(url);
      const attrs = {
        previewType: preview.type,
        title: preview.title,
        subtitle: preview.subtitle,
        status: preview.status ?? "",
      };
      if (this.context.editable()) setAttributes(this.view, this.getPos, attrs);
      else {
        this.node = this.node.type.create({ ...this.node.attrs, ...attrs });
        this.render();
      }
    } catch (error) {
      this.render(rejectionText(error));
    }
  }

  update(node: Node): boolean {
    if (node.type !== this.node.type) return false;
    this.node = node;
    this.render();
    return true;
  }

  stopEvent(event: Event): boolean {
    return event.type === "click" || event.type === "mousedown";
  }

  ignoreMutation(): boolean {
    return true;
  }
}

// ---- Markdown files ----

class MarkdownFileView implements NodeView {
  dom: HTMLElement;
  private readonly body: HTMLElement;

  constructor(private node: Node) {
    const path = String(node.attrs.path ?? "");
    this.dom = element("div", "markdown-file");
    this.dom.contentEditable = "false";
    const header = element("div", "markdown-file-header");
    header.append(element("span", "markdown-file-name", path.slice(path.lastIndexOf("/") + 1) || path));
    const open = element("button", "button-quiet markdown-file-open", "Open");
    open.type = "button";
    open.setAttribute("aria-label", `Open ${path}`);
    open.addEventListener("click", (event) => {
      event.preventDefault();
      void openMarkdown(path);
    });
    header.append(open);
    this.body = element("div", "markdown-file-body", "Reading the file…");
    this.body.addEventListener("click", (event) => {
      const link = (event.target as HTMLElement).closest("a");
      if (!link) return;
      event.preventDefault();
      void openExternal(link.getAttribute("href") ?? "");
    });
    this.dom.append(header, this.body);
    void this.load(path);
  }

  private async load(path: string): Promise<void> {
    try {
      const html = await renderMarkdown(await readMarkdown(path));
      this.body.innerHTML = html;
    } catch (error) {
      this.body.className = "markdown-file-body markdown-file-problem";
      this.body.textContent = rejectionText(error);
    }
  }

  update(node: Node): boolean {
    if (node.type !== this.node.type || node.attrs.path !== this.node.attrs.path) return false;
    this.node = node;
    return true;
  }

  stopEvent(event: Event): boolean {
    return event.type === "click" || event.type === "mousedown";
  }

  ignoreMutation(): boolean {
    return true;
  }
}

// ---- Checklist items ----

class TodoItemView implements NodeView {
  dom: HTMLElement;
  contentDOM: HTMLElement;
  private readonly box: HTMLInputElement;

  constructor(
    private node: Node,
    view: EditorView,
    getPos: GetPos,
    context: ViewContext,
  ) {
    this.dom = element("li", "todo-item");
    this.box = element("input", "todo-box");
    this.box.type = "checkbox";
    this.box.contentEditable = "false";
    this.box.setAttribute("aria-label", "Done");
    this.box.addEventListener("mousedown", (event) => event.preventDefault());
    this.box.addEventListener("click", (event) => {
      if (!context.editable()) {
        event.preventDefault();
        return;
      }
      setAttributes(view, getPos, { checked: this.box.checked });
    });
    const holder = element("span", "todo-box-holder");
    holder.contentEditable = "false";
    holder.append(this.box);
    this.contentDOM = element("div", "todo-text");
    this.dom.append(holder, this.contentDOM);
    this.sync();
  }

  private sync(): void {
    const checked = this.node.attrs.checked === true;
    this.box.checked = checked;
    this.dom.dataset.checked = String(checked);
  }

  update(node: Node): boolean {
    if (node.type !== this.node.type) return false;
    this.node = node;
    this.sync();
    return true;
  }

  stopEvent(event: Event): boolean {
    return event.target === this.box;
  }

  ignoreMutation(mutation: MutationRecord | { type: "selection"; target: globalThis.Node }): boolean {
    return mutation.type !== "selection" && !this.contentDOM.contains(mutation.target);
  }
}

// ---- Kept verbatim ----

class RawView implements NodeView {
  dom: HTMLElement;

  constructor(node: Node) {
    const inline = node.type.name === "rawInline";
    this.dom = element(
      inline ? "span" : "div",
      inline ? "raw-element raw-inline" : "raw-element raw-block",
      rawSummary(node.attrs.json),
    );
    this.dom.contentEditable = "false";
    this.dom.title = "Kept as it was stored: this editor does not show this kind of element";
  }

  ignoreMutation(): boolean {
    return true;
  }
}

export function nodeViews(context: ViewContext) {
  const mention = (node: Node) => new MentionView(node, context);
  return {
    actorMention: mention,
    wikiMention: mention,
    meetingMention: mention,
    taskMention: mention,
    topicMention: mention,
    deadlineMention: mention,
    reminderMention: mention,
    attachmentEmbed: (node: Node) => new AttachmentView(node, context),
    linkChip: (node: Node) => new LinkChipView(node),
    linkPreview: (node: Node, view: EditorView, getPos: GetPos) => new LinkPreviewView(node, view, getPos, context),
    markdownFile: (node: Node) => new MarkdownFileView(node),
    todoItem: (node: Node, view: EditorView, getPos: GetPos) => new TodoItemView(node, view, getPos, context),
    rawBlock: (node: Node) => new RawView(node),
    rawInline: (node: Node) => new RawView(node),
  };
}
