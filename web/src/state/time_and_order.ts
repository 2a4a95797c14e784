// Stored times, texts and the stores' list orders, read and compared as the backend reads and
// compares them, so that what the page predicts or sorts stands where the backend's next answer
// puts it; and calendar days, counted in UTC so that no local offset moves them. The cases both
// sides must agree on are kept in one table that the backend's and the page's tests both read
// (libs/service/tests/data/shared_rules.json).

// ---- Reading stored times ----

// An instant: seconds since 1970-01-01T00:00:00Z and the nanoseconds after them.
export interface Instant {
  seconds: number;
  nanos: number;
}

// The zero time, 0001-01-01T00:00:00Z: what the backend holds for a time it has none of.
const zeroTime: Instant = { seconds: -62_135_596_800, nanos: 0 };

// The backend takes a one- or two-digit hour, a fraction after "." or "," of any length (the first
// nine digits count), and zone hours up to 24 and minutes up to 60; every other field is fixed.
const storedTime = /^(\d{4})-(\d\d)-(\d\d)T(\d\d?):(\d\d):(\d\d)(?:[.,](\d+))?(?:Z|([+-])(\d\d):(\d\d))$/;

const monthLengths = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

function daysInMonth(year: number, month: number): number {
  return month === 2 && isLeapYear(year) ? 29 : monthLengths[month - 1]!;
}

// Days from 1970-01-01 to a proleptic Gregorian date, for any year (Date.UTC shifts years 0-99).
function daysFromCivil(year: number, month: number, day: number): number {
  const shifted = month <= 2 ? year - 1 : year;
  const era = Math.floor(shifted / 400);
  const yearOfEra = shifted - era * 400;
  const dayOfYear = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146_097 + dayOfEra - 719_468;
}

// The instant a stored time ("2024-05-01T10:00:00.123456789+02:00") names, or null for a text the
// backend does not read as a time.
export function readInstant(text: string): Instant | null {
  const match = storedTime.exec(text);
  if (!match) return null;
  const [year, month, day, hour, minute, second] = match.slice(1, 7).map(Number) as number[];
  const [fraction, sign, zoneHours, zoneMinutes] = match.slice(7);
  if (month! < 1 || month! > 12 || day! < 1 || day! > daysInMonth(year!, month!)) return null;
  if (hour! > 23 || minute! > 59 || second! > 59) return null;
  let offset = 0;
  if (sign !== undefined) {
    if (Number(zoneHours) > 24 || Number(zoneMinutes) > 60) return null;
    offset = (Number(zoneHours) * 3600 + Number(zoneMinutes) * 60) * (sign === "-" ? -1 : 1);
  }
  const nanos = fraction === undefined ? 0 : Number(fraction.slice(0, 9).padEnd(9, "0"));
  const seconds = daysFromCivil(year!, month!, day!) * 86_400 + hour! * 3600 + minute! * 60 + second! - offset;
  return { seconds, nanos };
}

// The instant of a stored time in whole milliseconds (for the clock and for display), or null.
export function instantMillis(text: string): number | null {
  const instant = readInstant(text);
  return instant && instant.seconds * 1000 + Math.floor(instant.nanos / 1_000_000);
}

// The order of two instants; null stands for the zero time.
export function compareInstants(a: Instant | null, b: Instant | null): number {
  const left = a ?? zeroTime;
  const right = b ?? zeroTime;
  return left.seconds - right.seconds || left.nanos - right.nanos;
}

// The order of two stored times by the instants they name, whatever their offsets.
export function compareTimes(a: string, b: string): number {
  return a === b ? 0 : compareInstants(readInstant(a), readInstant(b));
}

// The calendar day ("YYYY-MM-DD") a stored time names in its own offset, which is the day written
// in it ("2025-03-01T00:00:00-05:00" is 1 March wherever the page runs); a day given alone is
// itself. Null for any other text.
export function dayOf(text: string): string | null {
  if (isDay(text)) return text;
  return readInstant(text) ? text.slice(0, 10) : null;
}

// ---- Texts ----

const isSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdfff;

// Compares two texts as the backend does: byte by byte in UTF-8, which is the order of their code
// points ("Ada" < "Bo" < "ada" < "é" < "\uFFFF" < "😀"), not that of their UTF-16 units.
export function compareText(a: string, b: string): number {
  if (a === b) return 0;
  const length = Math.min(a.length, b.length);
  for (let index = 0; index < length; index++) {
    const left = a.charCodeAt(index);
    const right = b.charCodeAt(index);
    if (left === right) continue;
    // A surrogate (a code point past U+FFFF) sorts after every other UTF-16 unit in UTF-8.
    if (isSurrogate(left) !== isSurrogate(right)) return isSurrogate(left) ? 1 : -1;
    return left - right;
  }
  return a.length - b.length;
}

// Unicode's White_Space, which the backend trims from names; JavaScript's own trim() differs on
// U+0085 (white space here) and U+FEFF (not white space here).
const whiteSpace = "\\t-\\r \\u0085\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000";
const leadingWhiteSpace = new RegExp(`^[${whiteSpace}]+`);
const trailingWhiteSpace = new RegExp(`[${whiteSpace}]+$`);

// Trims the white space the backend trims from both ends of a name.
export function trimWhiteSpace(text: string): string {
  return text.replace(leadingWhiteSpace, "").replace(trailingWhiteSpace, "");
}

// ---- The stores' list orders ----

// The order of named records: by name, then by id, both as the backend compares texts.
export function byNameThenId(a: { name: string; id: string }, b: { name: string; id: string }): number {
  return compareText(a.name, b.name) || compareText(a.id, b.id);
}

// Sorts by the text `keyOf` gives, ties by id, both as the backend compares texts; a new list.
export function sortByKey<T extends { id: string }>(list: readonly T[], keyOf: (item: T) => string): T[] {
  return [...list].sort((a, b) => compareText(keyOf(a), keyOf(b)) || compareText(a.id, b.id));
}

// Sorts by the stored time `momentOf` gives, oldest first (or newest first), equal instants by id
// in both directions; a text that is no time counts as the zero time. A new list.
export function sortByMoment<T extends { id: string }>(
  list: readonly T[],
  momentOf: (item: T) => string,
  newestFirst = false,
): T[] {
  const keyed = list.map((item) => ({ item, at: readInstant(momentOf(item)) }));
  keyed.sort((a, b) => {
    const byMoment = compareInstants(a.at, b.at);
    return (newestFirst ? -byMoment : byMoment) || compareText(a.item.id, b.item.id);
  });
  return keyed.map((entry) => entry.item);
}

export interface Positioned {
  id: string;
  position: number;
  createdAt: string;
}

// The backend's task order: position (minus zero equal to zero), then creation time, oldest
// first, then id.
export function compareTasks(a: Positioned, b: Positioned): number {
  if (a.position < b.position) return -1;
  if (b.position < a.position) return 1;
  return compareTimes(a.createdAt, b.createdAt) || compareText(a.id, b.id);
}

// ---- Calendar days ("YYYY-MM-DD"), counted in UTC; years below 100 are taken as written ----

const msPerDay = 86_400_000;
const pad = (value: number, width = 2) => String(Math.trunc(Math.abs(value))).padStart(width, "0");

// Whether `text` is a day that exists, written as the backend reads one.
export function isDay(text: string): boolean {
  const match = /^(\d{4})-(\d\d)-(\d\d)$/.exec(text);
  if (!match) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

// Days since 1970-01-01 of a year, month (1-12, or beyond: it carries over) and date.
function dayNumber(year: number, month: number, date: number): number {
  const carried = Math.floor((month - 1) / 12);
  return daysFromCivil(year + carried, month - carried * 12, 1) + date - 1;
}

function toNumber(day: string): number {
  const [year = 1970, month = 1, date = 1] = day.split("-").map(Number);
  return dayNumber(year, month, date);
}

function fromNumber(number: number): string {
  const date = new Date(number * msPerDay);
  return `${pad(date.getUTCFullYear(), 4)}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;
}

// Today's day in the local calendar.
export function today(now = new Date()): string {
  return `${pad(now.getFullYear(), 4)}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

// Whole days from `from` to `to`; negative when `to` lies before.
export function daysBetween(from: string, to: string): number {
  return toNumber(to) - toNumber(from);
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
  const weekday = (((first + 3) % 7) + 7) % 7; // 1970-01-01 was a Thursday; Monday is 0
  const last = toNumber(addDays(addMonths(monthOf(day), 1), -1));
  const weeks: string[][] = [];
  for (let start = first - weekday; start <= last; start += 7) {
    weeks.push(Array.from({ length: 7 }, (_, index) => fromNumber(start + index)));
  }
  return weeks;
}

// ---- What the page sends: the local calendar and clock, whole seconds, the local offset ----

// "+05:30", "-05:00", or "Z" (as the backend writes it) for `minutesEast` minutes east of UTC.
export function offsetText(minutesEast: number): string {
  if (minutesEast === 0) return "Z";
  return `${minutesEast < 0 ? "-" : "+"}${pad(minutesEast / 60)}:${pad(minutesEast % 60)}`;
}

// `moment` on the local calendar and clock in whole seconds with the local offset
// ("2024-05-01T10:00:00+02:00").
export function localTimeText(moment: Date): string {
  const date = `${pad(moment.getFullYear(), 4)}-${pad(moment.getMonth() + 1)}-${pad(moment.getDate())}`;
  const time = `${pad(moment.getHours())}:${pad(moment.getMinutes())}:${pad(moment.getSeconds())}`;
  return `${date}T${time}${offsetText(-Math.round(moment.getTimezoneOffset()))}`;
}

// The local moment of a day and clock time; years below 100 are taken as written, not as 19xx.
function localDate(day: string, hours = 0, minutes = 0, seconds = 0): Date {
  const [year, month, date] = day.split("-").map(Number) as [number, number, number];
  const moment = new Date(year, month - 1, date, hours, minutes, seconds);
  if (year < 100) moment.setFullYear(year, month - 1, date);
  return moment;
}

// The first moment of `day` in the local time zone, with its offset: local midnight, or the first
// moment after it where a clock change skips midnight. Null for no calendar day. The backend
// keeps the day the person meant from the offset.
export function localMidnightText(day: string): string | null {
  return isDay(day) ? localTimeText(localDate(day)) : null;
}

// The moment of `day` at `time` ("HH:MM" or "HH:MM:SS") in the local time zone. Null when either
// is not well formed.
export function localMomentText(day: string, time: string): string | null {
  const clock = /^(\d{2}):(\d{2})(?::(\d{2}))?$/.exec(time);
  if (!isDay(day) || !clock) return null;
  const [hours, minutes, seconds] = [Number(clock[1]), Number(clock[2]), Number(clock[3] ?? 0)];
  if (hours > 23 || minutes > 59 || seconds > 59) return null;
  return localTimeText(localDate(day, hours, minutes, seconds));
}

// The local day ("YYYY-MM-DD") and time ("HH:MM") of a stored time, as a form shows them.
export function localParts(text: string): { day: string; time: string } | null {
  const instant = instantMillis(text);
  if (instant === null) return null;
  const moment = new Date(instant);
  return { day: today(moment), time: `${pad(moment.getHours())}:${pad(moment.getMinutes())}` };
}

// A stored time as a time field shows it: the same instant on the local clock, to the second
// ("2024-05-01 10:00:05"); "" for none or a text that is no time.
export function localFieldText(stored: string | undefined): string {
  const instant = stored ? readInstant(stored) : null;
  return instant
    ? localTimeText(new Date(instant.seconds * 1000))
        .slice(0, 19)
        .replace("T", " ")
    : "";
}

// What a time field holds ("2024-05-01 10:00", with seconds, or with a T for the space), as the
// page sends it: the local offset and whole seconds. "" stays "" (no time); a text that is no time
// gives null.
export function fieldTimeText(field: string): string | null {
  const text = field.trim();
  if (text === "") return "";
  const match = /^(\d{4,})-(\d\d)-(\d\d)[T ](\d\d):(\d\d)(?::(\d\d)(?:\.\d+)?)?$/.exec(text);
  if (!match) return null;
  const [, year, month, day, hour, minute, second] = match.map(Number) as number[];
  // A typed day or time that does not exist (2024-02-30, 24:00) would roll over into another moment.
  if (month! < 1 || month! > 12 || day! < 1 || day! > daysInMonth(year!, month!)) return null;
  if (hour! > 23 || minute! > 59 || (second ?? 0) > 59) return null;
  const moment = new Date(year!, month! - 1, day!, hour!, minute!, second || 0);
  moment.setFullYear(year!);
  return Number.isNaN(moment.getTime()) ? null : localTimeText(moment);
}
