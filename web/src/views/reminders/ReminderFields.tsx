// The fields of a reminder: its message, and the day and time it is due in the local calendar,
// read into the text the backend takes (whole seconds with the local offset). A moment already gone
// is not set (it would go off at once): the form says so and offers the same time on the next day
// it is still ahead, unless it is the moment the reminder already had.
import { useSignal, type Signal } from "@preact/signals";
import { useRef } from "preact/hooks";
import { addDays, isDay, today, localMomentText, localParts } from "../../state/time_and_order";
import { DayField } from "../../ui/DayField";
import { clockTime, TimeField } from "../../ui/TimeField";
import { focusOnMount } from "../../ui/focus";

export interface ReminderDraft {
  message: Signal<string>;
  day: Signal<string>;
  time: Signal<string>; // as typed in the time field
  stored: { day: string; time: string } | null; // the moment the reminder has, when changing one
  checkedAt: Signal<number>; // when the moment was last compared with the clock
}

const pad = (value: number) => String(value).padStart(2, "0");

// The next whole hour from `now`, as a day and a time.
export function nextHour(now = new Date()): { day: string; time: string } {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate(), now.getHours() + 1, 0, 0);
  return { day: today(next), time: `${pad(next.getHours())}:${pad(next.getMinutes())}` };
}

// A draft holding `message` and `triggerAt` (a stored time), or the next whole hour.
export function useReminderDraft(message = "", triggerAt?: string): ReminderDraft {
  const stored = (triggerAt && localParts(triggerAt)) || null;
  const start = stored ?? nextHour();
  return {
    message: useSignal(message),
    day: useSignal(start.day),
    time: useSignal(start.time),
    stored,
    checkedAt: useSignal(Date.now()),
  };
}

// The time the draft names, or null with the fields left as they are when it names none.
export function draftMoment(draft: ReminderDraft): string | null {
  const time = clockTime(draft.time.value);
  return time === null ? null : localMomentText(draft.day.value, time);
}

// Whether the draft names a moment already gone (and not the one the reminder already has).
export function draftPassed(draft: ReminderDraft, now = Date.now()): boolean {
  const time = clockTime(draft.time.value);
  if (time === null || !isDay(draft.day.value)) return false;
  if (draft.stored && draft.stored.day === draft.day.value && draft.stored.time === time) return false;
  const [year = 0, month = 1, day = 1] = draft.day.value.split("-").map(Number);
  const [hours = 0, minutes = 0] = time.split(":").map(Number);
  return new Date(year, month - 1, day, hours, minutes).getTime() <= now;
}

// The moment to set: what the draft names, while it is ahead. A form left open past its moment is
// drawn again to say so, rather than setting it.
export function draftToSet(draft: ReminderDraft): string | null {
  draft.checkedAt.value = Date.now();
  return draftPassed(draft) ? null : draftMoment(draft);
}

// Whether the draft can be set as it stands.
export function draftReady(draft: ReminderDraft): boolean {
  return draftMoment(draft) !== null && !draftPassed(draft);
}

// The next day, from today, on which `time` is still ahead.
function nextDayAhead(time: string, now = new Date()): string {
  const [hours = 0, minutes = 0] = time.split(":").map(Number);
  const ahead = hours * 60 + minutes > now.getHours() * 60 + now.getMinutes();
  return ahead ? today(now) : addDays(today(now), 1);
}

// The time of day the draft names ("HH:MM"), or null.
export function draftTime(draft: ReminderDraft): string | null {
  return clockTime(draft.time.value);
}

let nextFieldsId = 1;

export function ReminderFields({ draft, autofocus }: { draft: ReminderDraft; autofocus?: boolean }) {
  const id = useRef(`reminder-fields-${nextFieldsId++}`).current;
  const time = clockTime(draft.time.value);
  void draft.checkedAt.value; // drawn again whenever the moment is checked on setting
  const passed = draftPassed(draft);
  const offered = time !== null && passed ? nextDayAhead(time) : null;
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
          emptyProblem="Choose a day."
          invalid={!isDay(draft.day.value)}
          value={draft.day.value}
          onChange={(day) => (draft.day.value = day)}
        />
        <TimeField
          label="Time"
          required
          describedBy={passed ? `${id}-passed` : undefined}
          value={draft.time.value}
          onChange={(typed) => (draft.time.value = typed)}
        />
      </div>
      {passed && time !== null && offered !== null && (
        <div id={`${id}-passed`} class="field-problem reminder-passed" role="status">
          <span>
            {draft.day.value === today() ? `${time} today has already passed.` : "That moment has already passed."}
          </span>{" "}
          <button
            type="button"
            class="button"
            onClick={(event) => {
              const form = event.currentTarget.closest("form");
              draft.day.value = offered;
              // The offer goes once taken: the keyboard goes on to setting the reminder.
              requestAnimationFrame(() =>
                form?.querySelector<HTMLElement>('button[type="submit"]:not([disabled])')?.focus(),
              );
            }}
          >
            {offered === today() ? `Today at ${time}` : `Tomorrow at ${time}`}
          </button>
        </div>
      )}
    </div>
  );
}
