// What the reminders add around every view: the bell in the top bar with the count of reminders
// due, the notices of reminders whose time passed while the app ran, and "Remind me" on a content
// block, which sets a reminder tied to that block and puts a mention of it into the block's text.
import { signal } from "@preact/signals";
import { useEffect, useRef } from "preact/hooks";
import { registerBlockAction, type BlockActionContext } from "../../editor/registry";
import { formatMoment } from "../../state/formats";
import {
  addReminder,
  closeRaised,
  dueCount,
  raised,
  reminders,
  setDismissed,
  startReminderWatch,
} from "../../state/reminders";
import type { ReminderDto } from "../../backend/commands";
import { FormDialog } from "../../ui/FormDialog";
import { sidePane } from "../../state/panes";
import { canGoTo, goToReminder, reminderPlaceName } from "../../state/reminder_places";
import { ReminderFields, draftReady, draftToSet, useReminderDraft } from "./ReminderFields";
import "./reminders.css";

export function ReminderBell() {
  useEffect(() => startReminderWatch(), [reminders.value === null]);
  const count = dueCount.value;
  const open = sidePane.value === "reminders";
  return (
    <button
      type="button"
      class={`bell${count > 0 ? " bell-due" : ""}`}
      aria-label={count === 0 ? "Reminders" : count === 1 ? "Reminders, 1 due" : `Reminders, ${count} due`}
      aria-expanded={open}
      aria-controls="side-pane"
      onClick={() => (sidePane.value = open ? null : "reminders")}
    >
      <svg class="line-icon" viewBox="0 0 20 20" aria-hidden="true">
        <path d="M10 2.5a5 5 0 0 0-5 5v2.8l-1.4 2.6a.7.7 0 0 0 .6 1.1h11.6a.7.7 0 0 0 .6-1.1L15 10.3V7.5a5 5 0 0 0-5-5Zm-2 13a2 2 0 0 0 4 0" />
      </svg>
      {count > 0 && (
        <span class="bell-count" aria-hidden="true">
          {count > 99 ? "99+" : count}
        </span>
      )}
    </button>
  );
}

// While notices of reminders show, the view starts below them (the room is kept in --raised-room),
// so they cover none of it.
function useRoomBelow(region: { current: HTMLElement | null }, shown: boolean): void {
  useEffect(() => {
    const element = region.current;
    if (!shown || !element) return;
    const root = document.documentElement;
    const keep = () => {
      const content = document.getElementById("content");
      const top = content ? content.getBoundingClientRect().top : 0;
      root.style.setProperty("--raised-room", `${Math.ceil(element.getBoundingClientRect().bottom - top) + 16}px`);
    };
    const watch = new ResizeObserver(keep);
    watch.observe(element);
    keep();
    root.classList.add("with-raised-reminders");
    return () => {
      watch.disconnect();
      root.classList.remove("with-raised-reminders");
      root.style.removeProperty("--raised-room");
    };
  }, [shown]);
}

function RaisedReminders() {
  const list = raised.value;
  const region = useRef<HTMLDivElement>(null);
  useRoomBelow(region, list.length > 0);
  if (list.length === 0) return null;
  return (
    <div class="raised-reminders" role="region" aria-label="Reminders due now" ref={region}>
      {list.map((reminder) => {
        const named = reminder.message || "(no message)";
        const where = reminderPlaceName(reminder, true);
        return (
          <div class="raised-reminder" key={reminder.id} data-id={reminder.id}>
            <span class="raised-icon" aria-hidden="true" />
            <div class="raised-text">
              <span class="raised-title">Reminder</span>
              <span class="raised-message">{named}</span>
              <span class="raised-when">
                {formatMoment(reminder.triggerAt)}
                {where ? ` · ${where}` : ""}
              </span>
            </div>
            <div class="raised-actions">
              {canGoTo(reminder) && (
                <button
                  type="button"
                  class="button-quiet small"
                  onClick={() => {
                    closeRaised(reminder.id);
                    goToReminder(reminder);
                  }}
                >
                  Go to
                </button>
              )}
              <button type="button" class="button small" onClick={() => setDismissed(reminder, true)}>
                Dismiss
              </button>
              <button
                type="button"
                class="icon-button"
                aria-label={`Close the notice of “${named}”`}
                onClick={() => closeRaised(reminder.id)}
              >
                ×
              </button>
            </div>
          </div>
        );
      })}
    </div>
  );
}

// ---- Remind me ----

const remindOn = signal<BlockActionContext | null>(null);

registerBlockAction({
  id: "remind-me",
  label: "Remind me…",
  run: (context) => {
    remindOn.value = context;
  },
});

function RemindMeDialog({ context }: { context: BlockActionContext }) {
  const draft = useReminderDraft();
  const close = () => (remindOn.value = null);
  let created: ReminderDto | undefined;
  const send = async () => {
    const at = draftToSet(draft);
    if (at === null) return false;
    const place = {
      projectId: context.projectId,
      nodeId: context.nodeId,
      contextId: context.contextId,
      contextType: context.contextType,
    };
    created = await addReminder(place, draft.message.value, at);
    return created !== undefined;
  };
  const done = () => {
    close();
    if (!created) return;
    context.insertMention("reminderMention", {
      dismissed: created.dismissed,
      id: created.id,
      message: created.message,
      triggerAt: created.triggerAt,
    });
  };
  return (
    <FormDialog
      title="Remind me"
      submitLabel="Set reminder"
      formClass=""
      noValidate
      ready={draftReady(draft)}
      onSubmit={send}
      onSubmitted={done}
      onClose={close}
    >
      <ReminderFields draft={draft} autofocus />
      <p class="panel-note">The reminder points back to this block, and a mention of it goes into the block's text.</p>
    </FormDialog>
  );
}

export function ReminderLayer() {
  return (
    <>
      <RaisedReminders />
      {remindOn.value && <RemindMeDialog context={remindOn.value} />}
    </>
  );
}
