// The details of one task, beside the board: its title, priority, status, group, project,
// deadline, start and done times, blockers, checklist, attributes and content, and deleting it.
// Every change shows at once, is confirmed with Undo where it can be reversed, and a refusal puts
// the field back with the backend's text.
import type { ComponentChildren } from "preact";
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import type { TaskDto } from "../../backend/commands";
import { projects } from "../../state/projects";
import { statuses } from "../../state/tasks/statuses";
import { groupsOf } from "../../state/tasks/groups";
import { tasksById } from "../../state/tasks/tasks";
import { changeField, changeProject } from "../../state/tasks/actions";
import {
  columnOf,
  columnsFor,
  priorities,
  priorityLabels,
  type ColumnKey,
  type Priority,
} from "../../state/tasks/board";
import { deadlinesOf } from "../../state/deadlines";
import { columnEdit, restoreProgressEdits } from "../../state/tasks/edits";
import { fieldTimeText, localFieldText, localTimeText, trimWhiteSpace } from "../../state/time_and_order";
import { formatDateTime } from "../../state/formats";
import { reportError } from "../../state/notices";
import { useSubmission } from "../../ui/submission";
import { Checklist } from "./Checklist";
import { Attributes } from "./Attributes";
import { TaskContent } from "./TaskContent";
import { SubmitButton } from "../../ui/SubmitButton";

function Field(props: { label: string; id: string; wide?: boolean; children: ComponentChildren }) {
  return (
    <div class={`detail-field${props.wide ? " is-wide" : ""}`}>
      <label class="field-label" for={props.id}>
        {props.label}
      </label>
      {props.children}
    </div>
  );
}

// A choice of one of the project's records (a group, a deadline) or none. A record that is gone is
// still named as such; a refused change puts the choice back.
function RecordChoice(props: {
  label: string;
  id: string;
  value: string; // "" for none
  records: readonly { id: string; name: string }[];
  noneText: string;
  goneText: string;
  choose: (id: string, name: string | undefined) => Promise<boolean>;
}) {
  const { value, records } = props;
  return (
    <Field label={props.label} id={props.id}>
      <select
        id={props.id}
        class="select"
        value={value}
        onChange={(event) => {
          const element = event.currentTarget;
          const chosen = element.value;
          void props.choose(chosen, records.find((record) => record.id === chosen)?.name).then((ok) => {
            if (!ok) element.value = value;
          });
        }}
      >
        <option value="">{props.noneText}</option>
        {value && !records.some((record) => record.id === value) && <option value={value}>{props.goneText}</option>}
        {records.map((record) => (
          <option key={record.id} value={record.id}>
            {record.name}
          </option>
        ))}
      </select>
    </Field>
  );
}

// A title shows whole, on as many lines as it takes at the pane's width.
function fitHeight(element: HTMLTextAreaElement | null): void {
  if (!element) return;
  element.style.height = "auto";
  element.style.height = `${element.scrollHeight + element.offsetHeight - element.clientHeight}px`;
}

function TitleField({ task }: { task: TaskDto }) {
  const [draft, setDraft] = useState(task.title);
  useEffect(() => setDraft(task.title), [task.title]);
  const box = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => fitHeight(box.current), [draft]);
  useEffect(() => {
    const element = box.current;
    if (!element) return;
    let width = element.clientWidth;
    const watcher = new ResizeObserver(() => {
      if (element.clientWidth === width) return;
      width = element.clientWidth;
      fitHeight(element);
    });
    watcher.observe(element);
    return () => watcher.disconnect();
  }, []);
  const save = async () => {
    if (trimWhiteSpace(draft) === task.title) return;
    const ok = await changeField(task.id, {
      edits: [{ kind: "title", title: draft }],
      undo: [{ kind: "title", title: task.title }],
      action: "Couldn't rename the task",
      done: `Renamed “${task.title}” to “${trimWhiteSpace(draft)}”`,
    });
    if (!ok) setDraft(task.title);
  };
  return (
    <textarea
      ref={box}
      class="text-input detail-title"
      aria-label="Title"
      rows={1}
      value={draft}
      onInput={(event) => setDraft(event.currentTarget.value)}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          void save();
        } else if (event.key === "Escape") {
          event.stopPropagation();
          setDraft(task.title);
        }
      }}
      onBlur={() => void save()}
    />
  );
}

function TimeField(props: { task: TaskDto; which: "started" | "done" }) {
  const { task, which } = props;
  const stored = which === "started" ? task.startedAt : task.doneAt;
  const label = which === "started" ? "Started" : "Done";
  const id = `detail-${which}`;
  const shown = localFieldText(stored);
  const [draft, setDraft] = useState(shown);
  const [choosing, setChoosing] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const cancelled = useRef(false);
  useEffect(() => setDraft(shown), [shown]);
  useLayoutEffect(() => {
    if (choosing) input.current?.focus();
  }, [choosing]);
  const save = async (value: string) => {
    setChoosing(false);
    if (value === shown) return;
    const at = fieldTimeText(value);
    if (at === null) {
      reportError(
        `Couldn't set the ${which === "started" ? "start" : "done"} time`,
        new Error("not a date and time: write it as YYYY-MM-DD HH:MM:SS"),
      );
      setDraft(shown);
      return;
    }
    const ok = await changeField(task.id, {
      edits: [{ kind: which, at }],
      undo: restoreProgressEdits(task),
      action: which === "started" ? "Couldn't set the start time" : "Couldn't set the done time",
      done:
        at === ""
          ? `Cleared the ${which === "started" ? "start" : "done"} time of “${task.title}”`
          : `${label} time of “${task.title}” set`,
    });
    if (!ok) setDraft(shown);
  };
  const word = which === "started" ? "start" : "done";
  // What is typed, read back in the page's date style below the field.
  const typed = fieldTimeText(draft);
  if (!stored && !choosing) {
    return (
      <Field label={label} id={id} wide>
        <div class="detail-time">
          <span class="detail-unset">Not set</span>
          <button
            type="button"
            class="button-quiet"
            onClick={() => {
              setDraft(localFieldText(localTimeText(new Date())));
              setChoosing(true);
            }}
          >
            Set the {word} time
          </button>
        </div>
      </Field>
    );
  }
  return (
    <Field label={label} id={id} wide>
      <div class="detail-time">
        <input
          ref={input}
          id={id}
          class="text-input"
          type="text"
          inputMode="numeric"
          autocomplete="off"
          placeholder="YYYY-MM-DD HH:MM:SS"
          aria-describedby={`${id}-hint`}
          value={draft}
          onInput={(event) => setDraft(event.currentTarget.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") void save(event.currentTarget.value);
            else if (event.key === "Escape") {
              event.stopPropagation();
              event.preventDefault();
              cancelled.current = true;
              setDraft(shown);
              setChoosing(false);
            }
          }}
          onBlur={(event) => {
            if (cancelled.current) cancelled.current = false;
            else void save(event.currentTarget.value);
          }}
        />
        {stored && (
          <button
            type="button"
            class="button-quiet"
            aria-label={`Clear the ${word} time`}
            onClick={() => void save("")}
          >
            Clear
          </button>
        )}
      </div>
      <span id={`${id}-hint`} class="field-hint">
        {typed ? formatDateTime(typed) : "Write it as YYYY-MM-DD HH:MM:SS."}
      </span>
    </Field>
  );
}

function Blockers({ task, projectTasks }: { task: TaskDto; projectTasks: readonly TaskDto[] }) {
  const [choice, setChoice] = useState("");
  const byId = tasksById.value;
  const blockers = [...new Set(task.dependsOn ?? [])];
  const candidates = projectTasks.filter((other) => other.id !== task.id && !blockers.includes(other.id));
  const adding = useSubmission(
    async () => {
      const blocker = byId.get(choice);
      if (!blocker) return false;
      return changeField(task.id, {
        edits: [{ kind: "add-blocker", blockerId: blocker.id }],
        undo: [{ kind: "remove-blocker", blockerId: blocker.id }],
        action: "Couldn't add the blocker",
        done: `“${blocker.title}” now blocks “${task.title}”`,
      });
    },
    () => setChoice(""),
  );
  return (
    <section class="detail-section" aria-labelledby="detail-blockers">
      <h3 class="detail-heading" id="detail-blockers">
        Blocked by
      </h3>
      {blockers.length === 0 ? (
        <p class="empty-note">Nothing blocks this task.</p>
      ) : (
        <ul class="detail-list" aria-labelledby="detail-blockers">
          {blockers.map((id) => {
            const blocker = byId.get(id);
            const title = blocker?.title ?? "A task that no longer exists";
            return (
              <li key={id} class="detail-row">
                <span class={`blocker${blocker?.doneAt ? " is-done" : ""}`}>
                  {title}
                  {blocker?.doneAt ? " (done)" : ""}
                </span>
                <button
                  type="button"
                  class="button-quiet"
                  aria-label={`Remove the blocker ${title}`}
                  onClick={() =>
                    void changeField(task.id, {
                      edits: [{ kind: "remove-blocker", blockerId: id }],
                      undo: [{ kind: "add-blocker", blockerId: id }],
                      action: "Couldn't remove the blocker",
                      done: `“${title}” no longer blocks “${task.title}”`,
                    })
                  }
                >
                  Remove
                </button>
              </li>
            );
          })}
        </ul>
      )}
      <form class="inline-form" key={blockers.join(" ")} onSubmit={adding.submit}>
        <select
          class="select grow"
          aria-label="Task that blocks this one"
          value={choice}
          onChange={(event) => setChoice(event.currentTarget.value)}
        >
          {/* Selected by its own flag: after an add the chosen task leaves the list, the select
              then holds no option, and its value already reads "" as this option's does. */}
          <option value="" selected={choice === ""}>
            Choose a task…
          </option>
          {candidates.map((other) => (
            <option key={other.id} value={other.id}>
              {other.title}
            </option>
          ))}
        </select>
        <SubmitButton class="button" disabled={choice === ""}>
          Add blocker
        </SubmitButton>
      </form>
    </section>
  );
}

export function TaskDetails(props: {
  task: TaskDto;
  anchor?: string | undefined;
  projectTasks: readonly TaskDto[];
  onClose: () => void;
  onDelete: () => void;
}) {
  const { task } = props;
  const pane = useRef<HTMLElement>(null);
  // Focus goes to the title as the pane is drawn, never a frame later: by then the person (opening
  // the page at a task's address, say) may already have gone elsewhere.
  useLayoutEffect(() => pane.current?.querySelector<HTMLElement>(".detail-title")?.focus(), []);
  const statusList = statuses.value ?? [];
  const columns = columnsFor(statusList);
  const column = columnOf(task, new Set(statusList.map((status) => status.id)));
  const groups = groupsOf(task.projectId);
  const deadlines = deadlinesOf(task.projectId) ?? [];
  const projectList = projects.value ?? [];
  const label = (key: ColumnKey) => columns.find((entry) => entry.key === key)?.label ?? key;

  return (
    <aside
      class="task-details"
      ref={pane}
      aria-label={`Task details: ${task.title}`}
      onKeyDown={(event) => {
        if (event.key === "Escape" && !event.defaultPrevented && !document.querySelector("dialog[open]")) {
          event.preventDefault();
          props.onClose();
        }
      }}
    >
      <div class="detail-head">
        <TitleField task={task} />
        <button
          type="button"
          class="icon-button"
          aria-label="Close the details"
          title="Close (Escape)"
          onClick={props.onClose}
        >
          ×
        </button>
      </div>
      <div class="detail-grid">
        <Field label="Status" id="detail-status">
          <select
            id="detail-status"
            class="select"
            value={column}
            onChange={(event) => {
              const element = event.currentTarget;
              const to = element.value as ColumnKey;
              void changeField(task.id, {
                edits: [columnEdit(to)],
                undo: restoreProgressEdits(task),
                action: "Couldn't change the status",
                done: `Moved “${task.title}” to ${label(to)}`,
              }).then((ok) => {
                if (!ok) element.value = column;
              });
            }}
          >
            {columns.map((entry) => (
              <option key={entry.key} value={entry.key}>
                {entry.label}
              </option>
            ))}
          </select>
        </Field>
        <Field label="Priority" id="detail-priority">
          <select
            id="detail-priority"
            class="select"
            value={task.priority}
            onChange={(event) => {
              const priority = event.currentTarget.value;
              void changeField(task.id, {
                edits: [{ kind: "priority", priority }],
                undo: [{ kind: "priority", priority: task.priority }],
                action: "Couldn't change the priority",
                done: `Priority of “${task.title}” set to ${priorityLabels[priority as Priority] ?? priority}`,
              });
            }}
          >
            {!(priorities as readonly string[]).includes(task.priority) && (
              <option value={task.priority}>{task.priority}</option>
            )}
            {priorities.map((priority) => (
              <option key={priority} value={priority}>
                {priorityLabels[priority]}
              </option>
            ))}
          </select>
        </Field>
        <RecordChoice
          label="Group"
          id="detail-group"
          value={task.groupId ?? ""}
          records={groups}
          noneText="No group"
          goneText="A group that no longer exists"
          choose={(groupId, name) =>
            changeField(task.id, {
              edits: [{ kind: "group", groupId }],
              undo: [{ kind: "group", groupId: task.groupId ?? "" }],
              action: "Couldn't change the group",
              done: name ? `“${task.title}” filed in the group ${name}` : `“${task.title}” is in no group`,
            })
          }
        />
        <RecordChoice
          label="Deadline"
          id="detail-deadline"
          value={task.deadlineId ?? ""}
          records={deadlines}
          noneText="No deadline"
          goneText="A deadline that no longer exists"
          choose={(deadlineId, name) =>
            changeField(task.id, {
              edits: [{ kind: "deadline", deadlineId }],
              undo: [{ kind: "deadline", deadlineId: task.deadlineId ?? "" }],
              action: "Couldn't change the deadline",
              done: name ? `“${task.title}” tied to the deadline ${name}` : `“${task.title}” has no deadline`,
            })
          }
        />
        <Field label="Project" id="detail-project">
          <select
            id="detail-project"
            class="select"
            value={task.projectId}
            onChange={(event) => {
              const element = event.currentTarget;
              const projectId = element.value;
              const name = projectList.find((project) => project.id === projectId)?.name ?? "no project";
              void changeProject(task.id, projectId, name).then((ok) => {
                if (!ok) element.value = task.projectId;
                else props.onClose();
              });
            }}
          >
            {!projectList.some((project) => project.id === task.projectId) && (
              <option value={task.projectId}>No project</option>
            )}
            {projectList.map((project) => (
              <option key={project.id} value={project.id}>
                {project.name}
              </option>
            ))}
          </select>
        </Field>
        <TimeField task={task} which="started" />
        <TimeField task={task} which="done" />
      </div>
      <Blockers task={task} projectTasks={props.projectTasks} />
      <Checklist task={task} />
      <Attributes task={task} />
      <TaskContent task={task} anchor={props.anchor} />
      <div class="detail-foot">
        <button type="button" class="button-danger" onClick={props.onDelete}>
          Delete task
        </button>
      </div>
    </aside>
  );
}
