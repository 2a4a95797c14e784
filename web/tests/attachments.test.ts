import { test } from "node:test";
import assert from "node:assert/strict";
import { FakeBackend } from "./fake_backend";
import { maxAttachmentBytes, tooLargeText, uploadFile } from "../src/state/attachments";
import { clearErrorList, errors } from "../src/state/notices";

test("a file over the bound is refused before any of it is read or sent", async () => {
  clearErrorList();
  const backend = new FakeBackend().on("upload_attachment", () => ({ id: "a" }));
  let read = false;
  const huge = {
    size: maxAttachmentBytes + 1,
    type: "application/octet-stream",
    arrayBuffer: () => {
      read = true;
      return Promise.reject(new Error("read"));
    },
  } as unknown as Blob;
  assert.equal(await uploadFile("p", huge, "huge.bin"), undefined);
  assert.equal(read, false);
  assert.deepEqual(backend.calls, []);
  assert.deepEqual(
    errors.value.map((notice) => [notice.action, notice.text]),
    [["Couldn't attach huge.bin", tooLargeText]],
  );
});

test("a file travels to the backend as its bytes", async () => {
  clearErrorList();
  const backend = new FakeBackend().on("upload_attachment", (args) => ({
    id: "a",
    size: (args["data"] as Uint8Array).length,
  }));
  const content = new Uint8Array([0, 1, 254, 255]);
  const stored = await uploadFile("p", new Blob([content], { type: "image/png" }), "a.png");
  assert.deepEqual(stored, { id: "a", size: 4 });
  const sent = backend.calls[0]?.args;
  assert.ok(sent?.["data"] instanceof Uint8Array);
  assert.deepEqual(sent, { projectId: "p", filename: "a.png", mimeType: "image/png", data: content });
  assert.deepEqual(errors.value, []);
});
