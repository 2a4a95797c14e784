import { test } from "node:test";
import assert from "node:assert/strict";
import type { TaskDto } from "../src/backend/commands";
import { predict } from "../src/state/tasks/edits";
import { fieldTimeText, localFieldText, localTimeText } from "../src/state/time_and_order";

// A zone with a half-hour offset shows any slip between the local clock and the sent text.
process.env.TZ = "Asia/Kolkata";

test("times are sent with the local offset and whole seconds, and shown on the local clock", () => {
  const sent: [string, string | null][] = [
    ["2024-05-01T10:00", "2024-05-01T10:00:00+05:30"],
    ["2024-05-01T10:00:05.750", "2024-05-01T10:00:05+05:30"],
    [" 2024-05-01 10:00:05 ", "2024-05-01T10:00:05+05:30"],
    ["2024-05-01", null],
    ["2024-02-30 10:00", null],
    ["2024-05-01 24:00", null],
    ["", ""],
    ["yesterday", null],
  ];
  for (const [field, text] of sent) assert.equal(fieldTimeText(field), text, field);
  const shown: [string | undefined, string][] = [
    ["2024-05-01T10:00:00.123456789+02:00", "2024-05-01 13:30:00"],
    ["2024-05-01T04:30:00Z", "2024-05-01 10:00:00"],
    [undefined, ""],
    ["not a time", ""],
  ];
  for (const [stored, field] of shown) assert.equal(localFieldText(stored), field, String(stored));
  process.env.TZ = "UTC";
  assert.equal(localTimeText(new Date(Date.UTC(2024, 4, 1, 10, 0, 0, 900))), "2024-05-01T10:00:00Z");
  process.env.TZ = "Asia/Kolkata";
});

test("the page predicts the backend's built-in statuses and times", () => {
  const task: TaskDto = {
    id: "t",
    projectId: "p",
    priority: "none",
    title: "T",
    position: 1,
    createdAt: "2024-01-01T00:00:00Z",
    updatedAt: "2024-01-01T00:00:00Z",
    statusId: "s",
  };
  const now = "2024-05-01T10:00:00+05:30";
  const started = { ...task, startedAt: "2024-06-01T09:00:00+05:30" };
  const cases: [string, TaskDto, Parameters<typeof predict>[1], Partial<TaskDto>][] = [
    ["doing starts now and clears the status", task, { kind: "builtin", status: "doing" }, { startedAt: now }],
    [
      "done on a later start moves the start to the end",
      started,
      { kind: "builtin", status: "done" },
      { startedAt: now, doneAt: now },
    ],
    ["to do clears both times", { ...started, doneAt: now }, { kind: "builtin", status: "todo" }, {}],
    [
      "a done time without a start sets both",
      task,
      { kind: "done", at: now },
      { statusId: "s", startedAt: now, doneAt: now },
    ],
    [
      "clearing the start clears the end",
      { ...started, doneAt: now, statusId: "s" },
      { kind: "started", at: "" },
      { statusId: "s" },
    ],
  ];
  for (const [what, before, edit, fields] of cases) {
    const { statusId: _, ...base } = task;
    const expected = { ...base, ...fields };
    const got = predict(before, edit, now);
    assert.deepEqual(
      { startedAt: got.startedAt, doneAt: got.doneAt, statusId: got.statusId },
      { startedAt: expected.startedAt, doneAt: expected.doneAt, statusId: expected.statusId },
      what,
    );
  }
});
