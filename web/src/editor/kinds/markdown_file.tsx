// A Markdown file on the disk, linked by its path: the editor shows it rendered, a message as a
// chip that opens it.
import { openMarkdown } from "../../state/links";
import { atomSpec, defineKind, text } from "./kind";
import { activation } from "./view_parts";

const attrs = { path: "" };

export const markdownFile = defineKind({
  word: "markdownFile",
  attrs,
  spec: atomSpec("markdownFile", attrs, false, (node) => String(node.attrs.path)),
  View: (props) => {
    const path = text(props.attrs.path);
    return (
      <span class="link-chip" title={path} {...activation(() => void openMarkdown(path), `Open ${path}`)}>
        <span class="link-chip-text">{path}</span>
      </span>
    );
  },
  slash: [
    {
      order: 100,
      id: "markdown",
      label: "Markdown file…",
      keywords: ["md", "document", "file"],
      action: { run: "pickMarkdownFile" },
    },
  ],
});
