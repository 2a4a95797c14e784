// The arithmetic of the day picker, on days written "YYYY-MM-DD" and counted in UTC so that no
// local offset moves them: the weeks of a month (Monday first), and stepping by days and months.

const msPerDay = 86_400_000;

// Days since 1970-01-01 of a year, month (1-12, or beyond: it carries over) and date. Years
// before 100 are taken as written, not as 19xx.
function dayNumber(year: number, month: number, date: number): number {
  const moment = new Date(0);
  moment.setUTCFullYear(year, month - 1, date);
  return Math.round(moment.getTime() / msPerDay);
}

function toNumber(day: string): number {
  const [year = 1970, month = 1, date = 1] = day.split("-").map(Number);
  return dayNumber(year, month, date);
}

function fromNumber(number: number): string {
  const date = new Date(number * msPerDay);
  const year = date.getUTCFullYear();
  const text = (value: number, width: number) => String(value).padStart(width, "0");
  return `${text(year, 4)}-${text(date.getUTCMonth() + 1, 2)}-${text(date.getUTCDate(), 2)}`;
}

// Whether `text` is a day that exists, written as the backend reads one.
export function isDay(text: string): boolean {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(text)) return false;
  return fromNumber(toNumber(text)) === text;
}

export function addDays(day: string, count: number): string {
  return fromNumber(toNumber(day) + count);
}

// The same day `count` months on, or the month's last day when it has no such day.
export function addMonths(day: string, count: number): string {
  const [year = 1970, month = 1, date = 1] = day.split("-").map(Number);
  const first = dayNumber(year, month + count, 1);
  const length = dayNumber(year, month + count + 1, 1) - first;
  return fromNumber(first + Math.min(date, length) - 1);
}

// The first day of the day's month.
export function monthOf(day: string): string {
  return `${day.slice(0, 7)}-01`;
}

// The weeks shown for the month of `day`: Monday to Sunday, from the week that holds the first
// of the month to the week that holds its last; days outside the month included.
export function monthWeeks(day: string): string[][] {
  const first = toNumber(monthOf(day));
  const weekday = (new Date(first * msPerDay).getUTCDay() + 6) % 7; // Monday is 0
  const last = toNumber(addDays(addMonths(monthOf(day), 1), -1));
  const weeks: string[][] = [];
  for (let start = first - weekday; start <= last; start += 7) {
    weeks.push(Array.from({ length: 7 }, (_, index) => fromNumber(start + index)));
  }
  return weeks;
}
