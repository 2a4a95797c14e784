import { test } from "node:test";
import assert from "node:assert/strict";
import type { Node } from "prosemirror-model";
import type { EditorView } from "prosemirror-view";
import type { AttachmentDto } from "../src/backend/commands";
import { heldPlacesState, holdPlace, insertAttachment, releasePlace } from "../src/editor/core/commands";
import { schema } from "../src/editor/schema";
import { fakeView, paragraph, shown } from "./held_view";

const nodes = schema.nodes;
const doc = (...blocks: Node[]) => nodes.doc!.create(null, blocks);

function attachment(id: string): AttachmentDto {
  return { id, projectId: "p", filename: `${id}.png`, mimeType: "image/png", size: 1, sha256: "", createdAt: "" };
}

test("a held place follows the changes made while its file is stored", () => {
  const cases: { name: string; edit: (view: EditorView) => void; expected: string }[] = [
    {
      name: "text typed at the place stays after the file",
      edit: (view) => view.dispatch(view.state.tr.insertText("then", view.state.selection.from)),
      expected: "See plan [a]then",
    },
    {
      name: "text typed before the place moves it on",
      edit: (view) => view.dispatch(view.state.tr.insertText("Do ", 1)),
      expected: "Do See plan [a]",
    },
    {
      name: "the text around it deleted",
      edit: (view) => view.dispatch(view.state.tr.delete(5, 10)),
      expected: "See [a]",
    },
    {
      name: "nothing changed",
      edit: () => {},
      expected: "See plan [a]",
    },
  ];
  for (const { name, edit, expected } of cases) {
    const view = fakeView(doc(paragraph("See plan ")), 10);
    const place = holdPlace(view);
    edit(view);
    insertAttachment(view, attachment("a"), undefined, place);
    releasePlace(view, place);
    assert.equal(shown(view), expected, name);
  }
});

test("files stored one after another under one place keep their order", () => {
  const view = fakeView(doc(paragraph("ab")), 2);
  const place = holdPlace(view);
  insertAttachment(view, attachment("one"), undefined, place);
  view.dispatch(view.state.tr.insertText("x", view.state.doc.firstChild!.nodeSize - 1));
  insertAttachment(view, attachment("two"), undefined, place);
  releasePlace(view, place);
  assert.equal(shown(view), "a[one][two]bx");
  assert.equal(heldPlacesState.key.getState(view.state)?.size, 0);
});

test("without a held place a file replaces the selection, as before", () => {
  const view = fakeView(doc(paragraph("ab")), 2);
  insertAttachment(view, attachment("one"));
  assert.equal(shown(view), "a[one]b");
});
