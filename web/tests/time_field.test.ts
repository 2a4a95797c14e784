import { test } from "node:test";
import assert from "node:assert/strict";
import { clockTime, readClock, stepClock } from "../src/ui/TimeField";

test("a time typed as people write times is read as that very time", () => {
  const cases: [string, string][] = [
    ["0930", "09:30"],
    ["930", "09:30"],
    ["9:30", "09:30"],
    ["09:30", "09:30"],
    [" 1745 ", "17:45"],
    ["0000", "00:00"],
    ["23:59", "23:59"],
    ["005", "00:05"],
    ["9.30", "09:30"],
    ["9h30", "09:30"],
    ["21H05", "21:05"],
    ["09 30", "09:30"],
    ["9", "09:00"],
    ["09", "09:00"],
    ["21", "21:00"],
    ["0", "00:00"],
    ["9:30am", "09:30"],
    ["9:30 pm", "21:30"],
    ["9:30 PM", "21:30"],
    ["9.30 p.m.", "21:30"],
    ["930pm", "21:30"],
    ["9pm", "21:00"],
    ["9 am", "09:00"],
    ["12am", "00:00"],
    ["12:15 am", "00:15"],
    ["12pm", "12:00"],
    ["12:45 p", "12:45"],
  ];
  for (const [typed, time] of cases) assert.equal(clockTime(typed), time, typed);
});

test("anything else is refused with its reason, never read as another time", () => {
  const shape = "Write the time as HH:MM, such as 09:30.";
  const cases: [string, string][] = [
    ["", "Write a time as HH:MM."],
    ["09300", shape],
    ["09:30:00", shape],
    ["-1:30", shape],
    ["٠٩:٣٠", shape],
    ["9:30 xm", shape],
    ["9,30", shape],
    ["half nine", shape],
    ["9:3", "Write the minutes with two digits, such as 09:05."],
    ["9.3 pm", "Write the minutes with two digits, such as 09:05."],
    ["93", "The hour goes from 00 to 23."],
    ["2400", "The hour goes from 00 to 23."],
    ["24:00", "The hour goes from 00 to 23."],
    ["0960", "The minutes go from 00 to 59."],
    ["960", "The minutes go from 00 to 59."],
    ["13pm", "With am or pm, the hour goes from 1 to 12."],
    ["0:30 am", "With am or pm, the hour goes from 1 to 12."],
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
