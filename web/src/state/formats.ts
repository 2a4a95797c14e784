// Times and days as the person reads them, in the local calendar and the person's language.
import { instantMillis } from "./time_and_order";

// Every date the page shows has one style, the long one of the person's language ("December 15,
// 2026"); a time of day follows it after a comma ("December 15, 2026, 9:11 AM").
const timeFormat = new Intl.DateTimeFormat(undefined, { hour: "numeric", minute: "2-digit" });
const localDayFormat = new Intl.DateTimeFormat(undefined, { day: "numeric", month: "long", year: "numeric" });

// A stored time with its date and clock in the local calendar; the text itself when it is no time.
export function formatDateTime(text: string): string {
  const instant = instantMillis(text);
  if (instant === null) return text;
  return formatInstant(instant);
}

// A moment of this session (a Date or its milliseconds) in the same style.
export function formatInstant(moment: Date | number): string {
  return `${localDayFormat.format(moment)}, ${timeFormat.format(moment)}`;
}

// A stored time as the person reads it where it is due (a reminder): in the one style as well.
export function formatMoment(text: string): string {
  return formatDateTime(text);
}

export function daysLeftText(days: number): string {
  if (days === 0) return "due today";
  if (days === 1) return "due tomorrow";
  if (days > 1) return `${days} days left`;
  if (days === -1) return "1 day overdue";
  return `${-days} days overdue`;
}

// The same style for a day ("YYYY-MM-DD"), read as that very day wherever the person is.
const dayFormat = new Intl.DateTimeFormat(undefined, {
  day: "numeric",
  month: "long",
  year: "numeric",
  timeZone: "UTC",
});

// Formats a day ("YYYY-MM-DD") in the person's language, as that very day.
export function formatDay(day: string): string {
  const [year = 1970, month = 1, date = 1] = day.split("-").map(Number);
  const moment = new Date(0);
  moment.setUTCFullYear(year, month - 1, date);
  return dayFormat.format(moment);
}
