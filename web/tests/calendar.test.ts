import { test } from "node:test";
import assert from "node:assert/strict";
import { addDays, addMonths, isDay, monthWeeks } from "../src/state/time_and_order";

test("a day is a date that exists, written as the backend reads one", () => {
  const cases: [string, boolean][] = [
    ["2024-02-29", true],
    ["2023-02-29", false],
    ["2024-02-30", false],
    ["2024-13-01", false],
    ["2024-00-10", false],
    ["2024-5-1", false],
    ["2024-05-01T00:00:00Z", false],
    ["0099-03-01", true],
    ["", false],
  ];
  for (const [text, expected] of cases) assert.equal(isDay(text), expected, text);
});

test("the picker steps by days and months across month and year ends, and lays months out Monday first", () => {
  assert.equal(addDays("2024-12-31", 1), "2025-01-01");
  assert.equal(addDays("2024-03-01", -1), "2024-02-29");
  assert.equal(addMonths("2024-01-31", 1), "2024-02-29", "a month without the day gives its last day");
  assert.equal(addMonths("2024-01-15", -1), "2023-12-15");
  assert.equal(addMonths("0099-12-01", 1), "0100-01-01", "years before 100 stay as written");
  for (const month of ["2025-03-10", "2024-02-01", "2026-06-30"]) {
    const weeks = monthWeeks(month);
    const days = weeks.flat();
    assert.ok(weeks.every((week) => week.length === 7));
    assert.equal(new Date(`${days[0]}T00:00:00Z`).getUTCDay(), 1, `${month}: weeks start on Monday`);
    const inMonth = days.filter((day) => day.startsWith(month.slice(0, 7)));
    assert.equal(inMonth[0], `${month.slice(0, 7)}-01`);
    assert.equal(
      inMonth.length,
      new Date(Date.UTC(Number(month.slice(0, 4)), Number(month.slice(5, 7)), 0)).getUTCDate(),
    );
  }
  assert.equal(monthWeeks("2025-03-10")[0]![0], "2025-02-24");
});
