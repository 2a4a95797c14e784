import { test } from "node:test";
import assert from "node:assert/strict";
import {
  dayOf,
  instantMillis,
  isDay,
  localMidnightText,
  localMomentText,
  localParts,
  offsetText,
} from "../src/state/time_and_order";

// Each case runs in its own time zone; Node reads TZ afresh when it changes.
function inZone<T>(zone: string, work: () => T): T {
  const before = process.env.TZ;
  process.env.TZ = zone;
  try {
    return work();
  } finally {
    if (before === undefined) delete process.env.TZ;
    else process.env.TZ = before;
  }
}

test("a day is sent as its local midnight with the local offset, and reads back as that day", () => {
  const cases: [string, string, string][] = [
    ["America/Bogota", "2025-03-01", "2025-03-01T00:00:00-05:00"],
    ["America/St_Johns", "2025-03-01", "2025-03-01T00:00:00-03:30"],
    ["Asia/Kolkata", "2025-03-01", "2025-03-01T00:00:00+05:30"],
    ["Pacific/Kiritimati", "2024-12-31", "2024-12-31T00:00:00+14:00"],
    ["UTC", "2024-02-29", "2024-02-29T00:00:00Z"],
    ["America/New_York", "2025-07-04", "2025-07-04T00:00:00-04:00"],
    // Midnight does not exist there on that day (the clocks went forward at 00:00): the day's
    // first moment is sent, still on that day.
    ["America/Santiago", "2024-09-08", "2024-09-08T01:00:00-03:00"],
  ];
  for (const [zone, day, sent] of cases) {
    const text = inZone(zone, () => localMidnightText(day));
    assert.equal(text, sent, `${day} in ${zone}`);
    assert.equal(dayOf(text!), day, `${day} in ${zone} reads back as the same day`);
  }
});

test("a time is sent in whole seconds with the local offset, and names the instant meant", () => {
  const text = inZone("America/Bogota", () => localMomentText("2025-03-01", "09:30"));
  assert.equal(text, "2025-03-01T09:30:00-05:00");
  assert.equal(instantMillis(text!), Date.UTC(2025, 2, 1, 14, 30));
  assert.deepEqual(
    inZone("America/Bogota", () => localParts(text!)),
    { day: "2025-03-01", time: "09:30" },
  );
  assert.deepEqual(
    inZone("Asia/Kolkata", () => localParts(text!)),
    { day: "2025-03-01", time: "20:00" },
  );
  assert.equal(
    inZone("UTC", () => localMomentText("2025-03-01", "23:59:59")),
    "2025-03-01T23:59:59Z",
  );
  for (const [day, time] of [
    ["2025-02-29", "09:00"],
    ["2025-03-01", "24:00"],
    ["2025-03-01", "9:00"],
    ["", "09:00"],
  ]) {
    assert.equal(localMomentText(day!, time!), null, `${day} ${time}`);
  }
});

test("stored times are read as the instants they name, whatever their offset or fraction", () => {
  const cases: [string, number | null][] = [
    ["2024-05-01T09:00:00Z", Date.UTC(2024, 4, 1, 9)],
    ["2024-05-01T11:00:00+02:00", Date.UTC(2024, 4, 1, 9)],
    ["2024-05-01T09:00:00.5Z", Date.UTC(2024, 4, 1, 9, 0, 0, 500)],
    ["2024-05-01T09:00:00.123456789-01:30", Date.UTC(2024, 4, 1, 10, 30, 0, 123)],
    ["2024-05-01", null],
    ["2024-05-01T09:00:00", null],
    ["soon", null],
  ];
  for (const [text, instant] of cases) assert.equal(instantMillis(text), instant, text);
  // The zero time, which a stored record may hold, is the year 1, not 1901.
  assert.equal(new Date(instantMillis("0001-01-01T00:00:00Z")!).toISOString(), "0001-01-01T00:00:00.000Z");
});

test("offsets and days are written and checked as the backend reads them", () => {
  assert.deepEqual([0, -300, 330, -210, 840].map(offsetText), ["Z", "-05:00", "+05:30", "-03:30", "+14:00"]);
  const days: [string, boolean][] = [
    ["2024-02-29", true],
    ["2025-02-29", false],
    ["1900-02-29", false],
    ["2000-02-29", true],
    ["2025-13-01", false],
    ["2025-04-31", false],
    ["2025-3-01", false],
    ["0004-02-29", true],
  ];
  for (const [day, valid] of days) assert.equal(isDay(day), valid, day);
  assert.equal(
    inZone("UTC", () => localMidnightText("0004-02-29")),
    "0004-02-29T00:00:00Z",
  );
});
