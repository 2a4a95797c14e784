// A time of day written as "HH:MM" on the 24-hour clock, typed as people write times ("0930",
// "930", "9:30", "9.30", "9h30", "09 30", a lone hour "9", or with "am" or "pm": "9:30 pm") and
// read back below as the field's own "HH:MM". Anything else is refused with the reason beside the
// field, never turned into another time. Up and Down step the hour or the minute the caret is in,
// around the clock.
import { useRef } from "preact/hooks";

const pad = (value: number) => String(value).padStart(2, "0");

export type ClockReading = { time: string } | { problem: string };

const shapeProblem = "Write the time as HH:MM, such as 09:30.";

// The hour and the minutes, with what divides them: ":", ".", "h", a space, or nothing ("0930"); or
// a lone hour. Then, apart or not, "am" or "pm" (also "a.m.", "p.m.", "a", "p").
const clockShape = /^(\d{1,2})(?:(?:[:.hH]|\s+)(\d{1,2})|(\d{2}))?\s*(?:([aApP])\.?\s*(?:[mM]\.?)?)?$/;

// What a typed time says: the time as "HH:MM", or why it is none.
export function readClock(typed: string): ClockReading {
  const text = typed.trim();
  if (text === "") return { problem: "Write a time as HH:MM." };
  // "930": the last two digits are the minutes.
  const joined = /^(\d)(\d{2})\s*([aApP]\.?\s*(?:[mM]\.?)?)?$/.exec(text);
  const found = joined ? clockShape.exec(`${joined[1]}:${joined[2]}${joined[3] ?? ""}`) : clockShape.exec(text);
  if (!found) return { problem: shapeProblem };
  const minutesText = found[2] ?? found[3];
  if (minutesText !== undefined && minutesText.length !== 2)
    return { problem: "Write the minutes with two digits, such as 09:05." };
  let hours = Number(found[1]);
  const minutes = Number(minutesText ?? 0);
  const half = found[4]?.toLowerCase();
  if (half) {
    if (hours < 1 || hours > 12) return { problem: "With am or pm, the hour goes from 1 to 12." };
    hours = (hours % 12) + (half === "p" ? 12 : 0);
  } else if (hours > 23) {
    return { problem: "The hour goes from 00 to 23." };
  }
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
  // Read back in the field's own form: what "9.30 pm" will be stored as.
  const hint = problem ?? ("time" in reading ? reading.time : "");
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
        autocomplete="off"
        spellcheck={false}
        placeholder="HH:MM"
        maxLength={12}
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
          // The caret within the hour's digits (before what divides them from the minutes, or
          // before the last two digits of "0930") steps the hour.
          const caret = input.selectionStart ?? props.value.length;
          const text = props.value.trim();
          const digits = /^\d+/.exec(text)?.[0] ?? "";
          const hourEnd = digits.length >= 3 ? digits.length - 2 : digits.length;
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
