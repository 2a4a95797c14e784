// The question asked before a task is deleted. The dialog stays, its button disabled, until the
// backend has answered; `onDeleted` then moves the focus on.
import type { TaskDto } from "../../backend/commands";
import { announce } from "../../state/notices";
import { deleteTaskNamed } from "../../state/tasks/tasks";
import { ConfirmDialog } from "../../ui/ConfirmDialog";

export function DeleteTaskDialog(props: { task: TaskDto; onDeleted: () => void; onClose: () => void }) {
  const { task } = props;
  return (
    <ConfirmDialog
      title="Delete this task?"
      keepLabel="Cancel"
      confirmLabel="Delete"
      onConfirm={async () => {
        if (!(await deleteTaskNamed(task.id))) return false;
        announce(`Deleted “${task.title}”`);
        props.onDeleted();
        return true;
      }}
      onClose={props.onClose}
    >
      <p>
        “{task.title}” goes with its checklist and content. Tasks it blocks no longer wait for it. This cannot be
        undone.
      </p>
    </ConfirmDialog>
  );
}
