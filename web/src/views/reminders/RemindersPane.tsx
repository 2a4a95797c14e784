// The reminder panel in the side pane: the reminders of the chosen project or of all (the choice
// is saved), those due and overdue first, then the upcoming ones, then the dismissed ones; setting
// a new one, changing its message and time, dismissing, bringing back, deleting, and going to the
// page and block it was set on. The panel takes the focus as it opens, a few keys from its first
// control, and gives it back to the bell as it closes.
import { useSignal } from "@preact/signals";
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import type { ReminderDto } from "../../backend/commands";
import { formatMoment } from "../../state/formats";
import { localParts } from "../../state/time_and_order";
import { projectNamed, projects } from "../../state/projects";
import {
  addReminder,
  choosePanelProject,
  editReminder,
  loadPanelProject,
  loadReminders,
  nowhere,
  panelOrder,
  panelProject,
  reminders,
  removeReminder,
  setDismissed,
  watchedUntil,
} from "../../state/reminders";
import { ConfirmDialog } from "../../ui/ConfirmDialog";
import { useSubmission } from "../../ui/submission";
import { canGoTo, goToReminder, reminderPlaceName } from "../../state/reminder_places";
import { ReminderFields, draftReady, draftTime, draftToSet, useReminderDraft } from "./ReminderFields";
import { SubmitButton } from "../../ui/SubmitButton";
import { focusWhenShown, useFocusReturn } from "../../ui/focus";
import { useRowsDrawn } from "../../ui/first_screenful";

function NewReminder({ projectId, onDone }: { projectId: string; onDone: () => void }) {
  const draft = useReminderDraft();
  const { busy, submit } = useSubmission(async () => {
    const at = draftToSet(draft);
    return at !== null && (await addReminder({ ...nowhere, projectId }, draft.message.value, at)) !== undefined;
  }, onDone);
  return (
    <form class="reminder-form" aria-label="New reminder" noValidate onSubmit={submit}>
      <ReminderFields draft={draft} autofocus />
      <div class="button-row">
        <SubmitButton class="button-primary" disabled={busy.value || !draftReady(draft)}>
          Set reminder
        </SubmitButton>
        <button type="button" class="button-quiet" onClick={onDone}>
          Cancel
        </button>
      </div>
    </form>
  );
}

function EditReminder({ reminder, onDone }: { reminder: ReminderDto; onDone: () => void }) {
  const draft = useReminderDraft(reminder.message, reminder.triggerAt);
  const { busy, submit } = useSubmission(async () => {
    const stored = localParts(reminder.triggerAt);
    // A day and time left as they were keep the stored text, its seconds and its offset.
    const unchanged = stored && stored.day === draft.day.value && stored.time === draftTime(draft);
    const at = unchanged ? reminder.triggerAt : draftToSet(draft);
    return at !== null && (await editReminder(reminder.id, draft.message.value, at));
  }, onDone);
  return (
    <form class="reminder-form" aria-label={`Change the reminder “${reminder.message}”`} noValidate onSubmit={submit}>
      <ReminderFields draft={draft} autofocus />
      <div class="button-row">
        <SubmitButton class="button-primary" disabled={busy.value || !draftReady(draft)}>
          Save
        </SubmitButton>
        <button type="button" class="button-quiet" onClick={onDone}>
          Cancel
        </button>
      </div>
    </form>
  );
}

function ReminderRow({ reminder, due, showProject }: { reminder: ReminderDto; due: boolean; showProject: boolean }) {
  const editing = useSignal(false);
  const deleting = useSignal(false);
  const named = reminder.message || "(no message)";
  const where = reminderPlaceName(reminder, showProject);
  if (editing.value) {
    return (
      <li class="reminder reminder-editing">
        <EditReminder
          reminder={reminder}
          onDone={() => {
            editing.value = false;
            focusWhenShown(() =>
              document.querySelector<HTMLElement>(`.reminder[data-id="${CSS.escape(reminder.id)}"] .reminder-edit`),
            );
          }}
        />
      </li>
    );
  }
  return (
    <li
      class={`reminder${due ? " reminder-due" : ""}${reminder.dismissed ? " reminder-dismissed" : ""}`}
      data-id={reminder.id}
    >
      <div class="reminder-main">
        <span class="reminder-message">{named}</span>
        <span class="reminder-when">
          {due && <span class="badge badge-overdue">Due</span>}
          <time dateTime={reminder.triggerAt}>{formatMoment(reminder.triggerAt)}</time>
        </span>
        {where && <span class="reminder-where">{where}</span>}
      </div>
      <div class="reminder-actions">
        {canGoTo(reminder) && (
          <button
            type="button"
            class="button-quiet small"
            aria-label={`Go to where “${named}” was set`}
            onClick={() => goToReminder(reminder)}
          >
            Go to
          </button>
        )}
        {reminder.dismissed ? (
          <button
            type="button"
            class="button-quiet small"
            aria-label={`Bring back “${named}”`}
            onClick={() => setDismissed(reminder, false)}
          >
            Bring back
          </button>
        ) : (
          <>
            <button
              type="button"
              class="button-quiet small reminder-edit"
              aria-label={`Edit “${named}”`}
              onClick={() => (editing.value = true)}
            >
              Edit
            </button>
            <button
              type="button"
              class="button-quiet small"
              aria-label={`Dismiss “${named}”`}
              onClick={() => setDismissed(reminder, true)}
            >
              Dismiss
            </button>
          </>
        )}
        <button
          type="button"
          class="button-quiet small"
          aria-label={`Delete “${named}”`}
          onClick={() => (deleting.value = true)}
        >
          Delete
        </button>
      </div>
      {deleting.value && (
        <ConfirmDialog
          title="Delete this reminder?"
          keepLabel="Keep it"
          confirmLabel="Delete reminder"
          onConfirm={() => removeReminder(reminder)}
          onClose={() => (deleting.value = false)}
        >
          <p>
            “{named}”, {formatMoment(reminder.triggerAt)}. A mention of it in a page stays, showing that the reminder no
            longer exists.
          </p>
        </ConfirmDialog>
      )}
    </li>
  );
}

// A group draws this many rows, and as many more each time the person asks: thousands of reminders
// drawn at once would hold the pane's opening for seconds.
const rowsAtOnce = 50;

function Group({
  title,
  list,
  due,
  showProject,
}: {
  title: string;
  list: ReminderDto[];
  due: boolean;
  showProject: boolean;
}) {
  const shown = useSignal(rowsAtOnce);
  const listRef = useRef<HTMLUListElement>(null);
  const drawn = useRowsDrawn(list.length > 0, Math.min(list.length, shown.value));
  if (list.length === 0) return null;
  const id = `reminders-${title.toLowerCase()}`;
  const left = list.length - shown.value;
  const showMore = () => {
    const first = shown.value;
    shown.value = first + rowsAtOnce;
    // The focus goes on to the first row just shown, as the button may go with the last of them.
    focusWhenShown(() => listRef.current?.children[first]?.querySelector<HTMLElement>("button, a[href]"), 4, true);
  };
  return (
    <section class="reminder-group" aria-labelledby={id}>
      <h3 id={id} class="reminder-group-title">
        {title} <span class="count">{list.length}</span>
      </h3>
      <ul class="reminder-list" aria-labelledby={id} ref={listRef}>
        {list.slice(0, Math.min(shown.value, drawn)).map((reminder) => (
          <ReminderRow key={reminder.id} reminder={reminder} due={due} showProject={showProject} />
        ))}
      </ul>
      {left > 0 && (
        <button type="button" class="button-quiet reminder-more" onClick={showMore}>
          Show {Math.min(left, rowsAtOnce)} more of {left}
        </button>
      )}
    </section>
  );
}

export function RemindersPane({ onClose }: { onClose: () => void }) {
  const adding = useSignal(false);
  const title = useRef<HTMLHeadingElement>(null);
  const pane = useRef<HTMLDivElement>(null);
  useFocusReturn(() => document.querySelector<HTMLElement>("button.bell"));
  useEffect(() => {
    void loadReminders();
    if (panelProject.value === null) void loadPanelProject();
  }, []);
  // The heading takes the focus as the pane is drawn, so Tab pressed at once moves inside it.
  useLayoutEffect(() => title.current?.focus({ preventScroll: true }), []);
  // The form, once set or cancelled, gives the focus back to the button that opens it again.
  const stopAdding = () => {
    adding.value = false;
    focusWhenShown(() => pane.current?.querySelector<HTMLElement>(".new-reminder"));
  };
  const stored = panelProject.value ?? "";
  // A stored project that no longer exists shows every project's reminders.
  const chosen = stored !== "" && projectNamed(stored) ? stored : "";
  const order = reminders.value ? panelOrder(reminders.value, chosen, watchedUntil.value) : null;
  const empty = order && order.due.length + order.upcoming.length + order.dismissed.length === 0;
  return (
    <div class="pane reminders-pane" ref={pane}>
      <div class="pane-head">
        <h2 class="pane-title" id="reminders-pane-title" tabIndex={-1} ref={title}>
          Reminders
        </h2>
        <button type="button" class="icon-button" aria-label="Close reminders" onClick={onClose}>
          ×
        </button>
      </div>
      <label class="field">
        <span class="field-label">Project</span>
        <select class="select" value={chosen} onChange={(event) => choosePanelProject(event.currentTarget.value)}>
          <option value="">All projects</option>
          {(projects.value ?? []).map((project) => (
            <option key={project.id} value={project.id}>
              {project.name}
            </option>
          ))}
        </select>
      </label>
      {adding.value ? (
        <NewReminder projectId={chosen} onDone={stopAdding} />
      ) : (
        <button type="button" class="button new-reminder" onClick={() => (adding.value = true)}>
          New reminder
        </button>
      )}
      {order === null ? (
        <p class="empty-note">Loading…</p>
      ) : empty ? (
        <p class="empty-note">{chosen ? "This project has no reminders." : "No reminders yet."}</p>
      ) : (
        <>
          <Group title="Due" list={order.due} due showProject={chosen === ""} />
          <Group title="Upcoming" list={order.upcoming} due={false} showProject={chosen === ""} />
          <Group title="Dismissed" list={order.dismissed} due={false} showProject={chosen === ""} />
        </>
      )}
    </div>
  );
}
