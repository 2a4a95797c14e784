import { test } from "node:test";
import assert from "node:assert/strict";
import type { AttachmentDto } from "../src/backend/commands";
import { holdPlace, releasePlace } from "../src/editor/core/commands";
import type { EditorView } from "prosemirror-view";
import { embedAt, pasteAndDrop } from "../src/editor/core/paste";
import type { MentionContext } from "../src/editor/registry";
import { schema } from "../src/editor/schema";
import { listenForClipboard, storeClipboardFiles, storeDroppedFiles } from "../src/state/desktop_files";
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

// The editor's paste key, as ProseMirror hands it to the plugin; true when the plugin took it.
function pressed(view: EditorView, key: string, modifiers: Partial<KeyboardEvent> = {}): boolean {
  const plugin = pasteAndDrop({ projectId: "p" } as MentionContext);
  const event = { key, ctrlKey: false, shiftKey: false, altKey: false, metaKey: false, isComposing: false };
  return plugin.props.handleKeyDown!.call(plugin, view, { ...event, ...modifiers } as KeyboardEvent) === true;
}

test("a paste key is taken before the web view reads the clipboard only while it may hold copied files", async () => {
  let tell: (event: unknown) => void = () => {};
  const backend = new FakeBackend()
    .on("shell|listen", (_args, emit) => {
      tell = emit;
      return 1;
    })
    .on("shell|paste_clipboard_files", () => ({ count: 0 }));
  const view = Object.assign(fakeView(nodes.doc!.create(null, [paragraph("text")]), 3), { editable: true });
  // Before the page listens, every paste is the web view's.
  assert.equal(pressed(view, "v", { ctrlKey: true }), false);
  listenForClipboard();
  await Promise.resolve();
  const cases: [files: boolean | null, key: string, modifiers: Partial<KeyboardEvent>, taken: boolean][] = [
    [true, "v", { ctrlKey: true }, true],
    [true, "V", { ctrlKey: true }, true],
    [true, "Insert", { shiftKey: true }, true],
    [true, "v", { ctrlKey: true, shiftKey: true }, false],
    [true, "v", { ctrlKey: true, altKey: true }, false],
    [true, "v", { ctrlKey: true, isComposing: true }, false],
    [true, "v", {}, false],
    [true, "Insert", { ctrlKey: true }, false],
    // Asked after the clipboard changed: the shell decides, and pastes text itself.
    [null, "v", { ctrlKey: true }, true],
    [false, "v", { ctrlKey: true }, false],
    [false, "Insert", { shiftKey: true }, false],
  ];
  for (const [files, key, modifiers, taken] of cases) {
    tell({ payload: { files } });
    const calls = backend.calls.length;
    assert.equal(pressed(view, key, modifiers), taken, `${key} ${JSON.stringify(modifiers)} while ${files}`);
    await new Promise((settled) => setTimeout(settled, 0));
    assert.equal(backend.calls.length - calls, taken ? 1 : 0);
  }
  tell({ payload: { files: true } });
  view.editable = false;
  assert.equal(pressed(view, "v", { ctrlKey: true }), false, "a read-only editor leaves the key");
});

test("copied files pasted at the key are embedded where the caret was at the key, a refused list reported", async () => {
  clearErrorList();
  const view = Object.assign(fakeView(nodes.doc!.create(null, [paragraph("See  then")]), 5), { editable: true });
  let answer: (files: unknown) => void = () => {};
  let emit: (event: unknown) => void = () => {};
  new FakeBackend().on("shell|paste_clipboard_files", (_args, emitted) => {
    emit = emitted;
    return new Promise((settle) => {
      answer = settle;
    });
  });
  assert.equal(pressed(view, "v", { ctrlKey: true }), true);
  await new Promise((settled) => setTimeout(settled, 0));
  // Typed after the key, while the files are stored.
  view.dispatch(view.state.tr.insertText("x", view.state.selection.from));
  emit([stored("a"), stored("b")]);
  answer({ count: 2 });
  await new Promise((settled) => setTimeout(settled, 0));
  assert.equal(shown(view), "See [a][b]x then");

  new FakeBackend().on("shell|paste_clipboard_files", () => ({
    count: 0,
    refused: "20001 files at once is more than the 20000 one paste or drop can attach",
  }));
  assert.equal(pressed(view, "Insert", { shiftKey: true }), true);
  await new Promise((settled) => setTimeout(settled, 10));
  assert.deepEqual(
    errors.value.map((notice) => notice.action),
    ["Couldn't attach the files"],
  );
  assert.equal(shown(view), "See [a][b]x then");
});
