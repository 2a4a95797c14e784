// The tasks that belong to no project the page knows: deleting a project keeps its tasks, without a
// project, and a task may name a project that is gone. They are listed here, each with where it
// stands, and open in the task's details beside the list, where a task is filed in a project,
// finished, changed or deleted like any other.
import { useEffect, useState } from "preact/hooks";
import type { TaskDto } from "../../backend/commands";
import { announce } from "../../state/notices";
import { inNoProject, projects, taskRoute } from "../../state/projects";
import { navigate, routeHash } from "../../state/router";
import { loadStatuses, statuses } from "../../state/tasks/statuses";
import { loadTaskGroups } from "../../state/tasks/groups";
import { deleteTaskNamed, loadTasks, tasks } from "../../state/tasks/tasks";
import { columnOf, columnsFor } from "../../state/tasks/board";
import { ConfirmDialog } from "../../ui/ConfirmDialog";
import { TaskDetails } from "./TaskDetails";

export interface WithoutProjectProps {
  item?: string; // the task whose details are open
  anchor?: string; // a block of its content
}

export function WithoutProjectView({ item, anchor }: WithoutProjectProps) {
  const [deleting, setDeleting] = useState<TaskDto | null>(null);
  useEffect(() => {
    void loadTasks();
    void loadStatuses();
    void loadTaskGroups();
  }, []);
  const all = tasks.value;
  const statusList = statuses.value ?? [];
  const list = all === null || projects.value === null ? null : all.filter((task) => inNoProject(task.projectId));
  const open = item === undefined ? undefined : list?.find((task) => task.id === item);
  const statusIds = new Set(statusList.map((status) => status.id));
  const columns = columnsFor(statusList);
  const where = (task: TaskDto) => {
    const key = columnOf(task, statusIds);
    return columns.find((column) => column.key === key)?.label ?? "";
  };
  const close = () => navigate({ name: "withoutProject" });
  // The address may name a task filed in a project since.
  const filed = item !== undefined && list !== null && !open ? all?.find((task) => task.id === item) : undefined;
  return (
    <div class={`without-project${open ? " with-details" : ""}`}>
      <section class="without-project-main" aria-labelledby="without-project-note">
        <p class="panel-note" id="without-project-note">
          Tasks whose project was deleted. Open one to file it in a project, finish it or delete it.
        </p>
        {list === null ? (
          <p class="empty-note">Loading…</p>
        ) : list.length === 0 ? (
          <p class="empty-state">No task is without a project.</p>
        ) : (
          <ul class="without-project-list" aria-label="Tasks without a project">
            {list.map((task) => (
              <li key={task.id}>
                <a
                  class="without-project-link"
                  href={routeHash({ name: "withoutProject", item: task.id })}
                  aria-current={task.id === open?.id ? "page" : undefined}
                >
                  <span class="without-project-title">{task.title || "(untitled)"}</span>
                  <span class="without-project-where">{where(task)}</span>
                </a>
              </li>
            ))}
          </ul>
        )}
        {filed && (
          <p class="panel-note">
            “{filed.title}” is in a project now: <a href={routeHash(taskRoute(filed))}>open it on its board</a>.
          </p>
        )}
        {list !== null && item !== undefined && !open && !filed && (
          <p class="warning-note">This task no longer exists.</p>
        )}
      </section>
      {open && list && (
        <TaskDetails
          key={open.id}
          task={open}
          anchor={anchor}
          projectTasks={list}
          onClose={close}
          onDelete={() => setDeleting(open)}
        />
      )}
      {deleting && (
        <ConfirmDialog
          title="Delete this task?"
          keepLabel="Cancel"
          confirmLabel="Delete"
          onConfirm={async () => {
            const removed = await deleteTaskNamed(deleting.id);
            if (removed) {
              announce(`Deleted “${deleting.title}”`);
              close();
            }
            return removed;
          }}
          onClose={() => setDeleting(null)}
        >
          <p>
            “{deleting.title}” goes with its checklist and content. Tasks it blocks no longer wait for it. This cannot
            be undone.
          </p>
        </ConfirmDialog>
      )}
    </div>
  );
}
