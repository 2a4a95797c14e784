import { test } from "node:test";
import assert from "node:assert/strict";
import { daysLeftText } from "../src/state/formats";
import { dayOf, daysBetween, today } from "../src/state/time_and_order";

test("a stored date shows the day it names in its own offset, never shifted", () => {
  const cases: [string, string | null][] = [
    ["2025-03-01T00:00:00-05:00", "2025-03-01"],
    ["2025-03-01T23:30:00+14:00", "2025-03-01"],
    ["2025-03-01", "2025-03-01"],
    ["2024-12-31T00:00:00Z", "2024-12-31"],
    ["", null],
    ["soon", null],
  ];
  for (const [text, day] of cases) assert.equal(dayOf(text), day, text);
});

test("days left count whole calendar days, across months, leap days and offsets", () => {
  const cases: [string, string, number, string][] = [
    ["2025-03-01", "2025-03-01", 0, "due today"],
    ["2025-02-28", "2025-03-01", 1, "due tomorrow"],
    ["2024-02-28", "2024-03-01", 2, "2 days left"],
    ["2025-03-02", "2025-03-01", -1, "1 day overdue"],
    ["2025-12-31", "2025-03-01", -305, "305 days overdue"],
    ["2025-03-29", "2025-04-05", 7, "7 days left"],
  ];
  for (const [from, to, days, text] of cases) {
    assert.equal(daysBetween(from, to), days, `${from} to ${to}`);
    assert.equal(daysLeftText(days), text);
  }
  assert.equal(today(new Date(2025, 2, 1, 23, 59)), "2025-03-01");
});
