import { test } from "node:test";
import assert from "node:assert/strict";
import { namedFile } from "../src/ui/ProblemList";

test("an error naming a record file is told apart with the file's folder and cause", () => {
  assert.deepEqual(namedFile("/home/me/data/tasks/damaged.json: EOF while parsing a value at line 2 column 0"), {
    path: "/home/me/data/tasks/damaged.json",
    folder: "/home/me/data/tasks",
    cause: "EOF while parsing a value at line 2 column 0",
  });
  assert.deepEqual(namedFile("/d/p 1/wiki/a.json: Permission denied (os error 13)")?.folder, "/d/p 1/wiki");
});

test("other errors name no file", () => {
  for (const text of [
    "not found",
    "title cannot be empty",
    "/d/tasks/a.json.tmp: No space left on device (os error 28)",
    "/d/tasks: entity not found",
    'attachment "x.json" not found in any project',
  ]) {
    assert.equal(namedFile(text), null, text);
  }
});
