// A time of day written as "HH:MM" on the 24-hour clock, typed as the person likes to type it
// ("0930", "930", "9:30" or "09:30") and read back below in the page's own time style. Anything
// else is refused with the reason beside the field, never turned into another time. Up and Down
// step the hour or the minute the caret is in, around the clock.
import { useRef } from "preact/hooks";

const timeFormat = new Intl.DateTimeFormat(undefined, { hour: "numeric", minute: "2-digit", timeZone: "UTC" });

const pad = (value: number) => String(value).padStart(2, "0");

export type ClockReading = { time: string } | { problem: string };

// What a typed time says: the time as "HH:MM", or why it is none.
export function readClock(typed: string): ClockReading {
  const text = typed.trim();
  if (text === "") return { problem: "Write a time as HH:MM." };
  const found = /^(\d{1,2}):(\d{2})$/.exec(text) ?? /^(\d{1,2})(\d{2})$/.exec(text);
  if (!found) return { problem: "Write the time as HH:MM, such as 09:30." };
  const hours = Number(found[1]);
  const minutes = Number(found[2]);
  if (hours > 23) return { problem: "The hour goes from 00 to 23." };
  if (minutes > 59) return { problem: "The minutes go from 00 to 59." };
  return { time: `${pad(hours)}:${pad(minutes)}` };
}

// The time a typed text names ("HH:MM"), or null.
export function clockTime(typed: string): string | null {
  const reading = readClock(typed);
  return "time" in reading ? reading.time : null;
}

// `time` ("HH:MM") moved by `count` hours or minutes, around the clock.
export function stepClock(time: string, part: "hour" | "minute", count: number): string {
  const [hours = 0, minutes = 0] = time.split(":").map(Number);
  const day = 24 * 60;
  const total = (((hours * 60 + minutes + count * (part === "hour" ? 60 : 1)) % day) + day) % day;
  return `${pad(Math.floor(total / 60))}:${pad(total % 60)}`;
}

// A time ("HH:MM") in the page's time style ("9:30 AM" or "09:30", as the person's language has it).
export function formatClock(time: string): string {
  const [hours = 0, minutes = 0] = time.split(":").map(Number);
  return timeFormat.format(Date.UTC(2024, 0, 1, hours, minutes));
}

let nextFieldId = 1;

export function TimeField(props: {
  label: string;
  value: string; // as typed
  onChange: (typed: string) => void;
  required?: boolean;
  describedBy?: string; // ids of texts about the field, such as the form's problem
}) {
  const id = useRef(`time-field-${nextFieldId++}`).current;
  const reading = readClock(props.value);
  const problem = "problem" in reading ? reading.problem : null;
  const hint = problem ?? formatClock("time" in reading ? reading.time : "");
  const describedBy = [`${id}-hint`, props.describedBy].filter(Boolean).join(" ");
  return (
    <div class="field time-field">
      <label class="field-label" for={id}>
        {props.label}
      </label>
      <input
        id={id}
        class="text-input"
        type="text"
        inputMode="numeric"
        autocomplete="off"
        spellcheck={false}
        placeholder="HH:MM"
        maxLength={8}
        required={props.required}
        aria-invalid={problem ? true : undefined}
        aria-describedby={describedBy}
        value={props.value}
        onInput={(event) => props.onChange(event.currentTarget.value)}
        onKeyDown={(event) => {
          if ((event.key !== "ArrowUp" && event.key !== "ArrowDown") || event.altKey || event.ctrlKey) return;
          const time = clockTime(props.value);
          if (time === null) return;
          event.preventDefault();
          const input = event.currentTarget;
          // The caret before the colon (or within the hour's digits of "0930") steps the hour.
          const caret = input.selectionStart ?? props.value.length;
          const text = props.value.trim();
          const colon = text.indexOf(":");
          const hourEnd = colon >= 0 ? colon : text.length - 2;
          const part = caret <= hourEnd ? "hour" : "minute";
          const next = stepClock(time, part, event.key === "ArrowUp" ? 1 : -1);
          props.onChange(next);
          input.value = next;
          const at = part === "hour" ? 2 : 5;
          input.setSelectionRange(at, at);
        }}
        onBlur={(event) => {
          // Written out whole once left, so the field shows what will be stored.
          const time = clockTime(event.currentTarget.value);
          if (time !== null && time !== props.value) props.onChange(time);
        }}
      />
      <span id={`${id}-hint`} class={problem ? "field-hint field-refusal" : "field-hint"}>
        {hint}
      </span>
    </div>
  );
}
