// Ctrl+K on selected text: a small field for the link's address beside the selection. Enter sets
// it, an empty address removes the link, Escape leaves things as they were.
import { TextSelection } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import { schema } from "../schema";

export function promptForLink(view: EditorView): boolean {
  const { from, to, empty } = view.state.selection;
  const link = schema.marks.link!;
  if (empty) return false;
  let current = "";
  view.state.doc.nodesBetween(from, to, (node) => {
    const found = link.isInSet(node.marks);
    if (found && !current) current = String(found.attrs.href);
  });
  const form = document.createElement("form");
  form.className = "link-prompt";
  const input = document.createElement("input");
  input.className = "text-input";
  input.type = "url";
  input.placeholder = "https://…";
  input.value = current;
  input.setAttribute("aria-label", "Link address");
  form.append(input);
  const coords = view.coordsAtPos(to);
  form.style.left = `${Math.max(8, Math.min(coords.left, window.innerWidth - 340))}px`;
  form.style.top = `${coords.bottom + 6}px`;
  const close = () => {
    form.remove();
    view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, to)));
    view.focus();
  };
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const href = input.value.trim();
    const tr = view.state.tr.removeMark(from, to, link);
    if (href) tr.addMark(from, to, link.create({ href }));
    view.dispatch(tr);
    close();
  });
  input.addEventListener("keydown", (event) => {
    if (event.key === "Escape") {
      event.preventDefault();
      close();
    }
  });
  input.addEventListener("blur", () => window.setTimeout(() => form.isConnected && form.remove(), 100));
  document.body.append(form);
  input.focus();
  input.select();
  return true;
}
