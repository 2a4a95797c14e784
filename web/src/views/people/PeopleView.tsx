// A project's people: the list in the backend's order beside the person shown, whose name, last
// name and attributes (rows of key and value, saved whole) are edited in one form. A person is
// addressed as "#/project/<project>/actors/<actor id>"; without one, the first is shown.
import { useSignal } from "@preact/signals";
import { useEffect } from "preact/hooks";
import type { ActorDto } from "../../backend/commands";
import {
  addPerson,
  attributeMap,
  attributeRows,
  loadPeople,
  people,
  personName,
  removePerson,
  savePerson,
  type AttributeRow,
} from "../../state/people";
import { navigate, routeHash } from "../../state/router";
import { FormDialog } from "../../ui/FormDialog";
import { useSubmission } from "../../ui/submission";
import { DeleteRecord } from "../../ui/RecordHeaderForm";
import { RecordPane } from "../../ui/RecordPane";
import type { ProjectViewProps } from "../../state/projects";
import { SubmitButton } from "../../ui/SubmitButton";
import { firstField, focusNewRecord } from "../../ui/focus";

function NewPersonDialog(props: { projectId: string; onClose: () => void }) {
  const name = useSignal("");
  const lastName = useSignal("");
  const create = async () => {
    const person = await addPerson(props.projectId, name.value, lastName.value);
    if (person) {
      navigate({ name: "project", id: props.projectId, section: "actors", item: person.id });
      // The new person opens with the focus in their first field.
      focusNewRecord(() => firstField(`.person-form[data-person="${CSS.escape(person.id)}"]`));
    }
    return person !== undefined;
  };
  return (
    <FormDialog
      title="New person"
      submitLabel="Add person"
      formClass="form-grid"
      onSubmit={create}
      onClose={props.onClose}
    >
      <label class="field">
        <span class="field-label">Name</span>
        <input
          class="text-input"
          type="text"
          value={name.value}
          onInput={(event) => (name.value = event.currentTarget.value)}
          autoFocus
        />
      </label>
      <label class="field">
        <span class="field-label">Last name</span>
        <input
          class="text-input"
          type="text"
          value={lastName.value}
          onInput={(event) => (lastName.value = event.currentTarget.value)}
        />
      </label>
    </FormDialog>
  );
}

function AttributeRows(props: { rows: AttributeRow[]; onChange: (rows: AttributeRow[]) => void }) {
  const { rows } = props;
  const set = (index: number, change: Partial<AttributeRow>) =>
    props.onChange(rows.map((row, at) => (at === index ? { ...row, ...change } : row)));
  return (
    <fieldset class="attribute-editor">
      <legend class="field-label">Attributes</legend>
      {rows.length === 0 ? (
        <p class="panel-note">No attributes yet.</p>
      ) : (
        <table class="attribute-table">
          <thead>
            <tr>
              <th scope="col">Key</th>
              <th scope="col">Value</th>
              <th scope="col">
                <span class="visually-hidden">Remove</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row, index) => (
              <tr key={index}>
                <td>
                  <input
                    class="text-input"
                    type="text"
                    aria-label={`Key of attribute ${index + 1}`}
                    value={row.key}
                    onInput={(event) => set(index, { key: event.currentTarget.value })}
                  />
                </td>
                <td>
                  <input
                    class="text-input"
                    type="text"
                    aria-label={`Value of attribute ${index + 1}`}
                    value={row.text}
                    onInput={(event) => set(index, { text: event.currentTarget.value })}
                  />
                </td>
                <td>
                  <button
                    type="button"
                    class="icon-button"
                    aria-label={`Remove attribute ${row.key || index + 1}`}
                    title="Remove"
                    onClick={() => props.onChange(rows.filter((_, at) => at !== index))}
                  >
                    ×
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <div>
        <button type="button" class="button" onClick={() => props.onChange([...rows, { key: "", text: "" }])}>
          Add attribute
        </button>
      </div>
    </fieldset>
  );
}

function PersonForm({ actor }: { actor: ActorDto }) {
  const name = useSignal(actor.name);
  const lastName = useSignal(actor.lastName);
  const rows = useSignal(attributeRows(actor.attributes));
  const problem = useSignal<string | null>(null);
  const changed =
    name.value !== actor.name ||
    lastName.value !== actor.lastName ||
    JSON.stringify(rows.value.map(({ key, text }) => [key, text])) !==
      JSON.stringify(attributeRows(actor.attributes).map(({ key, text }) => [key, text]));
  const reset = () => {
    name.value = actor.name;
    lastName.value = actor.lastName;
    rows.value = attributeRows(actor.attributes);
    problem.value = null;
  };
  const { busy, submit: save } = useSubmission(async () => {
    const map = attributeMap(rows.value);
    if (!map.ok) {
      problem.value = map.problem;
      return false;
    }
    problem.value = null;
    const saved = await savePerson(actor, name.value, lastName.value, map.attributes);
    if (!saved) return false;
    name.value = saved.name;
    lastName.value = saved.lastName;
    rows.value = attributeRows(saved.attributes);
    return true;
  });
  return (
    <form class="record-detail person-form" onSubmit={save} aria-labelledby="person-heading" data-person={actor.id}>
      <header class="record-header">
        <h2 class="record-title" id="person-heading">
          {personName(actor) || "Unnamed person"}
        </h2>
        <div class="button-row">
          <DeleteRecord
            deletion={{
              buttonLabel: "Delete person",
              title: `Delete ${personName(actor) || "this person"}?`,
              keepLabel: "Keep the person",
              explanation: (
                <p>The person and their attributes are removed. Mentions of them and links to them stay as they are.</p>
              ),
              remove: () => removePerson(actor),
              leaveTo: { name: "project", id: actor.projectId, section: "actors" },
            }}
          />
        </div>
      </header>
      <div class="form-grid">
        <label class="field">
          <span class="field-label">Name</span>
          <input
            class="text-input"
            type="text"
            value={name.value}
            onInput={(event) => (name.value = event.currentTarget.value)}
          />
        </label>
        <label class="field">
          <span class="field-label">Last name</span>
          <input
            class="text-input"
            type="text"
            value={lastName.value}
            onInput={(event) => (lastName.value = event.currentTarget.value)}
          />
        </label>
      </div>
      <AttributeRows rows={rows.value} onChange={(next) => (rows.value = next)} />
      {problem.value && (
        <p class="inline-error" role="alert">
          {problem.value}
        </p>
      )}
      <div class="button-row">
        <SubmitButton class="button-primary" disabled={busy.value || !changed}>
          Save changes
        </SubmitButton>
        <button type="button" class="button-quiet" disabled={!changed} onClick={reset}>
          Discard changes
        </button>
      </div>
    </form>
  );
}

export function PeopleView({ project, item }: ProjectViewProps) {
  const creating = useSignal(false);
  useEffect(() => {
    void loadPeople(project.id);
  }, [project.id]);
  const list = people.all.value.get(project.id);
  const shown = list && (item ? list.find((actor) => actor.id === item) : list[0]);
  // A person added since the list was read (from a mention, say) is looked for once more.
  const missing = !!list && !!item && !shown;
  useEffect(() => {
    if (missing) void loadPeople(project.id);
  }, [missing, item]);
  return (
    <div class="records-layout">
      <RecordPane
        label="People"
        createLabel="New person"
        onCreate={() => (creating.value = true)}
        entries={list?.map((actor) => ({
          id: actor.id,
          label: personName(actor) || "Unnamed person",
          href: routeHash({ name: "project", id: project.id, section: "actors", item: actor.id }),
        }))}
        current={shown?.id}
        empty="No people yet."
      />
      {list === undefined ? null : shown ? (
        <PersonForm key={shown.id} actor={shown} />
      ) : (
        <div class="record-detail">
          <div class="empty-state">
            <p>{item ? "This person does not exist, or no longer does." : "Nobody takes part in this project yet."}</p>
            <button type="button" class="button-primary" onClick={() => (creating.value = true)}>
              Add a person
            </button>
          </div>
        </div>
      )}
      {creating.value && <NewPersonDialog projectId={project.id} onClose={() => (creating.value = false)} />}
    </div>
  );
}
