// Renders Markdown text to HTML with raw HTML switched off (a file's <script> shows as text);
// the renderer is a chunk of its own, loaded the first time.
export async function renderMarkdown(text: string): Promise<string> {
  const { render } = await import("./markdown");
  return render(text);
}
