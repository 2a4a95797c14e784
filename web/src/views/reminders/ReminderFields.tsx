// The fields of a reminder: its message, and the day and time it is due in the local calendar,
// read into the text the backend takes (whole seconds with the local offset).
import { useSignal, type Signal } from "@preact/signals";
import { useRef } from "preact/hooks";
import { today, localMomentText, localParts } from "../../state/time_and_order";
import { DayField } from "../../ui/DayField";
import { clockTime, TimeField } from "../../ui/TimeField";
import { focusOnMount } from "../../ui/focus";

export interface ReminderDraft {
  message: Signal<string>;
  day: Signal<string>;
  time: Signal<string>; // as typed in the time field
}

const pad = (value: number) => String(value).padStart(2, "0");

// The next whole hour from `now`, as a day and a time.
export function nextHour(now = new Date()): { day: string; time: string } {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate(), now.getHours() + 1, 0, 0);
  return { day: today(next), time: `${pad(next.getHours())}:${pad(next.getMinutes())}` };
}

// A draft holding `message` and `triggerAt` (a stored time), or the next whole hour.
export function useReminderDraft(message = "", triggerAt?: string): ReminderDraft {
  const start = (triggerAt && localParts(triggerAt)) || nextHour();
  return { message: useSignal(message), day: useSignal(start.day), time: useSignal(start.time) };
}

// The time the draft names, or null with the fields left as they are when it names none.
export function draftMoment(draft: ReminderDraft): string | null {
  const time = clockTime(draft.time.value);
  return time === null ? null : localMomentText(draft.day.value, time);
}

// The time of day the draft names ("HH:MM"), or null.
export function draftTime(draft: ReminderDraft): string | null {
  return clockTime(draft.time.value);
}

let nextFieldsId = 1;

export function ReminderFields({ draft, autofocus }: { draft: ReminderDraft; autofocus?: boolean }) {
  const id = useRef(`reminder-fields-${nextFieldsId++}`).current;
  const invalid = draftMoment(draft) === null;
  return (
    <div class="reminder-fields">
      <label class="field">
        <span class="field-label">Message</span>
        <input
          class="text-input"
          type="text"
          autocomplete="off"
          autoFocus={autofocus}
          ref={autofocus ? focusOnMount : undefined}
          placeholder="What to remember"
          value={draft.message.value}
          onInput={(event) => (draft.message.value = event.currentTarget.value)}
        />
      </label>
      <div class="field-pair">
        <DayField
          label="Day"
          required
          describedBy={invalid ? `${id}-problem` : undefined}
          value={draft.day.value}
          onChange={(day) => (draft.day.value = day)}
        />
        <TimeField
          label="Time"
          required
          describedBy={invalid ? `${id}-problem` : undefined}
          value={draft.time.value}
          onChange={(time) => (draft.time.value = time)}
        />
      </div>
      {invalid && (
        <p id={`${id}-problem`} class="field-problem">
          Choose a day and a time.
        </p>
      )}
    </div>
  );
}
