// All projects: a card per project, oldest first as the backend lists them, and the form that
// creates one.
import { useSignal } from "@preact/signals";
import { useEffect, useState } from "preact/hooks";
import { markOnce } from "../state/marks";
import { addProject, projects, sectionLabels, shownSections, type SectionWord } from "../state/projects";
import { routeHash } from "../state/router";
import { useSubmission } from "../ui/submission";
import { SubmitButton } from "../ui/SubmitButton";
import { imageBackground } from "../ui/image_urls";

// Project images are drawn from the frame after the one that first shows their places: each is
// turned into the short address the page draws it by (ui/image_urls.ts), a few milliseconds an
// image on a busy machine, which the first frame of a start (the sidebar and the projects, twenty
// images and more) need not wait for. Until then an image's place is drawn empty, as an image
// still loading is.
let placesPainted = false;

// Whether images may be drawn yet, for a component that draws some when `needed`: once a frame
// with their places has been painted, and at once once any component's has.
export function useImagesShown(needed: boolean): boolean {
  const [shown, setShown] = useState(placesPainted);
  useEffect(() => {
    if (!needed || shown) return;
    placesPainted = true;
    setShown(true);
  }, [needed]);
  return shown;
}

export function ProjectsView() {
  const name = useSignal("");
  const list = projects.value;
  const imagesShown = useImagesShown(list?.some((project) => project.imageDataUrl) ?? false);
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
                      style={project.imageDataUrl && imagesShown ? imageBackground(project.imageDataUrl) : undefined}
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
