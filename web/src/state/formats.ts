// Times and days as the person reads them, in the local calendar and the person's language.
import { instantMillis, today } from "./time_and_order";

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
  const instant = instantMillis(text);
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

const mediumFormat = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" });

// A stored time with its date and clock ("1 Mar 2025, 09:30"); the text itself when it is no time.
export function formatDateTime(text: string): string {
  const instant = instantMillis(text);
  return instant === null ? text : mediumFormat.format(instant);
}

export function daysLeftText(days: number): string {
  if (days === 0) return "due today";
  if (days === 1) return "due tomorrow";
  if (days > 1) return `${days} days left`;
  if (days === -1) return "1 day overdue";
  return `${-days} days overdue`;
}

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
