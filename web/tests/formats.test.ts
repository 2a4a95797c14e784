import { test } from "node:test";
import assert from "node:assert/strict";
import { formatDateTime, formatDay, formatMoment } from "../src/state/formats";

test("days and times are shown in one style", () => {
  const zone = process.env.TZ;
  try {
    for (const place of ["America/Bogota", "Asia/Tokyo", "UTC"]) {
      process.env.TZ = place;
      const local = new Date(2026, 11, 15, 9, 11);
      const offset = -local.getTimezoneOffset();
      const sign = offset < 0 ? "-" : "+";
      const pad = (value: number) => String(Math.abs(value)).padStart(2, "0");
      const stored = `2026-12-15T09:11:00${sign}${pad(Math.trunc(offset / 60))}:${pad(offset % 60)}`;
      const day = formatDay("2026-12-15");
      for (const shown of [formatDateTime(stored), formatMoment(stored)]) {
        assert.ok(
          shown.startsWith(`${day}, `),
          `${place}: ${shown} begins with the day as every day is shown (${day})`,
        );
        assert.doesNotMatch(shown, /\d+\/\d+\/\d+|Today|Yesterday|Tomorrow/, place);
      }
    }
    assert.equal(formatDateTime("not a time"), "not a time");
  } finally {
    process.env.TZ = zone;
  }
});
