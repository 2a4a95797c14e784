// The overview across projects: what is due and what is open. Its filters and due windows come
// from the settings each time it opens and are saved as they change.
import { useSignal } from "@preact/signals";
import { useEffect } from "preact/hooks";
import type { DueWindowsDto, ReminderDto, TaskDto, TopicDto } from "../../backend/commands";
import { daysLeftText, formatDay, formatMoment } from "../../state/formats";
import { instantMillis } from "../../state/time_and_order";
import { allDeadlines, loadAllDeadlines } from "../../state/deadlines";
import { markOnce } from "../../state/marks";
import {
  changeFilters,
  changeWindows,
  filters as storedFilters,
  kinds,
  loadOverviewRecords,
  loadOverviewSettings,
  overviewLists,
  overviewTasks,
  overviewTopics,
  parseWindow,
  priorities,
  priorityRank,
  showsKind,
  windows as storedWindows,
  type DueDeadline,
  type Filters,
  type Kind,
  type PriorityFilter,
} from "../../state/overview/overview";
import { inNoProject, loadProjects, projectNamed, projects, taskRoute } from "../../state/projects";
import { loadReminders, reminders } from "../../state/reminders";
import { routeHash } from "../../state/router";
import { canGoTo, goToReminder } from "../../state/reminder_places";
import { sidePane } from "../../state/panes";
import { useRowsDrawn } from "../../ui/first_screenful";
import "./overview.css";

const kindLabels: Record<Kind, string> = {
  all: "Everything",
  deadlines: "Deadlines",
  reminders: "Reminders",
  topics: "Topics",
  tasks: "Tasks",
};

const priorityLabels: Record<string, string> = {
  all: "Every priority",
  urgent: "Urgent",
  high: "High",
  normal: "Normal",
  low: "Low",
  none: "No priority",
};

// Reads everything the overview shows, marking when the last answer came for the benchmark.
async function loadOverview(): Promise<void> {
  await Promise.all([
    loadOverviewSettings(),
    loadAllDeadlines(),
    loadReminders(),
    loadProjects().then(() => loadOverviewRecords(projects.value ?? [])),
  ]);
  markOnce("tessel:overview-answers");
}

function FilterBar({ filters }: { filters: Filters }) {
  const list = projects.value ?? [];
  const known = filters.projectFilter === "" || list.some((project) => project.id === filters.projectFilter);
  const priorityApplies = filters.resourceType === "all" || filters.resourceType === "tasks";
  return (
    <div class="overview-filters" role="group" aria-label="Filters">
      <label class="field">
        <span class="field-label">Project</span>
        <select
          class="select"
          value={known ? filters.projectFilter : ""}
          onChange={(event) => changeFilters({ ...filters, projectFilter: event.currentTarget.value })}
        >
          <option value="">All projects</option>
          {list.map((project) => (
            <option key={project.id} value={project.id}>
              {project.name}
            </option>
          ))}
        </select>
      </label>
      <label class="field">
        <span class="field-label">Show</span>
        <select
          class="select"
          value={filters.resourceType}
          onChange={(event) => changeFilters({ ...filters, resourceType: event.currentTarget.value as Kind })}
        >
          {kinds.map((kind) => (
            <option key={kind} value={kind}>
              {kindLabels[kind]}
            </option>
          ))}
        </select>
      </label>
      <label class="field">
        <span class="field-label">Task priority</span>
        <select
          class="select"
          value={filters.priorityFilter}
          disabled={!priorityApplies}
          onChange={(event) =>
            changeFilters({ ...filters, priorityFilter: event.currentTarget.value as PriorityFilter })
          }
        >
          {["all", ...priorities].map((priority) => (
            <option key={priority} value={priority}>
              {priorityLabels[priority]}
            </option>
          ))}
        </select>
      </label>
    </div>
  );
}

// A due window edited in place: whole days from 1 to 3650, saved when the field is left or Enter
// is pressed; anything else is refused with a note and not saved.
function WindowField({ which, label, windows }: { which: keyof DueWindowsDto; label: string; windows: DueWindowsDto }) {
  const text = useSignal(String(windows[which]));
  const problem = useSignal("");
  const stored = windows[which];
  useEffect(() => {
    text.value = String(stored);
    problem.value = "";
  }, [stored]);
  const id = `window-${which}`;
  const commit = () => {
    const read = parseWindow(text.value);
    if ("problem" in read) {
      problem.value = read.problem;
      return;
    }
    problem.value = "";
    text.value = String(read.days);
    if (read.days !== stored) void changeWindows({ ...windows, [which]: read.days });
  };
  return (
    <span class="window-field">
      <label for={id}>within</label>
      <input
        id={id}
        class="text-input window-input"
        type="text"
        inputMode="numeric"
        aria-label={label}
        aria-invalid={problem.value !== ""}
        aria-describedby={problem.value ? `${id}-problem` : undefined}
        value={text.value}
        onInput={(event) => (text.value = event.currentTarget.value)}
        onBlur={commit}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            commit();
          } else if (event.key === "Escape") {
            text.value = String(stored);
            problem.value = "";
          }
        }}
      />
      <span>days</span>
      {problem.value && (
        <span id={`${id}-problem`} class="field-problem" role="alert">
          {problem.value}
        </span>
      )}
    </span>
  );
}

function projectLabel(projectId: string | undefined, filters: Filters): string | null {
  if (filters.projectFilter !== "" || !projectId) return null;
  return projectNamed(projectId)?.name ?? null;
}

// A task's project, or that it has none (its project was deleted).
function taskProjectLabel(task: TaskDto, filters: Filters): string | null {
  if (filters.projectFilter !== "") return null;
  return projectNamed(task.projectId)?.name ?? (inNoProject(task.projectId) ? "No project" : null);
}

function Section(props: {
  id: string;
  title: string;
  count: number | null;
  extra?: preact.ComponentChildren;
  children: preact.ComponentChildren;
  wide?: boolean;
}) {
  return (
    <section class={`overview-section${props.wide ? " overview-wide" : ""}`} aria-labelledby={props.id}>
      <header class="overview-section-head">
        <h2 id={props.id} class="overview-section-title">
          {props.title}
          {props.count !== null && <span class="count">{props.count}</span>}
        </h2>
        {props.extra}
      </header>
      {props.children}
    </section>
  );
}

// Rows drawn at first and added by each "Show more": the overview stays quick to draw with
// thousands of tasks, and the rest is a key press away.
const rowsAtOnce = 100;

// The first rows of a long list, with a button that shows more of them. The first drawing holds a
// screenful of them, the rest of the rows shown coming a frame later.
function useShownRows<T>(list: T[], resetOn: unknown): { rows: T[]; more: preact.ComponentChildren } {
  const shown = useSignal(rowsAtOnce);
  const drawn = useRowsDrawn(true, Math.min(list.length, shown.value));
  useEffect(() => {
    shown.value = rowsAtOnce;
  }, [resetOn]);
  const rest = list.length - shown.value;
  const more =
    rest > 0 ? (
      <button type="button" class="button-quiet small overview-more" onClick={() => (shown.value += rowsAtOnce * 5)}>
        Show {Math.min(rest, rowsAtOnce * 5)} more of {list.length}
      </button>
    ) : null;
  const count = Math.min(shown.value, drawn);
  return { rows: list.length > count ? list.slice(0, count) : list, more };
}

function DeadlineRows({ due, filters }: { due: DueDeadline[]; filters: Filters }) {
  const { rows, more } = useShownRows(due, filters);
  if (due.length === 0) return <p class="empty-note">Nothing due in this window.</p>;
  return (
    <>
      <ul class="overview-list" aria-label="Deadlines due">
        {rows.map(({ deadline, day, daysLeft }) => (
          <li key={deadline.id} class="overview-row">
            <a
              class="overview-link"
              href={routeHash({ name: "project", id: deadline.projectId, section: "deadlines", item: deadline.id })}
            >
              <span class="overview-name">{deadline.name || "(untitled)"}</span>
              <span class="overview-meta">
                {[projectLabel(deadline.projectId, filters), formatDay(day)].filter(Boolean).join(" · ")}
              </span>
            </a>
            <span class={`badge${daysLeft < 0 ? " badge-overdue" : daysLeft <= 3 ? " badge-soon" : ""}`}>
              {daysLeftText(daysLeft)}
            </span>
          </li>
        ))}
      </ul>
      {more}
    </>
  );
}

function ReminderRows({ list, filters, now }: { list: ReminderDto[]; filters: Filters; now: number }) {
  const { rows, more } = useShownRows(list, filters);
  if (list.length === 0) return <p class="empty-note">Nothing due in this window.</p>;
  return (
    <>
      <ul class="overview-list" aria-label="Reminders due">
        {rows.map((reminder) => {
          const overdue = (instantMillis(reminder.triggerAt) ?? 0) <= now;
          const meta = [projectLabel(reminder.projectId, filters), formatMoment(reminder.triggerAt)]
            .filter(Boolean)
            .join(" · ");
          return (
            <li key={reminder.id} class="overview-row">
              <button
                type="button"
                class="overview-link"
                onClick={() => {
                  if (canGoTo(reminder)) goToReminder(reminder);
                  else sidePane.value = "reminders";
                }}
              >
                <span class="overview-name">{reminder.message || "(no message)"}</span>
                <span class="overview-meta">{meta}</span>
              </button>
              {overdue && <span class="badge badge-overdue">Due</span>}
            </li>
          );
        })}
      </ul>
      {more}
    </>
  );
}

function TopicRows({ list, filters }: { list: TopicDto[]; filters: Filters }) {
  const { rows, more } = useShownRows(list, filters);
  if (list.length === 0) return <p class="empty-note">No open topics.</p>;
  return (
    <>
      <ul class="overview-list" aria-label="Open topics">
        {rows.map((topic) => (
          <li key={topic.id} class="overview-row">
            <a
              class="overview-link"
              href={routeHash({ name: "project", id: topic.projectId, section: "topics", item: topic.id })}
            >
              <span class="overview-name">{topic.name || "(untitled)"}</span>
              {projectLabel(topic.projectId, filters) && (
                <span class="overview-meta">{projectLabel(topic.projectId, filters)}</span>
              )}
            </a>
          </li>
        ))}
      </ul>
      {more}
    </>
  );
}

function TaskRows({ list, filters }: { list: TaskDto[]; filters: Filters }) {
  const { rows, more } = useShownRows(list, filters);
  if (list.length === 0) return <p class="empty-note">No unfinished tasks.</p>;
  const groups: { priority: string; tasks: TaskDto[] }[] = [];
  for (const task of rows) {
    const last = groups[groups.length - 1];
    if (last && priorityRank(last.priority) === priorityRank(task.priority)) last.tasks.push(task);
    else groups.push({ priority: task.priority, tasks: [task] });
  }
  // Each group counts all its tasks, also those not drawn yet.
  const counts = new Map<number, number>();
  for (const task of list) counts.set(priorityRank(task.priority), (counts.get(priorityRank(task.priority)) ?? 0) + 1);
  return (
    <>
      <div class="task-groups">
        {groups.map((group) => {
          const label = priorityLabels[group.priority] ?? group.priority;
          return (
            <div class="task-group" key={group.priority}>
              <h3 class="task-group-title">
                <span class={`priority-dot priority-${group.priority}`} aria-hidden="true" />
                {label} <span class="count">{counts.get(priorityRank(group.priority))}</span>
              </h3>
              <ul class="overview-list" aria-label={`${label} tasks`}>
                {group.tasks.map((task) => (
                  <li key={task.id} class="overview-row">
                    <a class="overview-link" href={routeHash(taskRoute(task))}>
                      <span class="overview-name">{task.title || "(untitled)"}</span>
                      {taskProjectLabel(task, filters) && (
                        <span class="overview-meta">{taskProjectLabel(task, filters)}</span>
                      )}
                    </a>
                  </li>
                ))}
              </ul>
            </div>
          );
        })}
      </div>
      {more}
    </>
  );
}

export function OverviewView() {
  useEffect(() => {
    void loadOverview();
  }, []);
  const filters = storedFilters.value;
  const windows = storedWindows.value;
  const deadlines = allDeadlines.value;
  const reminderList = reminders.value;
  const tasks = overviewTasks.value;
  const topics = overviewTopics.value;
  const complete = filters && windows && deadlines && reminderList && tasks && topics;
  useEffect(() => {
    if (complete) markOnce("tessel:overview-shown");
  }, [Boolean(complete)]);
  if (!filters || !windows) return <p class="empty-note">Loading…</p>;
  const now = new Date();
  const {
    deadlines: dueDeadlineList,
    reminders: dueReminderList,
    topics: topicList,
    tasks: taskList,
  } = overviewLists({ deadlines, reminders: reminderList, topics, tasks }, filters, windows, now);
  const loading = <p class="empty-note">Loading…</p>;
  return (
    <div class="overview">
      <FilterBar filters={filters} />
      <div class="overview-grid">
        {showsKind(filters, "deadlines") && (
          <Section
            id="overview-deadlines"
            title="Deadlines"
            count={dueDeadlineList?.length ?? null}
            extra={<WindowField which="deadlineDays" label="Deadline window in days" windows={windows} />}
          >
            {dueDeadlineList ? <DeadlineRows due={dueDeadlineList} filters={filters} /> : loading}
          </Section>
        )}
        {showsKind(filters, "reminders") && (
          <Section
            id="overview-reminders"
            title="Reminders"
            count={dueReminderList?.length ?? null}
            extra={<WindowField which="reminderDays" label="Reminder window in days" windows={windows} />}
          >
            {dueReminderList ? <ReminderRows list={dueReminderList} filters={filters} now={now.getTime()} /> : loading}
          </Section>
        )}
        {showsKind(filters, "topics") && (
          <Section id="overview-topics" title="Open topics" count={topicList?.length ?? null}>
            {topicList ? <TopicRows list={topicList} filters={filters} /> : loading}
          </Section>
        )}
        {showsKind(filters, "tasks") && (
          <Section id="overview-tasks" title="Unfinished tasks" count={taskList?.length ?? null} wide>
            {taskList ? <TaskRows list={taskList} filters={filters} /> : loading}
          </Section>
        )}
      </div>
    </div>
  );
}
