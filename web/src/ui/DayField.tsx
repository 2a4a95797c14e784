// A day written as "YYYY-MM-DD", typed or chosen from a month's calendar, with the day shown
// below in the page's own date style. What is typed is handed on as it is, so a day the backend
// cannot read comes back with the backend's own text. The calendar is a grid worked by the
// keyboard: arrows move by days and weeks, Page Up and Page Down by months, Enter takes the day,
// Escape closes only the calendar (not a dialog or pane around it) and gives the focus back to
// "Choose day". It is drawn over the page, below the field or above it where there is more room,
// and kept inside the window.
import { useSignal } from "@preact/signals";
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import { addDays, addMonths, isDay, monthOf, monthWeeks, today } from "../state/time_and_order";
import { formatDay } from "../state/formats";

const monthFormat = new Intl.DateTimeFormat(undefined, { month: "long", year: "numeric", timeZone: "UTC" });
const weekdayFormat = new Intl.DateTimeFormat(undefined, { weekday: "short", timeZone: "UTC" });
const weekdayNames = Array.from({ length: 7 }, (_, index) => weekdayFormat.format(Date.UTC(2024, 0, 1 + index)));

function monthLabel(day: string): string {
  const [year = 1970, month = 1] = day.split("-").map(Number);
  const moment = new Date(0);
  moment.setUTCFullYear(year, month - 1, 1);
  return monthFormat.format(moment);
}

export interface Box {
  top: number;
  left: number;
  bottom: number;
  right: number;
}

// Where a calendar of `size` goes beside the field's `box`, in the window's coordinates: below
// when it fits there, above when only that fits, else on the roomier side; then moved as little
// as needed to lie inside `bounds` (over the field, rather than cut off, when neither side has
// room), and never past the bounds' top or left edge.
export function calendarPlace(
  box: Box,
  size: { width: number; height: number },
  bounds: Box,
  gap = 6,
): { top: number; left: number } {
  const below = box.bottom + gap;
  const above = box.top - gap - size.height;
  const fitsBelow = below + size.height <= bounds.bottom;
  const fitsAbove = above >= bounds.top;
  const roomierBelow = bounds.bottom - box.bottom >= box.top - bounds.top;
  const wanted = fitsBelow || (!fitsAbove && roomierBelow) ? below : above;
  const top = Math.max(bounds.top, Math.min(wanted, bounds.bottom - size.height));
  const left = Math.max(bounds.left, Math.min(box.left, bounds.right - size.width));
  return { top, left };
}

const margin = 8;

function inset(box: Box, by: number): Box {
  return { top: box.top + by, left: box.left + by, bottom: box.bottom - by, right: box.right - by };
}

// Where the calendar may lie without being cut off: the window, less what a scrolled area around
// the field hides (the engine clips a fixed element to a scrolling ancestor), with a small margin.
// Also the nearest of those areas that can still scroll down, to make room below the field.
function roomAround(field: HTMLElement): { bounds: Box; scroller: HTMLElement | null } {
  let bounds = inset({ top: 0, left: 0, bottom: window.innerHeight, right: window.innerWidth }, margin);
  let scroller: HTMLElement | null = null;
  for (let up = field.parentElement; up && up !== document.body; up = up.parentElement) {
    const style = getComputedStyle(up);
    const scrolls = (overflow: string) => overflow === "auto" || overflow === "scroll";
    const overflowing = up.scrollHeight > up.clientHeight || up.scrollWidth > up.clientWidth;
    if (!(scrolls(style.overflowY) || scrolls(style.overflowX)) || !overflowing) continue;
    const area = inset(up.getBoundingClientRect(), margin / 2);
    bounds = {
      top: Math.max(bounds.top, area.top),
      left: Math.max(bounds.left, area.left),
      bottom: Math.min(bounds.bottom, area.bottom),
      right: Math.min(bounds.right, area.right),
    };
    if (!scroller && up.scrollTop + up.clientHeight < up.scrollHeight) scroller = up;
  }
  return { bounds, scroller };
}

let nextFieldId = 1;

function Calendar(props: {
  id: string;
  chosen: string;
  anchor: () => HTMLElement | null;
  onChoose: (day: string) => void;
}) {
  const focused = useSignal(isDay(props.chosen) ? props.chosen : today());
  const picker = useRef<HTMLDivElement>(null);
  const grid = useRef<HTMLTableElement>(null);
  // Focused as the grid is drawn, so an arrow pressed right after opening moves in it.
  useLayoutEffect(() => {
    grid.current?.querySelector<HTMLButtonElement>(`button[data-day="${focused.value}"]`)?.focus();
  }, [focused.value]);
  // Drawn fixed over the page, so no scrolling pane or dialog around the field cuts it off.
  useLayoutEffect(() => {
    const place = (makeRoom: boolean) => {
      const element = picker.current;
      const anchor = props.anchor();
      if (!element || !anchor) return;
      const drawn = element.getBoundingClientRect();
      let room = roomAround(anchor);
      let box = anchor.getBoundingClientRect();
      const below = box.bottom + 6 + drawn.height;
      const fits = below <= room.bounds.bottom || box.top - 6 - drawn.height >= room.bounds.top;
      if (makeRoom && !fits && room.scroller) {
        // Scrolled up as far as it takes for the calendar to fit below, the field staying in view.
        room.scroller.scrollTop += Math.max(0, Math.min(below - room.bounds.bottom, box.top - room.bounds.top));
        room = roomAround(anchor);
        box = anchor.getBoundingClientRect();
      }
      const spot = calendarPlace(box, drawn, room.bounds);
      // The offsets count from the calendar's containing block, which a transformed ancestor
      // moves away from the window's corner.
      const originTop = drawn.top - (Number.parseFloat(element.style.top) || 0);
      const originLeft = drawn.left - (Number.parseFloat(element.style.left) || 0);
      element.style.top = `${spot.top - originTop}px`;
      element.style.left = `${spot.left - originLeft}px`;
    };
    place(true);
    const follow = () => place(false);
    window.addEventListener("resize", follow);
    window.addEventListener("scroll", follow, true);
    return () => {
      window.removeEventListener("resize", follow);
      window.removeEventListener("scroll", follow, true);
    };
  }, [focused.value.slice(0, 7)]);
  const move = (event: KeyboardEvent) => {
    const steps: Record<string, (day: string) => string> = {
      ArrowLeft: (day) => addDays(day, -1),
      ArrowRight: (day) => addDays(day, 1),
      ArrowUp: (day) => addDays(day, -7),
      ArrowDown: (day) => addDays(day, 7),
      PageUp: (day) => addMonths(day, -1),
      PageDown: (day) => addMonths(day, 1),
    };
    const step = steps[event.key];
    if (step) {
      event.preventDefault();
      focused.value = step(focused.value);
    } else if ((event.key === "Enter" || event.key === " ") && (event.target as HTMLElement).hasAttribute("data-day")) {
      // The day the keys came to, even when the focus has not caught up with a key pressed just before.
      event.preventDefault();
      props.onChoose(focused.value);
    }
  };
  const shown = focused.value;
  return (
    <div id={props.id} ref={picker} class="day-picker" role="dialog" aria-label="Choose a day" onKeyDown={move}>
      <div class="day-picker-head">
        <button
          type="button"
          class="icon-button"
          aria-label="Previous month"
          onClick={() => (focused.value = addMonths(shown, -1))}
        >
          ‹
        </button>
        <span class="day-picker-month" aria-live="polite">
          {monthLabel(shown)}
        </span>
        <button
          type="button"
          class="icon-button"
          aria-label="Next month"
          onClick={() => (focused.value = addMonths(shown, 1))}
        >
          ›
        </button>
      </div>
      <table class="day-picker-grid" role="grid" ref={grid} aria-label={monthLabel(shown)}>
        <thead>
          <tr>
            {weekdayNames.map((name) => (
              <th key={name} scope="col" abbr={name}>
                {name}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {monthWeeks(shown).map((week) => (
            <tr key={week[0]}>
              {week.map((day) => (
                <td key={day} role="gridcell" aria-selected={day === props.chosen}>
                  <button
                    type="button"
                    data-day={day}
                    class={`day-picker-day${day.startsWith(monthOf(shown).slice(0, 7)) ? "" : " outside"}${day === today() ? " today" : ""}${day === props.chosen ? " chosen" : ""}`}
                    tabIndex={day === shown ? 0 : -1}
                    aria-label={formatDay(day)}
                    onClick={() => props.onChoose(day)}
                  >
                    {Number(day.slice(8))}
                  </button>
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function DayField(props: {
  label: string;
  value: string;
  onChange: (day: string) => void;
  autoFocus?: boolean;
  required?: boolean;
  invalid?: boolean;
  describedBy?: string; // ids of texts about the field, such as its problem
  class?: string; // more classes for the field's box, for the form's layout
  emptyProblem?: string; // said under the field while it is empty: "Choose a day."
}) {
  const open = useSignal(false);
  const id = useRef(`day-field-${nextFieldId++}`).current;
  const root = useRef<HTMLDivElement>(null);
  const row = useRef<HTMLDivElement>(null);
  const toggle = useRef<HTMLButtonElement>(null);
  const close = (giveFocusBack: boolean) => {
    open.value = false;
    if (giveFocusBack) toggle.current?.focus();
  };
  // A press anywhere outside the field closes the calendar.
  useEffect(() => {
    if (!open.value) return;
    const outside = (event: PointerEvent) => {
      if (event.target instanceof Node && !root.current?.contains(event.target)) close(false);
    };
    document.addEventListener("pointerdown", outside, true);
    return () => document.removeEventListener("pointerdown", outside, true);
  }, [open.value]);
  const refusal = isDay(props.value)
    ? null
    : props.value.trim()
      ? "Write the day as YYYY-MM-DD."
      : (props.emptyProblem ?? null);
  const hint = refusal ?? (isDay(props.value) ? formatDay(props.value) : "");
  const describedBy = [props.describedBy, hint ? `${id}-hint` : undefined].filter(Boolean).join(" ");
  return (
    // biome-ignore lint/a11y/noStaticElementInteractions: Escape and the focus leaving reach the field's box from its controls
    <div
      ref={root}
      class={`field day-field${props.class ? ` ${props.class}` : ""}`}
      onKeyDown={(event) => {
        if (!open.value || event.key !== "Escape" || event.isComposing) return;
        event.preventDefault();
        event.stopPropagation();
        close(true);
      }}
      onFocusOut={(event) => {
        // Tabbing on out of the calendar closes it; the window losing the focus does not.
        const next = event.relatedTarget;
        if (open.value && next instanceof Node && !root.current?.contains(next)) close(false);
      }}
    >
      <label class="field-label" for={id}>
        {props.label}
      </label>
      <div class="day-field-row" ref={row}>
        <input
          id={id}
          class="text-input"
          type="text"
          inputMode="numeric"
          autocomplete="off"
          placeholder="YYYY-MM-DD"
          required={props.required}
          aria-invalid={props.invalid ? true : undefined}
          aria-describedby={describedBy || undefined}
          value={props.value}
          autoFocus={props.autoFocus}
          onInput={(event) => props.onChange(event.currentTarget.value)}
        />
        <button
          ref={toggle}
          type="button"
          class="button day-field-toggle"
          title="Choose day"
          aria-label="Choose day"
          aria-haspopup="dialog"
          aria-expanded={open.value}
          aria-controls={open.value ? `${id}-calendar` : undefined}
          onClick={() => (open.value = !open.value)}
        >
          <svg class="line-icon" viewBox="0 0 20 20" aria-hidden="true">
            <rect x="3" y="4.5" width="14" height="12.5" rx="2" />
            <line x1="3" y1="8.5" x2="17" y2="8.5" />
            <line x1="7" y1="2.5" x2="7" y2="6" />
            <line x1="13" y1="2.5" x2="13" y2="6" />
          </svg>
        </button>
      </div>
      {hint && (
        <span id={`${id}-hint`} class={refusal ? "field-hint field-refusal" : "field-hint"}>
          {hint}
        </span>
      )}
      {open.value && (
        <Calendar
          id={`${id}-calendar`}
          chosen={props.value}
          anchor={() => row.current}
          onChoose={(day) => {
            props.onChange(day);
            close(true);
          }}
        />
      )}
    </div>
  );
}
