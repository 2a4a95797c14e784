import { test } from "node:test";
import assert from "node:assert/strict";
import {
  closeError,
  confirm,
  confirmations,
  confirmationsShown,
  dismissConfirmation,
  confirmationGraceSeconds,
  confirmationSeconds,
  errors,
  explainFailure,
  holdConfirmation,
  openErrors,
  releaseConfirmation,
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

test("only the latest confirmations are on screen, each with its Undo", async () => {
  const undone: number[] = [];
  for (let index = 1; index <= 5; index++) offerUndo(`change ${index}`, async () => undone.push(index) > 0);
  assert.deepEqual(
    confirmations.value.map((confirmation) => confirmation.text),
    Array.from({ length: confirmationsShown }, (_, at) => `change ${5 - confirmationsShown + 1 + at}`),
  );
  await confirmations.value.at(-1)?.undo?.();
  assert.deepEqual(undone, [5]);
  assert.equal(confirmations.value.at(-1)?.text, "Undone: change 5", "what was undone shows on screen");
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

test("a confirmation stays while it is held, and goes a moment after it is let go", (t) => {
  t.mock.timers.enable(["setTimeout", "clearTimeout"]);
  const shown = () => confirmations.value.map((confirmation) => confirmation.text);
  const held = confirm("Project renamed to “Orchard”");
  holdConfirmation(held.id);
  t.mock.timers.tick(confirmationSeconds * 1000 * 3);
  assert.deepEqual(shown(), ["Project renamed to “Orchard”"], "pointed at, it stays past its time");
  releaseConfirmation(held.id);
  t.mock.timers.tick(confirmationGraceSeconds * 1000 - 1);
  assert.deepEqual(shown(), ["Project renamed to “Orchard”"], "for a moment after");
  t.mock.timers.tick(1);
  assert.deepEqual(shown(), []);
  // Let go of a confirmation already gone, nothing comes back.
  releaseConfirmation(held.id);
  t.mock.timers.tick(confirmationGraceSeconds * 1000);
  assert.deepEqual(shown(), []);
});

test("a failed file operation is told in words by its file's folder, and its text is kept", () => {
  const cases: [string, string | null][] = [
    [
      "/home/ann/data/p1/meetings/4c1e.json.tmp: Operation not permitted (os error 1)",
      "The folder “meetings” is read-only for Tessel. Make it writable, then try again.",
    ],
    [
      "/home/ann/data/p1/wiki/4c1e.json: Permission denied (os error 13)",
      "The folder “wiki” is read-only for Tessel. Make it writable, then try again.",
    ],
    [
      "/data/p1/meetings/4c1e.json: No space left on device (os error 28)",
      "The disk that holds the folder “meetings” is full. Free some space on it, then try again.",
    ],
    [
      "/data/p1/project.json: write: Read-only file system (os error 30)",
      "The disk that holds the folder “p1” is read-only. Make it writable, then try again.",
    ],
    [
      "/data/p1/meetings/4c1e.json.tmp: Is a directory (os error 21)",
      "“4c1e.json” in the folder “meetings” is a folder where Tessel keeps a file. Move it away, then try again.",
    ],
    ["/data/p1/meetings/4c1e.json: Too many open files (os error 24)", null],
    ["not found", null],
    ["Operation not permitted (os error 1)", null],
  ];
  for (const [text, told] of cases) assert.equal(explainFailure(text), told, text);
  const notice = reportError("Couldn't save the changes", cases[0]![0]);
  assert.equal(notice.text, cases[0]![0], "the system's text is kept word for word");
  assert.equal(notice.explanation, cases[0]![1]);
  closeError(notice.id);
});
