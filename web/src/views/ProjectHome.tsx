// A project's home: its name (renamed in place), its own content in the editor, its image, the
// sections it shows, its main deadline with the days left, and deleting it.
import { useSignal } from "@preact/signals";
import { useEffect, useRef } from "preact/hooks";
import type { DeadlineDto, ProjectDto } from "../backend/commands";
import { addDeadline, deadlinesOf, loadProjectDeadlines } from "../state/deadlines";
import { dayOf, daysBetween, isDay, today } from "../state/time_and_order";
import { daysLeftText, formatDay } from "../state/formats";
import { countProjectContents, type ContentCount } from "../state/project_contents";
import {
  chooseImage,
  clearImage,
  removeProject,
  renameProjectTo,
  sectionLabels,
  sectionWords,
  setMainDeadline,
  setSections,
  shownSections,
} from "../state/projects";
import { navigate } from "../state/router";
import { ContentTree } from "../editor/ContentTree";
import { ConfirmDialog } from "../ui/ConfirmDialog";
import { DayField } from "../ui/DayField";
import { FormDialog } from "../ui/FormDialog";
import { focusWhenShown } from "../ui/focus";
import { RenameInPlace } from "../ui/RenameInPlace";
import { imageBackground } from "../ui/image_urls";

function ProjectName({ project }: { project: ProjectDto }) {
  return (
    <RenameInPlace
      name={project.name}
      fieldLabel="Project name"
      saveText="Save name"
      headingClass="project-title"
      onSave={(name) => renameProjectTo(project.id, name)}
    />
  );
}

function ImageCard({ project }: { project: ProjectDto }) {
  return (
    <section class="panel" aria-labelledby="image-heading">
      <h3 id="image-heading" class="panel-title">
        Image
      </h3>
      <div class="image-row">
        <span
          class="project-card-image large"
          role="img"
          aria-label={project.imageDataUrl ? "The project's image" : "No image"}
          style={project.imageDataUrl ? imageBackground(project.imageDataUrl) : undefined}
        >
          {project.imageDataUrl ? "" : ([...project.name.trim()][0]?.toUpperCase() ?? "")}
        </span>
        <div class="button-row">
          <button type="button" class="button" onClick={() => chooseImage(project.id)}>
            Choose image…
          </button>
          {project.imageDataUrl && (
            <button type="button" class="button-quiet" onClick={() => clearImage(project.id)}>
              Remove image
            </button>
          )}
        </div>
      </div>
    </section>
  );
}

function SectionSwitches({ project }: { project: ProjectDto }) {
  const shown = new Set(shownSections(project));
  const toggle = (word: string) => {
    const next = sectionWords.filter((entry) => (entry === word ? !shown.has(entry) : shown.has(entry)));
    void setSections(project.id, next);
  };
  return (
    <section class="panel" aria-labelledby="sections-heading">
      <h3 id="sections-heading" class="panel-title">
        Sections
      </h3>
      <p class="panel-note">Choose what this project shows beside its home and tasks.</p>
      <ul class="switch-list">
        {sectionWords.map((word) => (
          <li key={word}>
            <label class="switch-row">
              <span>{sectionLabels[word]}</span>
              <input
                type="checkbox"
                role="switch"
                class="switch"
                checked={shown.has(word)}
                aria-checked={shown.has(word)}
                onChange={() => toggle(word)}
              />
            </label>
          </li>
        ))}
      </ul>
    </section>
  );
}

function deadlineLabel(deadline: DeadlineDto): string {
  const day = dayOf(deadline.date);
  if (!day) return deadline.name;
  const left = deadline.done ? "done" : daysLeftText(daysBetween(today(), day));
  return `${deadline.name} — ${formatDay(day)} (${left})`;
}

function DeadlineSummary({ deadline }: { deadline: DeadlineDto }) {
  const day = dayOf(deadline.date);
  const days = day ? daysBetween(today(), day) : null;
  return (
    <p class="deadline-summary">
      <span>{day ? formatDay(day) : deadline.date}</span>
      {days !== null && (
        <span class={`badge${!deadline.done && days < 0 ? " badge-overdue" : ""}`}>
          {deadline.done ? "done" : daysLeftText(days)}
        </span>
      )}
    </p>
  );
}

// The next step of a project without deadlines: its first one, made its main deadline.
function FirstDeadlineDialog(props: { projectId: string; onClose: () => void; onCreated: () => void }) {
  const name = useSignal("");
  const day = useSignal(today());
  const create = async () => {
    const created = await addDeadline(props.projectId, { name: name.value.trim(), day: day.value, description: "" });
    if (!created) return false;
    await setMainDeadline(props.projectId, created.id, false);
    return true;
  };
  return (
    <FormDialog
      title="New deadline"
      submitLabel="Create deadline"
      ready={name.value.trim() !== "" && isDay(day.value)}
      onSubmit={create}
      onSubmitted={props.onCreated}
      onClose={props.onClose}
    >
      <label class="field">
        <span class="field-label">Name</span>
        <input
          class="text-input"
          type="text"
          autocomplete="off"
          placeholder="Beta release"
          value={name.value}
          onInput={(event) => (name.value = event.currentTarget.value)}
          autoFocus
        />
      </label>
      <DayField label="Day" required value={day.value} onChange={(chosen) => (day.value = chosen)} />
    </FormDialog>
  );
}

function MainDeadline({ project }: { project: ProjectDto }) {
  const creating = useSignal(false);
  const choice = useRef<HTMLSelectElement>(null);
  const created = useRef(false);
  // The list as held shows at once; it is read anew each time the home opens. Until it has been
  // read once, "Loading…"; a list that could not be read shows as none.
  const listed = useSignal<string | null>(null);
  useEffect(() => {
    let current = true;
    void loadProjectDeadlines(project.id).then(() => {
      if (current) listed.value = project.id;
    });
    return () => {
      current = false;
    };
  }, [project.id]);
  const list = deadlinesOf(project.id) ?? (listed.value === project.id ? [] : null);
  const chosen = list?.find((deadline) => deadline.id === project.deadlineId);
  // Once the first deadline is made, the choice that now shows it takes the focus.
  useEffect(() => {
    if (created.current && choice.current) {
      created.current = false;
      choice.current.focus();
    }
  });
  return (
    <section class="panel" aria-labelledby="deadline-heading">
      <h3 id="deadline-heading" class="panel-title">
        Main deadline
      </h3>
      {list === null ? (
        <p class="panel-note">Loading…</p>
      ) : list.length === 0 ? (
        <>
          <p class="panel-note">This project has no deadlines yet.</p>
          <div class="button-row">
            <button type="button" class="button" onClick={() => (creating.value = true)}>
              Create a deadline…
            </button>
          </div>
          {creating.value && (
            <FirstDeadlineDialog
              projectId={project.id}
              onClose={() => (creating.value = false)}
              onCreated={() => {
                created.current = true;
                creating.value = false;
              }}
            />
          )}
        </>
      ) : (
        <>
          <label class="field">
            <span class="field-label">Deadline shown for the project</span>
            <select
              ref={choice}
              class="select"
              value={project.deadlineId ?? ""}
              onChange={(event) => setMainDeadline(project.id, event.currentTarget.value)}
            >
              <option value="">None</option>
              {project.deadlineId && !chosen && (
                <option value={project.deadlineId}>A deadline that no longer exists</option>
              )}
              {list.map((deadline) => (
                <option key={deadline.id} value={deadline.id}>
                  {deadlineLabel(deadline)}
                </option>
              ))}
            </select>
          </label>
          {chosen && <DeadlineSummary deadline={chosen} />}
        </>
      )}
    </section>
  );
}

function DeleteProject({ project }: { project: ProjectDto }) {
  const open = useSignal(false);
  const contents = useSignal<{ removed: ContentCount[]; keptTasks: number | null } | null>(null);
  const ask = async () => {
    contents.value = null;
    open.value = true;
    contents.value = await countProjectContents(project.id);
  };
  const remove = async () => {
    const removed = await removeProject(project.id);
    if (removed) {
      navigate({ name: "projects" });
      // The keyboard goes on in the list of projects the project left: on its first card, or with
      // none left on the new project's name.
      focusWhenShown(() => {
        if (!document.getElementById("create-project-form")) return null;
        const cards = [...document.querySelectorAll<HTMLElement>("#project-list .project")];
        if (cards.some((card) => card.dataset.id === project.id)) return null;
        return (
          cards[0]?.querySelector<HTMLElement>(".project-card-link") ??
          document.querySelector<HTMLElement>('input[aria-label="New project name"]')
        );
      });
    }
    return removed;
  };
  const removed = contents.value?.removed.filter((entry) => entry.count !== 0) ?? [];
  const kept = contents.value?.keptTasks ?? 0;
  return (
    <section class="panel panel-danger" aria-labelledby="delete-heading">
      <h3 id="delete-heading" class="panel-title">
        Delete this project
      </h3>
      <p class="panel-note">The project and everything kept in it are removed from the data folder.</p>
      <button type="button" class="button-danger" onClick={ask}>
        Delete project…
      </button>
      {open.value && (
        <ConfirmDialog
          title={`Delete “${project.name}”?`}
          keepLabel="Keep the project"
          confirmLabel="Delete project"
          ready={contents.value !== null}
          onConfirm={remove}
          onClose={() => (open.value = false)}
        >
          {contents.value === null ? (
            <p>Counting what the project holds…</p>
          ) : (
            <>
              <p>
                {removed.length === 0
                  ? "The project holds nothing else; only the project itself goes."
                  : "These go with it and cannot be brought back except from a backup:"}
              </p>
              {removed.length > 0 && (
                <ul class="count-list">
                  {removed.map((entry) => (
                    <li key={entry.label}>
                      {entry.count === null
                        ? `its ${entry.label} (could not be counted)`
                        : `${entry.count} ${entry.label}`}
                    </li>
                  ))}
                </ul>
              )}
              {kept !== 0 && (
                <p>
                  {kept === 1 ? "Its 1 task stays" : `Its ${kept ?? "tasks"} tasks stay`}, without a project: you find{" "}
                  {kept === 1 ? "it" : "them"} under Tasks without a project, to file in another project, finish or
                  delete.
                </p>
              )}
            </>
          )}
        </ConfirmDialog>
      )}
    </section>
  );
}

function ProjectContent({ project, anchor }: { project: ProjectDto; anchor?: string | undefined }) {
  return (
    <section class="project-content" aria-label="Project content">
      <ContentTree
        key={project.id}
        contextId={project.id}
        contextType="project"
        projectId={project.id}
        label={`Content of ${project.name}`}
        placeholder="Write about this project, or type / for blocks, @ for people, [[ for pages"
        {...(anchor ? { anchor } : {})}
      />
    </section>
  );
}

export function ProjectHome({ project, anchor }: { project: ProjectDto; anchor?: string }) {
  return (
    <div class="project-home">
      <ProjectName project={project} />
      <ProjectContent project={project} anchor={anchor} />
      <div class="panel-grid">
        <ImageCard project={project} />
        <MainDeadline project={project} />
        <SectionSwitches project={project} />
        <DeleteProject project={project} />
      </div>
    </div>
  );
}
