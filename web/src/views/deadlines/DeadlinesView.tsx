// A project's deadlines: listed by date with the days left, created and changed (name, day,
// description), marked done, and deleted after a confirmation that lists where the deadline is
// mentioned and the tasks tied to it.
import { useSignal, type Signal } from "@preact/signals";
import { useEffect, useRef } from "preact/hooks";
import type { DeadlineDto } from "../../backend/commands";
import { dayOf, daysBetween, today, isDay } from "../../state/time_and_order";
import { daysLeftText, formatDay } from "../../state/formats";
import {
  addDeadline,
  deadlineUsage,
  editDeadline,
  loadProjectDeadlines,
  markDeadlineDone,
  projectDeadlines,
  removeDeadline,
  type DeadlineUsage,
} from "../../state/deadlines";
import { contextRoute } from "../../state/places";
import { navigate, routeHash } from "../../state/router";
import { ConfirmDialog } from "../../ui/ConfirmDialog";
import { useSubmission } from "../../ui/submission";
import type { ProjectViewProps } from "../../state/projects";
import "./deadlines.css";
import { SubmitButton } from "../../ui/SubmitButton";
import { focusOnMount } from "../../ui/focus";
import { DayField } from "../../ui/DayField";

interface DeadlineDraft {
  name: Signal<string>;
  day: Signal<string>; // "YYYY-MM-DD"
  description: Signal<string>;
}

function useDeadlineDraft(name: string, day: string, description: string): DeadlineDraft {
  return { name: useSignal(name), day: useSignal(day), description: useSignal(description) };
}

function DeadlineFields({
  draft,
  autofocus,
  compact,
}: {
  draft: DeadlineDraft;
  autofocus?: boolean;
  compact?: boolean;
}) {
  return (
    <div class="deadline-fields">
      <label class="field field-name">
        <span class="field-label">Name</span>
        <input
          class="text-input"
          type="text"
          autocomplete="off"
          autoFocus={autofocus}
          ref={autofocus ? focusOnMount : undefined}
          placeholder="Beta release"
          value={draft.name.value}
          onInput={(event) => (draft.name.value = event.currentTarget.value)}
        />
      </label>
      <DayField
        label="Day"
        class="field-day"
        required
        value={draft.day.value}
        onChange={(day) => (draft.day.value = day)}
      />
      <label class="field field-description">
        <span class="field-label">Description</span>
        <textarea
          class="text-input"
          rows={compact ? 1 : 2}
          placeholder="What is due (optional)"
          value={draft.description.value}
          onInput={(event) => (draft.description.value = event.currentTarget.value)}
        />
      </label>
    </div>
  );
}

function NewDeadline({ projectId }: { projectId: string }) {
  const draft = useDeadlineDraft("", today(), "");
  const { name, day, description } = draft;
  const form = useRef<HTMLFormElement>(null);
  const ready = name.value.trim() !== "" && isDay(day.value);
  const { submit } = useSubmission(
    async () =>
      ready &&
      (await addDeadline(projectId, { name: name.value.trim(), day: day.value, description: description.value })) !==
        undefined,
    () => {
      name.value = "";
      description.value = "";
      // Ready for the next one: the focus goes to the name, before the button it was on (once
      // pressed, with the name cleared) can no longer be used.
      form.current?.querySelector<HTMLElement>(".field-name input")?.focus();
    },
  );
  // The button follows the fields, where Tab reaches it next, and is not disabled while the
  // deadline is sent (which would drop the focus); a second Enter then sends nothing.
  return (
    <section class="panel deadline-new" aria-labelledby="new-deadline-heading">
      <div class="panel-head">
        <h2 id="new-deadline-heading" class="panel-title">
          New deadline
        </h2>
      </div>
      <form ref={form} id="new-deadline-form" class="deadline-form deadline-form-new" onSubmit={submit}>
        <DeadlineFields draft={draft} compact />
        <div class="button-row">
          <SubmitButton class="button-primary" disabled={!ready}>
            Create deadline
          </SubmitButton>
        </div>
      </form>
    </section>
  );
}

function EditDeadline({ deadline, onDone }: { deadline: DeadlineDto; onDone: () => void }) {
  const draft = useDeadlineDraft(deadline.name, dayOf(deadline.date) ?? "", deadline.description);
  const { name, day, description } = draft;
  const ready = isDay(day.value);
  const { busy, submit } = useSubmission(
    async () =>
      ready &&
      (await editDeadline(deadline, { name: name.value.trim(), day: day.value, description: description.value })),
    onDone,
  );
  return (
    <form
      class="deadline-form"
      aria-label={`Change the deadline “${deadline.name}”`}
      onSubmit={submit}
      onKeyDown={(event) => {
        if (event.key === "Escape") {
          event.preventDefault();
          onDone();
        }
      }}
    >
      <DeadlineFields draft={draft} autofocus />
      <div class="button-row">
        <SubmitButton class="button-primary" disabled={!ready || busy.value}>
          Save
        </SubmitButton>
        <button type="button" class="button-quiet" onClick={onDone}>
          Cancel
        </button>
      </div>
    </form>
  );
}

const referenceNouns: Record<string, string> = { wiki: "Wiki page", meeting: "Meeting note", topic: "Topic" };

function DeleteDeadline({ deadline, onClose }: { deadline: DeadlineDto; onClose: () => void }) {
  const usage = useSignal<DeadlineUsage | null>(null);
  useEffect(() => {
    let current = true;
    void deadlineUsage(deadline).then((found) => {
      if (current) usage.value = found;
    });
    return () => {
      current = false;
    };
  }, [deadline.id]);
  const found = usage.value;
  return (
    <ConfirmDialog
      title={`Delete “${deadline.name}”?`}
      keepLabel="Keep the deadline"
      confirmLabel="Delete deadline"
      wide
      ready={found !== null}
      onConfirm={() => removeDeadline(deadline)}
      onClose={onClose}
    >
      {found === null ? (
        <p>Looking for where the deadline is used…</p>
      ) : (
        <>
          {found.references === null ? (
            <p class="warning-note">Couldn't look for mentions of the deadline: {found.referencesProblem}</p>
          ) : found.references.length === 0 ? (
            <p>No page, meeting note or topic mentions it.</p>
          ) : (
            <>
              <p>It is mentioned in these; their mentions stay and show that the deadline no longer exists:</p>
              <ul class="usage-list" aria-label="Where the deadline is mentioned">
                {found.references.map((reference) => (
                  <li key={`${reference.resourceType}:${reference.resourceId}`}>
                    <span class="usage-kind">{referenceNouns[reference.resourceType] ?? reference.resourceType}</span>
                    <a
                      href={routeHash(contextRoute(reference.resourceType, reference.resourceId, deadline.projectId))}
                      onClick={(event) => {
                        event.preventDefault();
                        onClose();
                        navigate(contextRoute(reference.resourceType, reference.resourceId, deadline.projectId));
                      }}
                    >
                      {reference.resourceTitle || "(untitled)"}
                    </a>
                  </li>
                ))}
              </ul>
            </>
          )}
          {found.tasks === null ? (
            <p class="warning-note">Couldn't list the tasks tied to the deadline.</p>
          ) : found.tasks.length === 0 ? (
            <p>No task is tied to it.</p>
          ) : (
            <>
              <p>
                {found.tasks.length === 1
                  ? "This task is tied to it and"
                  : `These ${found.tasks.length} tasks are tied to it and`}{" "}
                will have no deadline:
              </p>
              <ul class="usage-list" aria-label="Tasks tied to the deadline">
                {found.tasks.map((task) => (
                  <li key={task.id}>
                    <span class="usage-kind">Task</span>
                    <span>{task.title || "(untitled)"}</span>
                  </li>
                ))}
              </ul>
            </>
          )}
          {found.mainOfProject && <p>It is the project's main deadline; the project will show none.</p>}
        </>
      )}
    </ConfirmDialog>
  );
}

function DeadlineRow({
  deadline,
  current,
  highlighted,
}: {
  deadline: DeadlineDto;
  current: string;
  highlighted: boolean;
}) {
  const editing = useSignal(false);
  const deleting = useSignal(false);
  const row = useRef<HTMLLIElement>(null);
  useEffect(() => {
    if (highlighted) row.current?.scrollIntoView({ block: "center" });
  }, [highlighted]);
  const day = dayOf(deadline.date);
  const daysLeft = day ? daysBetween(current, day) : null;
  const named = deadline.name || "(untitled)";
  if (editing.value) {
    return (
      <li class="deadline deadline-editing" data-id={deadline.id}>
        <EditDeadline deadline={deadline} onDone={() => (editing.value = false)} />
      </li>
    );
  }
  const badgeClass = deadline.done
    ? "badge badge-done"
    : daysLeft !== null && daysLeft < 0
      ? "badge badge-overdue"
      : daysLeft !== null && daysLeft <= 3
        ? "badge badge-soon"
        : "badge";
  return (
    <li
      ref={row}
      class={`deadline${deadline.done ? " deadline-done" : ""}${highlighted ? " deadline-highlighted" : ""}`}
      data-id={deadline.id}
    >
      <label class="deadline-toggle">
        <input
          type="checkbox"
          class="deadline-check"
          checked={deadline.done}
          aria-label={`${named} done`}
          onChange={(event) => markDeadlineDone(deadline, event.currentTarget.checked)}
        />
        <span class="deadline-toggle-text" aria-hidden="true">
          Done
        </span>
      </label>
      <div class="deadline-main">
        <span class="deadline-name">{named}</span>
        {deadline.description && <p class="deadline-description">{deadline.description}</p>}
      </div>
      <time class="deadline-day" dateTime={day ?? deadline.date}>
        {day ? formatDay(day) : deadline.date}
      </time>
      <span class={badgeClass}>{deadline.done ? "Done" : daysLeft === null ? "" : daysLeftText(daysLeft)}</span>
      <div class="deadline-actions">
        <button
          type="button"
          class="button-quiet small"
          aria-label={`Edit “${named}”`}
          onClick={() => (editing.value = true)}
        >
          Edit
        </button>
        <button
          type="button"
          class="button-quiet small"
          aria-label={`Delete “${named}”`}
          onClick={() => (deleting.value = true)}
        >
          Delete
        </button>
      </div>
      {deleting.value && <DeleteDeadline deadline={deadline} onClose={() => (deleting.value = false)} />}
    </li>
  );
}

export function DeadlinesView({ project, item }: ProjectViewProps) {
  useEffect(() => {
    void loadProjectDeadlines(project.id);
  }, [project.id]);
  const list = projectDeadlines.value.get(project.id);
  const current = today();
  const open = list?.filter((deadline) => !deadline.done).length ?? 0;
  return (
    <div class="deadlines-view">
      <NewDeadline projectId={project.id} />
      <section aria-labelledby="deadline-list-heading">
        <h2 id="deadline-list-heading" class="section-heading">
          Deadlines{list && list.length > 0 ? ` · ${open} open` : ""}
        </h2>
        {list === undefined ? (
          <p class="empty-note">Loading…</p>
        ) : list.length === 0 ? (
          <p class="empty-state">No deadlines yet. Give the first one a name and a day above.</p>
        ) : (
          <ul class="deadline-list" aria-labelledby="deadline-list-heading">
            {list.map((deadline) => (
              <DeadlineRow key={deadline.id} deadline={deadline} current={current} highlighted={deadline.id === item} />
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}
