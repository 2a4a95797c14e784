import { test } from "node:test";
import assert from "node:assert/strict";
import { tokenToSend } from "../src/state/tokens";

test("an untouched token goes back as the settings gave it; Remove sends an empty token", () => {
  const placeholder = "\u2022".repeat(8);
  assert.equal(tokenToSend(placeholder, { kind: "keep" }), placeholder);
  assert.equal(tokenToSend("", { kind: "keep" }), "");
  assert.equal(tokenToSend(placeholder, { kind: "remove" }), "");
  assert.equal(tokenToSend(placeholder, { kind: "replace", value: "new-token" }), "new-token");
});
