import { test } from "node:test";
import assert from "node:assert/strict";
import { FakeBackend } from "./fake_backend";
import {
  bringAttachments,
  maxAttachmentBytes,
  noteCopiedAttachments,
  tooLargeText,
  uploadFile,
} from "../src/state/attachments";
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

test("embeds pasted into another project are stored there anew; those it holds, or none does, stay", async () => {
  clearErrorList();
  // p1 holds "a" (copied there) and "b", p2 holds "c", the destination p3 holds "d"; "e" is nowhere.
  const held: Record<string, string> = { a: "p1", b: "p1", c: "p2", d: "p3" };
  const content = new Uint8Array([137, 80, 78, 71, 0, 255]);
  let made = 0;
  const backend = new FakeBackend()
    .on("get_attachment_path", (args) => {
      if (held[String(args.id)] !== args.projectId) throw new Error("attachment not found");
      return `/data/${String(args.projectId)}/attachments/${String(args.id)}`;
    })
    .on("get_attachment_data_url", () => `data:image/png;base64,${Buffer.from(content).toString("base64")}`)
    .on("upload_attachment", (args) => ({ id: `copy-${++made}`, projectId: args.projectId, filename: args.filename }));
  noteCopiedAttachments("p1", ["a"]);
  const embed = (attachmentId: string) => ({ attachmentId, filename: `${attachmentId}.png`, mimeType: "image/png" });
  const copies = await bringAttachments("p3", ["a", "b", "c", "d", "e", "a"].map(embed), ["p1", "p2", "p3"]);

  assert.deepEqual(
    [...copies].map(([id, copy]) => `${id}->${copy.id}`),
    ["a->copy-1", "b->copy-2", "c->copy-3"],
  );
  const uploads = backend.calls.filter((call) => call.name === "upload_attachment").map((call) => call.args);
  assert.deepEqual(
    uploads.map((args) => [args.projectId, args.filename, args.mimeType]),
    [
      ["p3", "a.png", "image/png"],
      ["p3", "b.png", "image/png"],
      ["p3", "c.png", "image/png"],
    ],
  );
  assert.deepEqual(uploads[0]?.data, content, "the copy holds the file's bytes");
  assert.deepEqual(
    backend.calls.filter((call) => call.name === "get_attachment_data_url").map((call) => call.args.projectId),
    ["p1", "p1", "p2"],
    "each is read where it is stored",
  );
  assert.deepEqual(errors.value, []);

  // The copies are now the destination's own: pasting them there again copies nothing.
  backend.calls.length = 0;
  const again = await bringAttachments("p3", [embed("copy-1")], ["p1", "p2", "p3"]);
  assert.equal(again.size, 0);
  assert.deepEqual(backend.names(), []);
});
