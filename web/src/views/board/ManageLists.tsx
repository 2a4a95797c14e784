// The board's menu for its two vocabularies: the project's task groups and the statuses every
// project shares. Each name is renamed in place (Enter or leaving the field saves it), a new one is
// added at the foot, and deleting one says what happens to its tasks.
import { useState } from "preact/hooks";
import type { ProjectDto } from "../../backend/commands";
import { addStatus, removeStatus, renameStatusTo, statuses } from "../../state/tasks/statuses";
import { addTaskGroup, groupsOf, removeTaskGroup, renameTaskGroupTo } from "../../state/tasks/groups";
import { trimWhiteSpace } from "../../state/time_and_order";
import { Dialog } from "../../ui/Dialog";
import { useSubmission } from "../../ui/submission";
import { SubmitButton } from "../../ui/SubmitButton";

interface Named {
  id: string;
  name: string;
}

function NameRow(props: {
  entry: Named;
  kind: string;
  onRename: (name: string) => Promise<boolean>;
  onDelete: () => Promise<boolean>;
}) {
  const [draft, setDraft] = useState(props.entry.name);
  // Enter and then leaving the field rename once.
  const rename = useSubmission(async () => {
    if (trimWhiteSpace(draft) === props.entry.name) return false;
    if (!(await props.onRename(draft))) setDraft(props.entry.name);
    return true;
  });
  const removal = useSubmission(props.onDelete);
  return (
    <li class="name-list-row">
      <input
        class="text-input grow"
        type="text"
        aria-label={`Name of the ${props.kind} ${props.entry.name}`}
        value={draft}
        onInput={(event) => setDraft(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") void rename.submit(event);
        }}
        onBlur={() => void rename.submit()}
      />
      <button
        type="button"
        class="button-quiet danger-text"
        aria-label={`Delete the ${props.kind} ${props.entry.name}`}
        onClick={(event) => void removal.submit(event)}
      >
        Delete
      </button>
    </li>
  );
}

function NameList(props: {
  title: string;
  kind: string;
  note: string;
  entries: Named[];
  onAdd: (name: string) => Promise<boolean>;
  onRename: (id: string, name: string) => Promise<boolean>;
  onDelete: (id: string) => Promise<boolean>;
  onClose: () => void;
}) {
  const [draft, setDraft] = useState("");
  const adding = useSubmission(async () => {
    if (!(await props.onAdd(draft))) return false;
    setDraft("");
    return true;
  });
  return (
    <Dialog
      title={props.title}
      onClose={props.onClose}
      actions={
        <button type="button" class="button-primary" onClick={props.onClose}>
          Done
        </button>
      }
    >
      <p class="panel-note">{props.note}</p>
      {props.entries.length === 0 ? (
        <p class="empty-note">None yet.</p>
      ) : (
        <ul class="name-list" aria-label={props.title}>
          {props.entries.map((entry) => (
            <NameRow
              key={entry.id}
              entry={entry}
              kind={props.kind}
              onRename={(name) => props.onRename(entry.id, name)}
              onDelete={() => props.onDelete(entry.id)}
            />
          ))}
        </ul>
      )}
      <form class="inline-form" onSubmit={adding.submit}>
        <input
          class="text-input"
          type="text"
          aria-label={`New ${props.kind}`}
          placeholder={`New ${props.kind}`}
          value={draft}
          onInput={(event) => setDraft(event.currentTarget.value)}
        />
        <SubmitButton class="button">Add</SubmitButton>
      </form>
    </Dialog>
  );
}

export function ManageGroups({ project, onClose }: { project: ProjectDto; onClose: () => void }) {
  return (
    <NameList
      title="Task groups"
      kind="group"
      note={`Groups of ${project.name}. Deleting a group keeps its tasks, in no group.`}
      entries={groupsOf(project.id)}
      onAdd={async (name) => (await addTaskGroup(project.id, name)) !== undefined}
      onRename={(id, name) => renameTaskGroupTo(id, name)}
      onDelete={(id) => removeTaskGroup(id)}
      onClose={onClose}
    />
  );
}

export function ManageStatuses({ onClose }: { onClose: () => void }) {
  return (
    <NameList
      title="Statuses"
      kind="status"
      note="Every project's board shows these columns between Doing and Done. Deleting a status moves its tasks back to To do, Doing or Done."
      entries={statuses.value ?? []}
      onAdd={async (name) => (await addStatus(name)) !== undefined}
      onRename={(id, name) => renameStatusTo(id, name)}
      onDelete={(id) => removeStatus(id)}
      onClose={onClose}
    />
  );
}
