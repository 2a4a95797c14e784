import { test } from "node:test";
import assert from "node:assert/strict";
import { effect } from "@preact/signals";
import { FakeBackend } from "./fake_backend";
import { keptAside, restoreFrom } from "../src/state/backups";
import { registerCache } from "../src/state/caches";
import { confirmations, dismissConfirmation } from "../src/state/notices";
import { checkGate, gate, type GateState } from "../src/state/upgrade";

// A workspace open on a current folder, then a restore of a folder at `restoredVersion`.
async function restoreWith(restoredVersion: number) {
  let version = 13;
  const backend = new FakeBackend()
    .on("unfinished_restore", () => null)
    .on("needs_migration", () => version < 13)
    .on("get_info", () => ({ config: { dataVersion: version, backupsDir: "/backups" } }))
    .on("restore_backup", () => {
      version = restoredVersion;
      return null;
    })
    .on("list_backups", () => []);
  await checkGate();
  assert.equal(gate.value.kind, "open");
  const shown: GateState["kind"][] = [];
  const stop = effect(() => void shown.push(gate.value.kind));
  const restored = await restoreFrom("backup-1.zip");
  stop();
  for (const notice of confirmations.value) dismissConfirmation(notice.id);
  return { restored, shown, names: backend.names() };
}

test("a restore of a current folder keeps the workspace open and reads the lists once the gate answered", async () => {
  const { restored, shown, names } = await restoreWith(13);
  assert.ok(restored);
  assert.deepEqual(shown, ["open"], "the workspace is never closed");
  const restore = names.indexOf("restore_backup");
  assert.deepEqual(names.slice(restore, restore + 3), ["restore_backup", "unfinished_restore", "needs_migration"]);
  assert.ok(names.slice(restore).includes("list_backups"));
});

test("a restore of an older folder closes the workspace for the upgrade screen", async () => {
  const { shown } = await restoreWith(9);
  assert.deepEqual(shown, ["open", "older"]);
});

test("a restore that moved entries aside names their folder until it is dismissed", async () => {
  const kept = "/backups/kept-aside-20240305-140709";
  new FakeBackend()
    .on("unfinished_restore", () => null)
    .on("needs_migration", () => false)
    .on("get_info", () => ({ config: { dataVersion: 13, backupsDir: "/backups" } }))
    .on("restore_backup", () => kept)
    .on("list_backups", () => []);
  keptAside.value = null;
  const texts: string[] = [];
  const stop = effect(() => void texts.push(...confirmations.value.map((notice) => notice.text)));
  assert.ok(await restoreFrom("backup-1.zip"));
  stop();
  for (const notice of confirmations.value) dismissConfirmation(notice.id);
  assert.equal(keptAside.value, kept);
  assert.ok(
    texts.includes(`Data restored from backup-1.zip; what its safety backup could not hold was moved to ${kept}`),
    texts.join(" | "),
  );
  keptAside.value = null;
});

test("a restore makes one write: the backend keeps the safety archive itself", async () => {
  const { names } = await restoreWith(13);
  assert.deepEqual(
    names.filter((name) => name === "create_backup" || name === "restore_backup"),
    ["restore_backup"],
  );
});

test("a restore that failed drops every list and asks the gate again", async () => {
  let unfinished: unknown = null;
  new FakeBackend()
    .on("unfinished_restore", () => unfinished)
    .on("needs_migration", () => false)
    .on("get_info", () => ({ config: { dataVersion: 13, backupsDir: "/backups" } }))
    .on("restore_backup", () => {
      unfinished = { problem: "moving in failed", journalReadable: true };
      throw new Error("moving in failed");
    })
    .on("list_backups", () => []);
  await checkGate();
  assert.equal(gate.value.kind, "open");
  let dropped = 0;
  registerCache(() => void dropped++);
  assert.equal(await restoreFrom("backup-1.zip"), false);
  assert.ok(dropped > 0, "the lists are dropped");
  assert.equal(gate.value.kind, "cut-short");
});
