// All projects: a card per project, oldest first as the backend lists them, and the form that
// creates one.
import { useSignal } from "@preact/signals";
import { useEffect } from "preact/hooks";
import { markOnce } from "../state/marks";
import { addProject, projects, sectionLabels, shownSections, type SectionWord } from "../state/projects";
import { routeHash } from "../state/router";
import { useSubmission } from "../ui/submission";
import { SubmitButton } from "../ui/SubmitButton";
import { imageBackground } from "../ui/image_urls";

export function ProjectsView() {
  const name = useSignal("");
  const list = projects.value;
  useEffect(() => {
    if (list !== null) markOnce("tessel:projects-shown");
  }, [list !== null]);
  const { busy, submit } = useSubmission(
    async () => (await addProject(name.value)) !== undefined,
    () => (name.value = ""),
  );
  return (
    <>
      <section class="panel" aria-labelledby="create-heading">
        <h2 id="create-heading" class="panel-title">
          New project
        </h2>
        <form id="create-project-form" class="inline-form" onSubmit={submit}>
          <input
            id="new-project-name"
            class="text-input"
            type="text"
            autocomplete="off"
            placeholder="Project name"
            aria-label="New project name"
            value={name.value}
            onInput={(event) => (name.value = event.currentTarget.value)}
          />
          <SubmitButton id="create-project" class="button-primary" disabled={busy.value}>
            Create project
          </SubmitButton>
        </form>
      </section>
      <section aria-labelledby="projects-heading">
        <h2 id="projects-heading" class="section-heading">
          Projects
        </h2>
        {list === null ? (
          <p id="projects-empty" class="empty-note" hidden />
        ) : (
          <>
            <p id="projects-empty" class="empty-state" hidden={list.length > 0}>
              No projects yet. Give your first one a name above, or add the demonstration projects in Settings.
            </p>
            <ul id="project-list" class="project-grid" aria-labelledby="projects-heading">
              {list.map((project) => (
                <li class="project project-card" data-id={project.id} key={project.id}>
                  <a class="project-card-link" href={routeHash({ name: "project", id: project.id, section: "home" })}>
                    <span
                      class="project-card-image"
                      aria-hidden="true"
                      style={project.imageDataUrl ? imageBackground(project.imageDataUrl) : undefined}
                    >
                      {project.imageDataUrl ? "" : ([...project.name.trim()][0]?.toUpperCase() ?? "")}
                    </span>
                    <span class="project-name">{project.name}</span>
                    <span class="project-meta">
                      {shownSections(project)
                        .map((word) => sectionLabels[word as SectionWord] ?? word)
                        .join(" · ") || "No sections"}
                    </span>
                  </a>
                </li>
              ))}
            </ul>
          </>
        )}
      </section>
    </>
  );
}
