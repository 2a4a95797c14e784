// A task's content: its content tree in the page's editor, started when the person first writes.
import type { TaskDto } from "../../backend/commands";
import { ContentTree } from "../../editor/ContentTree";

export function TaskContent({ task, anchor }: { task: TaskDto; anchor?: string | undefined }) {
  return (
    <section class="detail-section" aria-labelledby="detail-content">
      <h3 class="detail-heading" id="detail-content">
        Content
      </h3>
      <ContentTree
        key={task.id}
        contextId={task.id}
        contextType="task"
        projectId={task.projectId}
        label={`Content of ${task.title}`}
        placeholder="Notes, links and files for this task"
        {...(anchor ? { anchor } : {})}
      />
    </section>
  );
}
