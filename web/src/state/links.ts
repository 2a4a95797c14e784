// Links in rich text: Jira issue and Confluence page links become preview cards, asked of the
// backend once per link while the page runs; every other link opens outside the app. Web and mail
// links open at once through open_link; a link of any other scheme starts another app on the
// person's computer (a file share, a remote shell, an installer), so the page asks first, naming
// the scheme, and opens it through open_url's guarded opener only when the person agrees. Markdown
// files linked into content are read through the backend and rendered by a renderer loaded the
// first time one is shown.
import { signal } from "@preact/signals";
import {
  fetchLinkPreview,
  openLink,
  openMarkdownFile,
  openUrl,
  readMarkdownFile,
  type LinkPreviewDto,
} from "../backend/commands";
import { registerCache } from "./caches";
import { attempt } from "./notices";

// The two link forms the backend can preview (the same patterns it recognises).
const jiraIssue = /^https?:\/\/[A-Za-z0-9-]+\.atlassian\.net\/browse\/[A-Z][A-Z0-9]*-[0-9]+/;
const confluencePage = /^https?:\/\/[A-Za-z0-9-]+\.atlassian\.net\/wiki\/spaces\/[^/]+\/pages\/[0-9]+/;

export function previewKind(url: string): "jira" | "confluence" | null {
  if (confluencePage.test(url)) return "confluence";
  return jiraIssue.test(url) ? "jira" : null;
}

// A pasted text that is one web address and nothing else, or null.
export function pastedAddress(text: string): string | null {
  const trimmed = text.trim();
  if (!/^https?:\/\/\S+$/i.test(trimmed)) return null;
  try {
    return new URL(trimmed).host ? trimmed : null;
  } catch {
    return null;
  }
}

const previews = new Map<string, Promise<LinkPreviewDto>>();
registerCache(() => previews.clear());

// The link's preview; a refusal (no credentials, no access, no network) rejects with its text and
// is asked again only after `forget`.
export function linkPreview(url: string): Promise<LinkPreviewDto> {
  let found = previews.get(url);
  if (!found) {
    found = fetchLinkPreview({ url });
    previews.set(url, found);
  }
  return found;
}

export function forgetPreview(url: string): void {
  previews.delete(url);
}

// Whether a refusal's text asks the person to add credentials in the settings.
export function needsCredentials(text: string): boolean {
  return /credentials not configured|authentication failed/.test(text);
}

// The schemes that open without a question.
const plainSchemes = new Set(["http", "https", "mailto"]);

// The scheme of a link in lower case ("smb" of "SMB://host"), or null when it names none.
export function linkScheme(url: string): string | null {
  const found = /^([A-Za-z][A-Za-z0-9+.-]*):/.exec(url.trim());
  return found ? found[1]!.toLowerCase() : null;
}

// The question asked before a link of another scheme opens; answered once.
export interface LinkQuestion {
  id: number;
  url: string;
  scheme: string;
  answer: (open: boolean) => void;
}

export const linkQuestion = signal<LinkQuestion | null>(null);
let nextQuestion = 1;

// Answers the open question (a later link asked about answers an earlier one "no").
export function answerLinkQuestion(open: boolean): void {
  const question = linkQuestion.value;
  if (!question) return;
  linkQuestion.value = null;
  question.answer(open);
}

function ask(url: string, scheme: string): Promise<boolean> {
  answerLinkQuestion(false);
  return new Promise((answer) => {
    linkQuestion.value = { id: nextQuestion++, url, scheme, answer };
  });
}

// Opens a link of rich text outside the app: web and mail links (and text that names no scheme,
// which the backend refuses) at once, any other scheme once the person agrees.
export async function openExternal(url: string): Promise<void> {
  const scheme = linkScheme(url);
  if (scheme === null || plainSchemes.has(scheme)) {
    await attempt("Couldn't open the link", () => openLink({ url }));
    return;
  }
  if (!(await ask(url, scheme))) return;
  await attempt("Couldn't open the link", () => openUrl({ url }));
}

export async function openMarkdown(path: string): Promise<void> {
  await attempt("Couldn't open the Markdown file", () => openMarkdownFile({ path }));
}

export function readMarkdown(path: string): Promise<string> {
  return readMarkdownFile({ path });
}
