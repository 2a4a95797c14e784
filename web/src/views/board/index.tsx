// The project's "Tasks" view: its board and the details of a task. Registered here, in the page's
// first script, with its style sheet; the board itself loads as a chunk of its own when first shown.
import type { ComponentType } from "preact";
import { useEffect, useState } from "preact/hooks";
import { shortcuts } from "../../ui/ShortcutSheet";
import { registerProjectView, type ProjectViewProps } from "../sections";
import "./board.css";

// The route's item is the task whose details are open, its anchor a block of that task's content.
export type BoardProps = ProjectViewProps;

let loaded: ComponentType<BoardProps> | null = null;
let loading: Promise<ComponentType<BoardProps>> | null = null;

function loadBoard(): Promise<ComponentType<BoardProps>> {
  loading ??= import("./BoardView").then(
    (module) => (loaded = module.BoardView),
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

function TasksView(props: BoardProps) {
  const [View, setView] = useState<ComponentType<BoardProps> | null>(() => loaded);
  const [failed, setFailed] = useState<string | null>(null);
  useEffect(() => {
    if (View) return;
    loadBoard().then(
      (component) => setView(() => component),
      (error: unknown) => setFailed(String(error)),
    );
  }, []);
  if (failed) return <p class="empty-note">The board could not be loaded: {failed}</p>;
  if (!View) return <p class="board-loading" aria-busy="true">Loading the board…</p>;
  return <View {...props} />;
}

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
