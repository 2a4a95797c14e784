import { test } from "node:test";
import assert from "node:assert/strict";
import { FakeBackend } from "./fake_backend";
import { answerLinkQuestion, linkQuestion, linkScheme, openExternal, type LinkQuestion } from "../src/state/links";

// The question open now (read through a call, which the checks between reads do not narrow).
const asked = (): LinkQuestion | null => linkQuestion.value;

test("web and mail links open at once, through the backend's web and mail opener", async () => {
  const backend = new FakeBackend().on("open_link", () => null);
  for (const url of ["https://example.com/a", "HTTP://example.com", "mailto:ada@example.com", "no scheme"]) {
    await openExternal(url);
  }
  assert.deepEqual(backend.calls, [
    { name: "open_link", args: { url: "https://example.com/a" } },
    { name: "open_link", args: { url: "HTTP://example.com" } },
    { name: "open_link", args: { url: "mailto:ada@example.com" } },
    { name: "open_link", args: { url: "no scheme" } },
  ]);
  assert.equal(asked(), null);
});

test("a link of another scheme opens only once the person agrees, naming its scheme", async () => {
  const backend = new FakeBackend().on("open_link", () => null).on("open_url", () => null);
  const declined = openExternal("SMB://server/share");
  assert.equal(asked()?.scheme, "smb");
  assert.equal(asked()?.url, "SMB://server/share");
  answerLinkQuestion(false);
  await declined;
  assert.deepEqual(backend.calls, []);
  assert.equal(asked(), null);

  const agreed = openExternal("ssh://build@host");
  assert.equal(asked()?.scheme, "ssh");
  answerLinkQuestion(true);
  await agreed;
  assert.deepEqual(backend.calls, [{ name: "open_url", args: { url: "ssh://build@host" } }]);

  // A second link asked about answers the first "no".
  const first = openExternal("vnc://desk");
  const second = openExternal("apt:tessel");
  assert.equal(asked()?.scheme, "apt");
  await first;
  answerLinkQuestion(true);
  await second;
  assert.deepEqual(backend.calls.slice(1), [{ name: "open_url", args: { url: "apt:tessel" } }]);
});

test("a link's scheme is read as the URL parser reads it", () => {
  assert.equal(linkScheme("x-scheme-handler:foo"), "x-scheme-handler");
  assert.equal(linkScheme("view-source:https://a"), "view-source");
  assert.equal(linkScheme(" Https://a"), "https");
  assert.equal(linkScheme("1abc:x"), null);
  assert.equal(linkScheme("/path/only"), null);
});
