// The page: the start-up gate first, then the workspace in its frame, one view per route, the views
// coming from the view table.
import type { ComponentChildren } from "preact";
import { useEffect } from "preact/hooks";
import { Frame } from "./frame/Frame";
import { markOnce } from "./state/marks";
import { loadProjects, projectNamed, projects } from "./state/projects";
import { route, type Route } from "./state/router";
import { readOverviewAhead } from "./state/overview/overview";
import { readBoardListsAhead, readBoardListsNow } from "./state/tasks/read_ahead";
import { gate } from "./state/upgrade";
import { readAheadOfVisits } from "./state/visit_reads";
import { LeaveQuestionDialog } from "./ui/LeaveQuestion";
import { LinkQuestionDialog } from "./ui/LinkQuestion";
import { Notices } from "./ui/Notices";
import { ShortcutSheet } from "./frame/ShortcutSheet";
import {
  layers,
  loadViewCodeAhead,
  OverviewView,
  ProjectsView,
  projectView,
  SettingsView,
  settingsTitle,
  TasksWithoutProject,
  UpgradeScreen,
} from "./view_table";

function Missing({ text }: { text: string }) {
  return (
    <div class="empty-state">
      <p>{text}</p>
      <a class="button" href="#/">
        Go to all projects
      </a>
    </div>
  );
}

function WithoutProject(props: { item: string | undefined; anchor: string | undefined }) {
  return (
    <TasksWithoutProject
      {...(props.item !== undefined ? { item: props.item } : {})}
      {...(props.anchor !== undefined ? { anchor: props.anchor } : {})}
    />
  );
}

// The title and the content of the place the route names.
function place(current: Route): { title: string; body: ComponentChildren } {
  switch (current.name) {
    case "projects":
      return { title: "All projects", body: <ProjectsView /> };
    case "overview":
      return { title: "Overview", body: <OverviewView /> };
    case "settings":
      return { title: settingsTitle(current.tab), body: <SettingsView tab={current.tab} /> };
    case "withoutProject":
      return { title: withoutProjectTitle, body: <WithoutProject item={current.item} anchor={current.anchor} /> };
    case "project": {
      if (projects.value === null) return { title: "", body: null };
      const project = projectNamed(current.id);
      // A task of a deleted project stays, without one: an address that names it still finds it.
      if (!project && current.section === "tasks" && current.item !== undefined) {
        return { title: withoutProjectTitle, body: <WithoutProject item={current.item} anchor={current.anchor} /> };
      }
      if (!project)
        return { title: "Not found", body: <Missing text="This project does not exist, or no longer does." /> };
      const view = projectView(project, current.section);
      if (!view) return { title: "Not found", body: <Missing text="This project has no such section." /> };
      const View = view.component;
      return {
        title: current.section === "home" ? project.name : `${project.name} · ${view.label}`,
        body: (
          <View
            project={project}
            {...(current.item !== undefined ? { item: current.item } : {})}
            {...(current.anchor !== undefined ? { anchor: current.anchor } : {})}
          />
        ),
      };
    }
    case "missing":
      return { title: "Not found", body: <Missing text="There is nothing at this address." /> };
  }
}

const withoutProjectTitle = "Tasks without a project";

readAheadOfVisits();

// One frame for every place: a route change redraws the title and the content, never the sidebar
// and the bars around them, which stay as they are (and keep the focus they hold).
function Workspace() {
  const current = route.value;
  useEffect(() => {
    if (projects.value === null) void loadProjects();
    if (current.name === "project" && current.section === "tasks") readBoardListsNow();
  }, [projects.value === null]);
  useEffect(() => {
    markOnce("tessel:interactive");
    loadViewCodeAhead();
  }, []);
  useEffect(() => {
    if (projects.value === null) return;
    readBoardListsAhead();
    readOverviewAhead();
  }, [projects.value === null]);
  const { title, body } = place(current);
  return <Frame title={title}>{body}</Frame>;
}

// While the gate is closed only the settings are reachable beside the upgrade screen.
function Gated() {
  const current = route.value;
  if (current.name === "settings" && gate.value.kind !== "checking" && gate.value.kind !== "running") {
    return (
      <div class="gated-settings">
        <header class="top-bar">
          <a class="button-quiet" href="#/">
            {gate.value.kind === "cut-short" ? "← Back to the cut-short restore" : "← Back to the upgrade"}
          </a>
          <h1 class="view-title">{settingsTitle(current.tab)}</h1>
        </header>
        <main class="content">
          <SettingsView tab={current.tab} gated />
        </main>
      </div>
    );
  }
  return <UpgradeScreen />;
}

// The projects' empty note exists from the first moment, hidden until the list is known, so that
// whoever waits for it (a person's assistive tools, the tests) finds it while the page starts.
export function EmptyNotePlaceholder() {
  return <p id="projects-empty" hidden />;
}

export function App() {
  const open = gate.value.kind === "open";
  return (
    <>
      {gate.value.kind === "checking" ? <EmptyNotePlaceholder /> : open ? <Workspace /> : <Gated />}
      {open && layers.map((Layer, index) => <Layer key={index} />)}
      <Notices />
      <ShortcutSheet />
      <LinkQuestionDialog />
      <LeaveQuestionDialog />
    </>
  );
}
