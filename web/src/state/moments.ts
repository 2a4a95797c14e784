// Moments as the page sends and shows them. The page sends a time as whole seconds with the local
// offset ("2025-03-01T09:30:00-05:00") and a day as its local midnight with that offset, so the
// backend keeps the day the person meant; a stored time is read as the instant it names and shown
// in the local calendar.
import { today } from "./days";

const pad = (value: number, width = 2) => String(value).padStart(width, "0");

// "+05:30", "-05:00", or "Z" for the offset `minutesEast` minutes east of UTC.
export function offsetText(minutesEast: number): string {
  if (minutesEast === 0) return "Z";
  const sign = minutesEast < 0 ? "-" : "+";
  const size = Math.abs(minutesEast);
  return `${sign}${pad(Math.floor(size / 60))}:${pad(size % 60)}`;
}

// The local date and time of `moment` in whole seconds with the local offset.
export function localIso(moment: Date): string {
  const date = `${pad(moment.getFullYear(), 4)}-${pad(moment.getMonth() + 1)}-${pad(moment.getDate())}`;
  const time = `${pad(moment.getHours())}:${pad(moment.getMinutes())}:${pad(moment.getSeconds())}`;
  return `${date}T${time}${offsetText(-Math.round(moment.getTimezoneOffset()))}`;
}

const monthLengths = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

// Returns true when `day` is a calendar day written "YYYY-MM-DD" (Gregorian leap years).
export function isDay(day: string): boolean {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  if (!match) return false;
  const [year, month, date] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (month < 1 || month > 12 || date < 1) return false;
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  return date <= (month === 2 && leap ? 29 : monthLengths[month - 1]!);
}

// The local moment of a day and clock time; years below 100 are taken as written, not as 19xx.
function localDate(day: string, hours = 0, minutes = 0, seconds = 0): Date {
  const [year, month, date] = day.split("-").map(Number) as [number, number, number];
  const moment = new Date(year, month - 1, date, hours, minutes, seconds);
  if (year < 100) moment.setFullYear(year, month - 1, date);
  return moment;
}

// The first moment of `day` ("YYYY-MM-DD") in the local time zone, with its offset: local midnight,
// or the first moment after it where a clock change skips midnight. Null for no calendar day.
export function localMidnightIso(day: string): string | null {
  return isDay(day) ? localIso(localDate(day)) : null;
}

// The moment of `day` at `time` ("HH:MM" or "HH:MM:SS") in the local time zone, whole seconds
// with the offset. Null when either is not well formed.
export function localMomentIso(day: string, time: string): string | null {
  const clock = /^(\d{2}):(\d{2})(?::(\d{2}))?$/.exec(time);
  if (!isDay(day) || !clock) return null;
  const [hours, minutes, seconds] = [Number(clock[1]), Number(clock[2]), Number(clock[3] ?? 0)];
  if (hours > 23 || minutes > 59 || seconds > 59) return null;
  return localIso(localDate(day, hours, minutes, seconds));
}

const rfc3339 =
  /^(\d{4})-(\d{2})-(\d{2})T(\d{1,2}):(\d{2}):(\d{2})(?:[.,](\d+))?(Z|[+-]\d{2}:\d{2})$/;

// The instant a stored time names, in milliseconds since 1970, or null when the text is no time.
// Read here rather than by Date.parse, which differs between engines on long fractions and years
// below 100.
export function instantOf(text: string): number | null {
  const match = rfc3339.exec(text);
  if (!match) return null;
  const [, year, month, date, hours, minutes, seconds, fraction, zone] = match;
  const utc = new Date(0);
  utc.setUTCFullYear(Number(year), Number(month) - 1, Number(date));
  utc.setUTCHours(Number(hours), Number(minutes), Number(seconds), Number((fraction ?? "").padEnd(3, "0").slice(0, 3)));
  let offset = 0;
  if (zone && zone !== "Z") {
    const sign = zone.startsWith("-") ? -1 : 1;
    offset = sign * (Number(zone.slice(1, 3)) * 60 + Number(zone.slice(4, 6)));
  }
  return utc.getTime() - offset * 60_000;
}

// The local day ("YYYY-MM-DD") and time ("HH:MM") of a stored time, as a form shows them.
export function localParts(text: string): { day: string; time: string } | null {
  const instant = instantOf(text);
  if (instant === null) return null;
  const moment = new Date(instant);
  return { day: today(moment), time: `${pad(moment.getHours())}:${pad(moment.getMinutes())}` };
}

const timeFormat = new Intl.DateTimeFormat(undefined, { hour: "2-digit", minute: "2-digit" });
const dateFormat = new Intl.DateTimeFormat(undefined, { weekday: "short", day: "numeric", month: "short" });
const longDateFormat = new Intl.DateTimeFormat(undefined, {
  day: "numeric",
  month: "short",
  year: "numeric",
});

// A stored time as the person reads it in the local calendar: "Today, 09:30", "Tomorrow, 09:30",
// "Mon, 3 Mar, 09:30", with the year when it is not this year's.
export function formatMoment(text: string, now = new Date()): string {
  const instant = instantOf(text);
  if (instant === null) return text;
  const moment = new Date(instant);
  const day = today(moment);
  const current = today(now);
  const tomorrow = today(new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1));
  const yesterday = today(new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1));
  const time = timeFormat.format(moment);
  if (day === current) return `Today, ${time}`;
  if (day === tomorrow) return `Tomorrow, ${time}`;
  if (day === yesterday) return `Yesterday, ${time}`;
  const date = moment.getFullYear() === now.getFullYear() ? dateFormat.format(moment) : longDateFormat.format(moment);
  return `${date}, ${time}`;
}
