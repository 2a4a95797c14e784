import { test } from "node:test";
import assert from "node:assert/strict";
import type { AttachmentDto } from "../src/backend/commands";
import { holdPlace, releasePlace } from "../src/editor/core/commands";
import { embedAt } from "../src/editor/core/paste";
import { schema } from "../src/editor/schema";
import { storeClipboardFiles, storeDroppedFiles } from "../src/state/desktop_files";
import { clearErrorList, errors } from "../src/state/notices";
import { FakeBackend } from "./fake_backend";
import { fakeView, paragraph, shown } from "./held_view";

const nodes = schema.nodes;

function attachment(id: string): AttachmentDto {
  return { id, projectId: "p", filename: `${id}.txt`, mimeType: "text/plain", size: 1, sha256: "", createdAt: "" };
}

const stored = (id: string) => ({ name: `${id}.txt`, attachment: attachment(id) });

test("a paste's files are embedded piece by piece as they come, in order, at the caret of the paste", async () => {
  clearErrorList();
  const view = fakeView(nodes.doc!.create(null, [paragraph("See  then")]), 5);
  const seen: string[] = [];
  new FakeBackend().on("shell|read_clipboard_files", async (_args, emit) => {
    emit([stored("a"), stored("b")]);
    seen.push(shown(view));
    // Typed at the caret while the files are stored: the rest still lands after the first piece.
    view.dispatch(view.state.tr.insertText("x", view.state.selection.from));
    emit([{ name: "album", refused: "it is a folder; attach the files inside it instead" }, stored("c")]);
    seen.push(shown(view));
    return { count: 4 };
  });
  const place = holdPlace(view);
  assert.equal(await storeClipboardFiles("p", embedAt(view, "p", place)), true);
  releasePlace(view, place);
  assert.deepEqual(seen, ["See [a][b] then", "See [a][b][c]x then"]);
  assert.deepEqual(
    errors.value.map((notice) => notice.action),
    ["Couldn't attach album"],
  );
});

test("what ends a paste or drop: no files, a list refused whole, and nothing heard after the answer", async () => {
  clearErrorList();
  let late: ((event: unknown) => void) | undefined;
  const heard: string[] = [];
  new FakeBackend()
    .on("shell|read_clipboard_files", () => ({ count: 0 }))
    .on("shell|take_dropped_files", (args, emit) => {
      late = emit;
      return args.drop === 1
        ? { count: 0, refused: "20001 files at once is more than the 20000 one paste or drop can attach" }
        : { count: 1 };
    });
  assert.equal(await storeClipboardFiles("p", () => heard.push("clipboard")), false);
  await storeDroppedFiles(1, "p", () => heard.push("drop"));
  assert.deepEqual(
    errors.value.map((notice) => notice.action),
    ["Couldn't attach the files"],
  );
  await storeDroppedFiles(2, "p", (files) => heard.push(...files.map((file) => file.id)));
  late?.([stored("z")]);
  assert.deepEqual(heard, []);
});
