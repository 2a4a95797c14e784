// The project's "Tasks" view: its board and the details of a task; and the place of the tasks
// without a project. This part is in the page's first script; each loads as a chunk of its own
// when first shown. The board's style sheet is imported by the view table, since a chunk's style
// sheet is never loaded.
import type { ComponentType } from "preact";
import { useEffect, useState } from "preact/hooks";
import type { ProjectViewProps } from "../../state/projects";
import type { WithoutProjectProps } from "./WithoutProject";

// The route's item is the task whose details are open, its anchor a block of that task's content.
type BoardProps = ProjectViewProps;

// A view of the board's chunks, loaded the first time it is shown.
// A view whose code comes as a chunk of its own, loaded when it is first shown; `preload` loads it
// ahead (a failure there is left to the first showing, which tells it).
type LazyView<Props extends object> = ComponentType<Props> & { preload: () => void };

function lazyView<Props extends object>(load: () => Promise<ComponentType<Props>>): LazyView<Props> {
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
  function LazyView(props: Props) {
    // The code is asked for as the view is first drawn, not once that frame is painted; a failure
    // is told by the effect below.
    const [asked] = useState(() => {
      if (loaded) return null;
      const loading = loadOnce();
      loading.catch(() => undefined);
      return loading;
    });
    const [View, setView] = useState<ComponentType<Props> | null>(() => loaded);
    const [failed, setFailed] = useState<string | null>(null);
    useEffect(() => {
      if (View || !asked) return;
      asked.then(
        (component) => setView(() => component),
        (error: unknown) => setFailed(String(error)),
      );
    }, []);
    if (failed) return <p class="empty-note">The board could not be loaded: {failed}</p>;
    if (!View)
      return (
        <p class="board-loading" aria-busy="true">
          Loading the board…
        </p>
      );
    return <View {...props} />;
  }
  return Object.assign(LazyView, { preload: () => void loadOnce().catch(() => undefined) });
}

export const TasksView = lazyView<BoardProps>(() => import("./BoardView").then((module) => module.BoardView));

// The tasks that belong to no project, with the details of the one chosen.
export const TasksWithoutProject = lazyView<WithoutProjectProps>(() =>
  import("./WithoutProject").then((module) => module.WithoutProjectView),
);
