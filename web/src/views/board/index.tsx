// The project's "Tasks" view: its board and the details of a task; and the place of the tasks
// without a project. Registered here, in the page's first script, with their style sheet; each
// loads as a chunk of its own when first shown.
import type { ComponentType } from "preact";
import { useEffect, useState } from "preact/hooks";
import { shortcuts } from "../../ui/ShortcutSheet";
import { registerProjectView, type ProjectViewProps } from "../sections";
import type { WithoutProjectProps } from "./WithoutProject";
import "./board.css";

// The route's item is the task whose details are open, its anchor a block of that task's content.
export type BoardProps = ProjectViewProps;

// A view of the board's chunks, loaded the first time it is shown.
function lazyView<Props extends object>(load: () => Promise<ComponentType<Props>>): ComponentType<Props> {
  let loaded: ComponentType<Props> | null = null;
  let loading: Promise<ComponentType<Props>> | null = null;
  const loadOnce = () => {
    loading ??= load().then(
      (component) => (loaded = component),
      (error: unknown) => {
        loading = null;
        throw error;
      },
    );
    return loading;
  };
  return function LazyView(props: Props) {
    const [View, setView] = useState<ComponentType<Props> | null>(() => loaded);
    const [failed, setFailed] = useState<string | null>(null);
    useEffect(() => {
      if (View) return;
      loadOnce().then(
        (component) => setView(() => component),
        (error: unknown) => setFailed(String(error)),
      );
    }, []);
    if (failed) return <p class="empty-note">The board could not be loaded: {failed}</p>;
    if (!View) return <p class="board-loading" aria-busy="true">Loading the board…</p>;
    return <View {...props} />;
  };
}

const TasksView = lazyView<BoardProps>(() => import("./BoardView").then((module) => module.BoardView));

// The tasks that belong to no project, with the details of the one chosen.
export const TasksWithoutProject = lazyView<WithoutProjectProps>(() =>
  import("./WithoutProject").then((module) => module.WithoutProjectView),
);

registerProjectView({ key: "tasks", label: "Tasks", component: TasksView });

shortcuts.push(
  { keys: "↑  ↓  ←  →", what: "Board: move between cards" },
  { keys: "Enter", what: "Board: open the card's details" },
  { keys: "N", what: "Board: add a task at the top of the card's column" },
  { keys: "Alt+←  Alt+→", what: "Board: move the card to the column beside" },
  { keys: "Alt+↑  Alt+↓", what: "Board: move the card up or down" },
  { keys: "Delete", what: "Board: delete the card (asks first)" },
  { keys: "Ctrl+Z", what: "Board: undo the last change (outside a text field)" },
);
