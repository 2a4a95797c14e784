import { test } from "node:test";
import assert from "node:assert/strict";
import { clockTime, readClock, stepClock } from "../src/ui/TimeField";

test("a time typed as the person types it is read as that very time", () => {
  const cases: [string, string][] = [
    ["0930", "09:30"],
    ["930", "09:30"],
    ["9:30", "09:30"],
    ["09:30", "09:30"],
    [" 1745 ", "17:45"],
    ["0000", "00:00"],
    ["23:59", "23:59"],
    ["005", "00:05"],
  ];
  for (const [typed, time] of cases) assert.equal(clockTime(typed), time, typed);
});

test("anything else is refused with its reason, never read as another time", () => {
  const cases: [string, string][] = [
    ["", "Write a time as HH:MM."],
    ["9", "Write the time as HH:MM, such as 09:30."],
    ["93", "Write the time as HH:MM, such as 09:30."],
    ["09300", "Write the time as HH:MM, such as 09:30."],
    ["9:3", "Write the time as HH:MM, such as 09:30."],
    ["09:30:00", "Write the time as HH:MM, such as 09:30."],
    ["9.30", "Write the time as HH:MM, such as 09:30."],
    ["9:30 PM", "Write the time as HH:MM, such as 09:30."],
    ["-1:30", "Write the time as HH:MM, such as 09:30."],
    ["٠٩:٣٠", "Write the time as HH:MM, such as 09:30."],
    ["2400", "The hour goes from 00 to 23."],
    ["24:00", "The hour goes from 00 to 23."],
    ["0960", "The minutes go from 00 to 59."],
    ["960", "The minutes go from 00 to 59."],
  ];
  for (const [typed, problem] of cases) assert.deepEqual(readClock(typed), { problem }, typed);
});

test("the arrows step the hour or the minute around the clock", () => {
  const cases: [string, "hour" | "minute", number, string][] = [
    ["09:30", "hour", 1, "10:30"],
    ["09:30", "minute", -1, "09:29"],
    ["23:15", "hour", 1, "00:15"],
    ["00:00", "minute", -1, "23:59"],
    ["09:59", "minute", 1, "10:00"],
    ["00:10", "hour", -1, "23:10"],
  ];
  for (const [time, part, count, wanted] of cases)
    assert.equal(stepClock(time, part, count), wanted, `${time} ${part} ${count}`);
});
