// The frame around every view: the sidebar (all projects, each project with its views, settings),
// which a person may hide, the top bar with the view's title, the side pane, and the status line
// with the saving state and the list of problems. Below a width the side pane lies over the view
// instead of taking its width (app.css).
import type { ComponentChildren } from "preact";
import { memo } from "preact/compat";
import { errors } from "../state/notices";
import { sidePane, shortcutSheetOpen } from "../state/panes";
import { projects } from "../state/projects";
import { tasksInNoProject } from "../state/tasks/tasks";
import { route, routeHash, type Route } from "../state/router";
import { sidebarShown, toggleSidebar } from "../state/sidebar";
import { saveState } from "../state/writes";
import { ReminderBell } from "../views/reminders/ReminderLayer";
import { RemindersPane } from "../views/reminders/RemindersPane";
import { ProblemList } from "../ui/ProblemList";
import { imageBackground } from "../ui/image_urls";
import { useImagesShown } from "../views/ProjectsView";
import { projectViewsOf } from "../view_table";

// Each view, and each record in a view, opens at its top: the content area is scrolled back as
// the address names another one, before it is drawn, so a view that opens elsewhere (a thread at
// its latest message, a block named by the address) still scrolls there itself.
function shownPlace(current: Route): string {
  const hash = routeHash(current);
  const anchored = (current.name === "project" || current.name === "withoutProject") && current.anchor !== undefined;
  return anchored ? hash.slice(0, hash.lastIndexOf("/")) : hash;
}
let lastPlace = shownPlace(route.value);
route.subscribe((current) => {
  const place = shownPlace(current);
  if (place === lastPlace) return;
  lastPlace = place;
  document.getElementById("content")?.scrollTo(0, 0);
});

function isCurrent(target: Route): boolean {
  if (target.name === "withoutProject") return route.value.name === "withoutProject";
  // Settings stays marked on each of its pages.
  if (target.name === "settings") return route.value.name === "settings";
  return routeHash(route.value) === routeHash(target);
}

function NavLink(props: { to: Route; children: ComponentChildren; class?: string }) {
  const current = isCurrent(props.to);
  return (
    <a
      href={routeHash(props.to)}
      class={`nav-link${props.class ? ` ${props.class}` : ""}`}
      aria-current={current ? "page" : undefined}
    >
      {props.children}
    </a>
  );
}

function ProjectInitial({
  name,
  image,
  imageShown,
}: {
  name: string;
  image?: string | undefined;
  imageShown: boolean;
}) {
  if (image)
    return <span class="project-avatar" style={imageShown ? imageBackground(image) : undefined} aria-hidden="true" />;
  return (
    <span class="project-avatar" aria-hidden="true">
      {[...name.trim()][0]?.toUpperCase() ?? "·"}
    </span>
  );
}

// The sidebar, the toggle and the status line follow the signals they read, and nothing a route
// change hands down: the view beside them is redrawn without them.
const Sidebar = memo(function Sidebar() {
  const current = route.value;
  const list = projects.value ?? [];
  const imagesShown = useImagesShown(list.some((project) => project.imageDataUrl));
  return (
    <nav class="sidebar" id="sidebar" aria-label="Main" hidden={!sidebarShown.value}>
      <div class="brand">
        <span class="brand-mark" aria-hidden="true" />
        Tessel
      </div>
      <div class="nav-group">
        <NavLink to={{ name: "overview" }}>Overview</NavLink>
        <NavLink to={{ name: "projects" }}>All projects</NavLink>
        {(tasksInNoProject.value > 0 || current.name === "withoutProject") && (
          <NavLink to={{ name: "withoutProject" }} class="nav-without-project">
            <span class="nav-label">Tasks without a project</span>
            {tasksInNoProject.value > 0 && <span class="count">{tasksInNoProject.value}</span>}
          </NavLink>
        )}
      </div>
      <div class="nav-group nav-projects">
        <h2 class="nav-heading" id="nav-projects-heading">
          Projects
        </h2>
        <ul class="nav-list" aria-labelledby="nav-projects-heading">
          {list.map((project) => {
            const open = current.name === "project" && current.id === project.id;
            const views = projectViewsOf(project);
            return (
              <li key={project.id}>
                <NavLink to={{ name: "project", id: project.id, section: "home" }} class="nav-project">
                  <ProjectInitial name={project.name} image={project.imageDataUrl} imageShown={imagesShown} />
                  <span class="nav-label">{project.name}</span>
                </NavLink>
                {open && views.length > 1 && (
                  <ul class="nav-sublist">
                    {views.slice(1).map((view) => (
                      <li key={view.key}>
                        <NavLink to={{ name: "project", id: project.id, section: view.key }}>{view.label}</NavLink>
                      </li>
                    ))}
                  </ul>
                )}
              </li>
            );
          })}
        </ul>
      </div>
      <div class="nav-group nav-bottom">
        <NavLink to={{ name: "settings", tab: "appearance" }}>Settings</NavLink>
      </div>
    </nav>
  );
});

const SidebarToggle = memo(function SidebarToggle() {
  const shown = sidebarShown.value;
  return (
    <button
      type="button"
      class="icon-button sidebar-toggle"
      aria-label={shown ? "Hide the sidebar" : "Show the sidebar"}
      title={shown ? "Hide the sidebar" : "Show the sidebar"}
      aria-expanded={shown}
      aria-controls="sidebar"
      onClick={toggleSidebar}
    >
      <svg class="sidebar-toggle-icon" viewBox="0 0 20 20" aria-hidden="true">
        <rect x="2.5" y="3.5" width="15" height="13" rx="2.5" />
        <line x1="7.5" y1="3.5" x2="7.5" y2="16.5" />
      </svg>
    </button>
  );
});

const saveTexts = {
  idle: "",
  saving: "Saving…",
  saved: "All changes saved",
  failed: "Couldn't save the last change",
} as const;

const StatusLine = memo(function StatusLine() {
  const problems = errors.value.length;
  const state = saveState.value;
  return (
    <footer class="status-line">
      <span class={`save-state save-${state}`}>{saveTexts[state]}</span>
      <span class="status-spacer" />
      {problems > 0 && (
        <button
          type="button"
          class="status-button"
          aria-expanded={sidePane.value === "problems"}
          aria-controls="side-pane"
          onClick={() => (sidePane.value = sidePane.value === "problems" ? null : "problems")}
        >
          {problems === 1 ? "1 problem" : `${problems} problems`}
        </button>
      )}
      <button
        type="button"
        class="status-button"
        aria-keyshortcuts="?"
        onClick={() => (shortcutSheetOpen.value = true)}
      >
        Shortcuts
      </button>
    </footer>
  );
});

// The first stop of the Tab key, past the sidebar and the top bar to the view itself. The link
// does not change the address (the routes live in it): it moves the focus.
const SkipLink = memo(function SkipLink() {
  return (
    // biome-ignore lint/a11y/useValidAnchor: a skip link is a link to the content; it moves the focus without changing the address
    <a
      class="skip-link"
      href="#content"
      onClick={(event) => {
        event.preventDefault();
        document.getElementById("content")?.focus();
      }}
    >
      Skip to the content
    </a>
  );
});

export function Frame(props: { title: string; actions?: ComponentChildren; children: ComponentChildren }) {
  return (
    <div class={`frame${sidePane.value ? " with-side-pane" : ""}${sidebarShown.value ? "" : " without-sidebar"}`}>
      <SkipLink />
      <Sidebar />
      <header class="top-bar">
        <SidebarToggle />
        <h1 class="view-title">{props.title}</h1>
        <div class="top-actions">{props.actions}</div>
        <ReminderBell />
      </header>
      <main class="content" id="content" tabIndex={-1}>
        {props.children}
      </main>
      {sidePane.value === "problems" && (
        <aside class="side-pane" id="side-pane" aria-label="Problems">
          <ProblemList onClose={() => (sidePane.value = null)} />
        </aside>
      )}
      {sidePane.value === "reminders" && (
        <aside class="side-pane" id="side-pane" aria-labelledby="reminders-pane-title">
          <RemindersPane onClose={() => (sidePane.value = null)} />
        </aside>
      )}
      <StatusLine />
    </div>
  );
}
