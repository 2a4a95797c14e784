// The page: the start-up gate first, then the workspace in its frame, one view per route, the views
// coming from the view table.
import { useEffect } from "preact/hooks";
import { Frame } from "./frame/Frame";
import { markOnce } from "./state/marks";
import { loadProjects, projectNamed, projects } from "./state/projects";
import { route } from "./state/router";
import { readOverviewAhead } from "./state/overview/overview";
import { readBoardListsAhead, readBoardListsNow } from "./state/tasks/read_ahead";
import { gate } from "./state/upgrade";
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
    <Frame title="Not found">
      <div class="empty-state">
        <p>{text}</p>
        <a class="button" href="#/">
          Go to all projects
        </a>
      </div>
    </Frame>
  );
}

function WithoutProjectFrame(props: { item: string | undefined; anchor: string | undefined }) {
  return (
    <Frame title="Tasks without a project">
      <TasksWithoutProject
        {...(props.item !== undefined ? { item: props.item } : {})}
        {...(props.anchor !== undefined ? { anchor: props.anchor } : {})}
      />
    </Frame>
  );
}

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
  switch (current.name) {
    case "projects":
      return (
        <Frame title="All projects">
          <ProjectsView />
        </Frame>
      );
    case "overview":
      return (
        <Frame title="Overview">
          <OverviewView />
        </Frame>
      );
    case "settings":
      return (
        <Frame title={settingsTitle(current.tab)}>
          <SettingsView tab={current.tab} />
        </Frame>
      );
    case "withoutProject":
      return <WithoutProjectFrame item={current.item} anchor={current.anchor} />;
    case "project": {
      if (projects.value === null) return <Frame title="">{null}</Frame>;
      const project = projectNamed(current.id);
      // A task of a deleted project stays, without one: an address that names it still finds it.
      if (!project && current.section === "tasks" && current.item !== undefined) {
        return <WithoutProjectFrame item={current.item} anchor={current.anchor} />;
      }
      if (!project) return <Missing text="This project does not exist, or no longer does." />;
      const view = projectView(project, current.section);
      if (!view) return <Missing text="This project has no such section." />;
      const View = view.component;
      return (
        <Frame title={current.section === "home" ? project.name : `${project.name} · ${view.label}`}>
          <View
            project={project}
            {...(current.item !== undefined ? { item: current.item } : {})}
            {...(current.anchor !== undefined ? { anchor: current.anchor } : {})}
          />
        </Frame>
      );
    }
    case "missing":
      return <Missing text="There is nothing at this address." />;
  }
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
