// Calendar days as the page shows them. A stored date carries the day it was meant for in its own
// offset ("2025-03-01T00:00:00-05:00" is 1 March wherever the page runs), so the day is read from
// the text, never shifted through the local clock.

// Returns "YYYY-MM-DD" of a stored date or time text, or null when it has none.
export function dayOf(text: string): string | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
  return match ? `${match[1]}-${match[2]}-${match[3]}` : null;
}

// Returns today's day in the local calendar.
export function today(now = new Date()): string {
  const pad = (value: number) => String(value).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

function dayNumber(day: string): number {
  const [year, month, date] = day.split("-").map(Number);
  return Date.UTC(year ?? 0, (month ?? 1) - 1, date ?? 1) / 86_400_000;
}

// Whole days from `from` to `to` (both "YYYY-MM-DD"); negative when `to` lies before.
export function daysBetween(from: string, to: string): number {
  return Math.round(dayNumber(to) - dayNumber(from));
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
  return dayFormat.format(new Date(dayNumber(day) * 86_400_000));
}
