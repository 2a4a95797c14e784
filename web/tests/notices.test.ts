import { test } from "node:test";
import assert from "node:assert/strict";
import {
  closeError,
  confirm,
  confirmations,
  confirmationsShown,
  dismissConfirmation,
  errors,
  openErrors,
  reportError,
} from "../src/state/notices";
import { offerUndo } from "../src/state/undo";

test("errors stay until closed and stay in the list after", () => {
  const first = reportError("Couldn't rename the project", new Error("not found"));
  reportError("Couldn't delete the backup", "No such file or directory (os error 2)");
  closeError(first.id);
  assert.deepEqual(
    openErrors.value.map((notice) => `${notice.action}: ${notice.text}`),
    ["Couldn't delete the backup: No such file or directory (os error 2)"],
  );
  assert.equal(errors.value.length, 2);
});

test("only the latest confirmations are on screen, each with its Undo", () => {
  const undone: number[] = [];
  for (let index = 1; index <= 5; index++) offerUndo(`change ${index}`, async () => undone.push(index) > 0);
  assert.deepEqual(
    confirmations.value.map((confirmation) => confirmation.text),
    Array.from({ length: confirmationsShown }, (_, at) => `change ${5 - confirmationsShown + 1 + at}`),
  );
  void confirmations.value.at(-1)?.undo?.();
  assert.deepEqual(undone, [5]);
  for (const confirmation of confirmations.value) dismissConfirmation(confirmation.id);
  assert.equal(confirmations.value.length, 0);
});

test("a notice that repeats one on screen takes its place", () => {
  for (const notice of openErrors.value) closeError(notice.id);
  reportError("Couldn't save the name", "name cannot be empty");
  reportError("Couldn't save the name", "name is too long");
  reportError("Couldn't save the name", "name cannot be empty");
  assert.deepEqual(
    openErrors.value.map((notice) => notice.text),
    ["name is too long", "name cannot be empty"],
  );
  confirm("Task deleted");
  confirm("Standup created");
  confirm("Task deleted");
  assert.deepEqual(
    confirmations.value.map((confirmation) => confirmation.text),
    ["Standup created", "Task deleted"],
  );
  for (const confirmation of confirmations.value) dismissConfirmation(confirmation.id);
});
