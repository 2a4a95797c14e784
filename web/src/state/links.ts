// Links in rich text: Jira issue and Confluence page links become preview cards, asked of the
// backend once per link while the page runs; every other link opens outside the app through
// open_link, which lets only web and mail links through. Markdown files linked into content are
// read through the backend and rendered by a renderer loaded the first time one is shown.
import { fetchLinkPreview, openLink, openMarkdownFile, readMarkdownFile, type LinkPreviewDto } from "../backend/commands";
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

export async function openExternal(url: string): Promise<void> {
  await attempt("Couldn't open the link", () => openLink({ url }));
}

export async function openMarkdown(path: string): Promise<void> {
  await attempt("Couldn't open the Markdown file", () => openMarkdownFile({ path }));
}

export function readMarkdown(path: string): Promise<string> {
  return readMarkdownFile({ path });
}
