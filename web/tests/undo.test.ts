import { test } from "node:test";
import assert from "node:assert/strict";
import { dropAllCaches } from "../src/state/caches";
import { announcement, confirmations, dismissConfirmation } from "../src/state/notices";
import { canUndo, offerUndo, undoLatest } from "../src/state/undo";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function clearToasts(): void {
  for (const confirmation of confirmations.value) dismissConfirmation(confirmation.id);
}

test("Ctrl+Z and the toast's Undo take from one stack, latest first, each entry once", async () => {
  const undone: string[] = [];
  offerUndo("Theme changed to Light", async () => void undone.push("theme"));
  offerUndo("Project renamed to “Garden”", async () => void undone.push("rename"));
  const [themeToast, renameToast] = confirmations.value.slice(-2);
  assert.ok(themeToast?.undo && renameToast?.undo, "both toasts offer Undo");

  await undoLatest();
  assert.deepEqual(undone, ["rename"]);
  assert.equal(confirmations.value.includes(renameToast), false, "the toast of what was undone goes");
  await renameToast.undo();
  assert.deepEqual(undone, ["rename"], "an entry undone by key is not undone again from its toast");

  await themeToast.undo();
  assert.deepEqual(undone, ["rename", "theme"]);
  assert.equal(canUndo(), false);
  assert.equal(undoLatest(), null, "nothing left");
  clearToasts();
});

test("an undo the backend refused is not announced as done; one that went is", async () => {
  offerUndo("Backup renamed to a.zip", async () => false);
  await undoLatest();
  await settle();
  assert.notEqual(announcement.value, "Undone: Backup renamed to a.zip");
  offerUndo("Reminder dismissed", async () => true);
  await undoLatest();
  await settle();
  assert.equal(announcement.value, "Undone: Reminder dismissed");
  clearToasts();
});

test("a restore forgets every undo, and its toasts go with it", async () => {
  const undone: string[] = [];
  offerUndo("Sections updated", async () => void undone.push("sections"));
  const toast = confirmations.value.at(-1)!;
  dropAllCaches();
  assert.equal(canUndo(), false);
  assert.equal(confirmations.value.includes(toast), false);
  assert.equal(undoLatest(), null);
  await toast.undo?.();
  assert.deepEqual(undone, []);
});

test("the stack keeps the latest fifty changes", async () => {
  const undone: number[] = [];
  for (let index = 1; index <= 52; index++) offerUndo(`change ${index}`, async () => void undone.push(index));
  while (canUndo()) await undoLatest();
  assert.equal(undone.length, 50);
  assert.deepEqual(undone.slice(0, 2), [52, 51]);
  assert.equal(undone.at(-1), 3);
  clearToasts();
});
