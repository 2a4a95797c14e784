import { test } from "node:test";
import assert from "node:assert/strict";
import { resolveObjectURL } from "node:buffer";
import { imageAddress, imageBackground } from "../src/ui/image_urls";

test("a project's image is drawn by one short address naming its bytes; other addresses stay as they are", async () => {
  const png = "data:image/png;base64,iVBORw0KGgo=";
  const address = imageAddress(png);
  assert.match(address, /^blob:/);
  assert.equal(imageAddress(png), address);
  assert.deepEqual(imageBackground(png), { backgroundImage: `url("${address}")` });
  const blob = resolveObjectURL(address);
  assert.ok(blob);
  assert.equal(blob.type, "image/png");
  assert.deepEqual([...new Uint8Array(await blob.arrayBuffer())], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const plain = "data:image/svg+xml,%3Csvg%2F%3E";
  const svg = await resolveObjectURL(imageAddress(plain))?.text();
  assert.equal(svg, "<svg/>");
  for (const kept of ["https://example.org/a.png", "data:image/png;base64,@@not base64@@", "data:nothing"]) {
    assert.equal(imageAddress(kept), kept, kept);
  }
});
