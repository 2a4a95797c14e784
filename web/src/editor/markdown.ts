// The Markdown renderer for linked Markdown files, loaded on first use. Raw HTML is off, so any
// HTML in a file is shown as text; images show their text, since the page loads nothing from
// outside; links stay links, which the view opens through the backend.
import MarkdownIt from "markdown-it";

const renderer = new MarkdownIt({ html: false, linkify: true });
renderer.renderer.rules.image = (tokens, index) => renderer.utils.escapeHtml(tokens[index]?.content ?? "");

export function render(text: string): string {
  return renderer.render(text);
}
