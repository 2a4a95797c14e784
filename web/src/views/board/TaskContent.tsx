// A task's content, edited in the page's content editor once it is part of the page.
import type { TaskDto } from "../../backend/commands";

export function TaskContent(_props: { task: TaskDto }) {
  return null;
}
