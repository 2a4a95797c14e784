// A day written as "YYYY-MM-DD", typed or chosen from a month's calendar. What is typed is sent
// as it is, so a day the backend cannot read comes back with the backend's own text. The calendar
// is a grid worked by the keyboard: arrows move by days and weeks, Page Up and Page Down by
// months, Enter takes the day, Escape closes it.
import { useSignal } from "@preact/signals";
import { useEffect, useRef } from "preact/hooks";
import { addDays, addMonths, isDay, monthOf, monthWeeks, today } from "../../state/time_and_order";
import { formatDay } from "../../state/formats";

const monthFormat = new Intl.DateTimeFormat(undefined, { month: "long", year: "numeric", timeZone: "UTC" });
const weekdayFormat = new Intl.DateTimeFormat(undefined, { weekday: "short", timeZone: "UTC" });
const weekdayNames = Array.from({ length: 7 }, (_, index) => weekdayFormat.format(Date.UTC(2024, 0, 1 + index)));

function monthLabel(day: string): string {
  const [year = 1970, month = 1] = day.split("-").map(Number);
  const moment = new Date(0);
  moment.setUTCFullYear(year, month - 1, 1);
  return monthFormat.format(moment);
}

let nextFieldId = 1;

function Calendar(props: { chosen: string; onChoose: (day: string) => void; onClose: () => void }) {
  const focused = useSignal(isDay(props.chosen) ? props.chosen : today());
  const grid = useRef<HTMLTableElement>(null);
  useEffect(() => {
    grid.current?.querySelector<HTMLButtonElement>(`button[data-day="${focused.value}"]`)?.focus();
  }, [focused.value]);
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
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      props.onClose();
    }
  };
  const shown = focused.value;
  return (
    <div class="day-picker" role="dialog" aria-label="Choose a day" onKeyDown={move}>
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
}) {
  const open = useSignal(false);
  const id = useRef(`day-field-${nextFieldId++}`).current;
  const toggle = useRef<HTMLButtonElement>(null);
  const close = () => {
    open.value = false;
    toggle.current?.focus();
  };
  return (
    <div class="field day-field">
      <label class="field-label" for={id}>
        {props.label}
      </label>
      <div class="day-field-row">
        <input
          id={id}
          class="text-input"
          type="text"
          inputMode="numeric"
          autocomplete="off"
          placeholder="YYYY-MM-DD"
          value={props.value}
          autoFocus={props.autoFocus}
          onInput={(event) => props.onChange(event.currentTarget.value)}
        />
        <button
          ref={toggle}
          type="button"
          class="button"
          aria-haspopup="dialog"
          aria-expanded={open.value}
          onClick={() => (open.value = !open.value)}
        >
          Choose day
        </button>
      </div>
      {isDay(props.value) && <span class="field-hint">{formatDay(props.value)}</span>}
      {open.value && (
        <Calendar
          chosen={props.value}
          onChoose={(day) => {
            props.onChange(day);
            close();
          }}
          onClose={close}
        />
      )}
    </div>
  );
}
