// A project's standups: today's first, then the older days; writing today's or a past day's,
// deleting one, and the chosen day's notes in the editor.
import { useSignal } from "@preact/signals";
import { useLayoutEffect } from "preact/hooks";
import type { StandupDto } from "../../backend/commands";
import { ContentTree } from "../../editor/ContentTree";
import { formatDay } from "../../state/formats";
import { today, isDay } from "../../state/time_and_order";
import { navigate, routeHash } from "../../state/router";
import {
  addStandup,
  loadStandups,
  projectStandups,
  removeStandup,
  shownStandup,
  standupOrder,
} from "../../state/standups";
import { ConfirmDialog } from "../../ui/ConfirmDialog";
import { useSubmission } from "../../ui/submission";
import type { ProjectViewProps } from "../../state/projects";
import "./standups.css";
import { SubmitButton } from "../../ui/SubmitButton";
import { firstField, focusWhenShown } from "../../ui/focus";
import { DayField } from "../../ui/DayField";
import { useRowsDrawn } from "../../ui/first_screenful";

const weekday = new Intl.DateTimeFormat(undefined, { weekday: "long", timeZone: "UTC" });

function weekdayOf(day: string): string {
  return weekday.format(new Date(`${day}T00:00:00Z`));
}

function dayRoute(projectId: string, day: string) {
  return { name: "project" as const, id: projectId, section: "standups", item: day };
}

// Goes to a standup just written, with the focus in its notes.
function openWritten(standup: StandupDto): void {
  navigate(dayRoute(standup.projectId, standup.day));
  focusWhenShown(() => firstField(`.standup-page[data-day="${standup.day}"]`));
}

// The day before today, the likeliest other day to write for.
function yesterday(): string {
  const now = new Date();
  return today(new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1));
}

// Writing a standup for another day: the field starts on yesterday; emptied, it shows only the form
// a day is written in, and the button stays ready and says what is missing when pressed.
function OtherDay({ projectId }: { projectId: string }) {
  const day = useSignal(yesterday());
  const problem = useSignal(false);
  let created: StandupDto | undefined;
  const { busy, submit } = useSubmission(
    async () => {
      if (!isDay(day.value)) {
        problem.value = true;
        return false;
      }
      created = await addStandup(projectId, day.value);
      return created !== undefined;
    },
    () => {
      day.value = yesterday();
      if (created) openWritten(created);
    },
  );
  return (
    <form class="standup-other-day" onSubmit={submit} noValidate>
      <DayField
        label="Write for another day"
        value={day.value}
        invalid={problem.value}
        describedBy={problem.value ? "standup-day-problem" : undefined}
        onChange={(chosen) => {
          day.value = chosen;
          problem.value = false;
        }}
      />
      {problem.value && (
        <p id="standup-day-problem" class="field-problem" role="alert">
          Choose the day to write for.
        </p>
      )}
      <SubmitButton class="button" disabled={busy.value}>
        Create standup
      </SubmitButton>
    </form>
  );
}

function DeleteStandup({ standup, onClose }: { standup: StandupDto; onClose: () => void }) {
  return (
    <ConfirmDialog
      title={`Delete the standup for ${formatDay(standup.day)}?`}
      keepLabel="Keep it"
      confirmLabel="Delete standup"
      onConfirm={async () => {
        const removed = await removeStandup(standup);
        if (removed) navigate({ name: "project", id: standup.projectId, section: "standups" });
        return removed;
      }}
      onClose={onClose}
    >
      <p>Its notes go with it. Reminders set on it stay in the reminder panel.</p>
    </ConfirmDialog>
  );
}

function StandupPage({ standup, anchor }: { standup: StandupDto; anchor: string | undefined }) {
  const deleting = useSignal(false);
  const isToday = standup.day === today();
  return (
    <article class="standup-page" aria-labelledby="standup-title" data-day={standup.day}>
      <header class="standup-head">
        <div>
          <p class="standup-weekday">{isToday ? `Today · ${weekdayOf(standup.day)}` : weekdayOf(standup.day)}</p>
          <h2 id="standup-title" class="standup-title">
            {formatDay(standup.day)}
          </h2>
        </div>
        <button type="button" class="button-quiet" onClick={() => (deleting.value = true)}>
          Delete…
        </button>
      </header>
      <ContentTree
        key={standup.id}
        contextId={standup.id}
        contextType="standup"
        projectId={standup.projectId}
        label={`Standup notes for ${formatDay(standup.day)}`}
        placeholder="What happened, what comes next, what is in the way…"
        anchor={anchor}
      />
      {deleting.value && <DeleteStandup standup={standup} onClose={() => (deleting.value = false)} />}
    </article>
  );
}

export function StandupsView({ project, item, anchor }: ProjectViewProps) {
  // Asked for as the view is drawn, so what was read ahead is taken at once, not a frame later.
  useLayoutEffect(() => {
    void loadStandups(project.id);
  }, [project.id]);
  const list = projectStandups.value.get(project.id);
  const current = today();
  const ordered = list ? standupOrder(list, current) : [];
  const hasToday = ordered[0]?.day === current;
  const chosen = shownStandup(ordered, item);
  const drawn = useRowsDrawn(list !== undefined, ordered.length);
  const { busy, submit: writeToday } = useSubmission(async () => {
    const created = await addStandup(project.id, current);
    if (created) openWritten(created);
    return created !== undefined;
  });
  return (
    <div class="standups-view">
      <nav class="standup-days" aria-label="Standup days">
        {list !== undefined && !hasToday && (
          <button
            type="button"
            class="button-primary"
            disabled={busy.value}
            onClick={(event) => void writeToday(event)}
          >
            Write today's standup
          </button>
        )}
        {list === undefined ? (
          <p class="empty-note">Loading…</p>
        ) : ordered.length === 0 ? (
          <p class="empty-note">No standups yet.</p>
        ) : (
          <ul class="standup-list">
            {ordered.slice(0, drawn).map((standup) => (
              <li key={standup.id}>
                <a
                  class="standup-day"
                  href={routeHash(dayRoute(project.id, standup.day))}
                  aria-current={standup.day === chosen?.day ? "page" : undefined}
                >
                  <span class="standup-day-name">{standup.day === current ? "Today" : weekdayOf(standup.day)}</span>
                  <span class="standup-day-date">{formatDay(standup.day)}</span>
                </a>
              </li>
            ))}
          </ul>
        )}
        <OtherDay projectId={project.id} />
      </nav>
      <div class="standup-body">
        {chosen ? (
          <StandupPage standup={chosen} anchor={anchor} />
        ) : list === undefined ? null : item ? (
          <p class="empty-state">There is no standup for {isDay(item) ? formatDay(item) : item}.</p>
        ) : (
          <p class="empty-state">Write today's standup, or one for a day that has passed.</p>
        )}
      </div>
    </div>
  );
}
