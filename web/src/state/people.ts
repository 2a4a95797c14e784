// The people of a project (its actors) as the page holds them: in the backend's order (name, then
// id, byte by byte), created, edited with their attributes as rows of key and value, and deleted.
// The mention menus and the quick switcher read the lists held here, so "@" offers them as they are.
import { takeAhead } from "./ahead";
import { createActor, deleteActor, getActor, listActors, updateActor, type ActorDto } from "../backend/commands";
import { attempt, confirm } from "./notices";
import { onProjectRemoved } from "./projects";
import { recordLists, replaced } from "./record_lists";
import { forgetLookup } from "./record_lookups";
import { compareText, sortByKey } from "./time_and_order";
import { write } from "./writes";
import { writeKey } from "./write_keys";

export const people = recordLists<ActorDto>();
onProjectRemoved((projectId) => {
  people.forget(projectId);
  forgetLookup("actors");
});

export function personName(actor: Pick<ActorDto, "name" | "lastName">): string {
  return `${actor.name} ${actor.lastName}`.trim();
}

export function sortPeople(list: readonly ActorDto[]): ActorDto[] {
  return sortByKey(list, (actor) => actor.name);
}

export async function loadPeople(projectId: string): Promise<void> {
  const listed = await attempt("Couldn't list the people", () =>
    takeAhead(`actors:${projectId}`, () => listActors({ projectId })),
  );
  if (listed) people.set(projectId, listed);
}

// The project's people as held, listed once when they are not (or anew when `again`); rejects when
// they cannot be read.
export function peopleOf(projectId: string, again = false): Promise<readonly ActorDto[]> {
  return people.read(projectId, () => listActors({ projectId }), again);
}

function forgetMentions(actor: Pick<ActorDto, "id" | "projectId">): void {
  forgetLookup("actors", actor.id);
}

export async function addPerson(projectId: string, name: string, lastName: string): Promise<ActorDto | undefined> {
  const outcome = await write(writeKey({ kind: "actors", projectId }), "Couldn't add the person", () =>
    createActor({ projectId, name, lastName }),
  );
  if (!outcome.ok) return undefined;
  people.change(projectId, (list) => sortPeople(replaced(list, outcome.value)));
  forgetMentions(outcome.value);
  return outcome.value;
}

// Saves a person whole: names and the complete attribute map. Gives the person as stored.
export async function savePerson(
  actor: ActorDto,
  name: string,
  lastName: string,
  attributes: Record<string, unknown>,
): Promise<ActorDto | undefined> {
  const outcome = await write(
    writeKey({ kind: "actors", projectId: actor.projectId }),
    "Couldn't save the person",
    async () => {
      await updateActor({ id: actor.id, name, lastName, attributes });
      return getActor({ id: actor.id });
    },
  );
  if (!outcome.ok) return undefined;
  people.change(actor.projectId, (list) => sortPeople(replaced(list, outcome.value)));
  forgetMentions(actor);
  return outcome.value;
}

export async function removePerson(actor: ActorDto): Promise<boolean> {
  const outcome = await write(
    writeKey({ kind: "actors", projectId: actor.projectId }),
    "Couldn't delete the person",
    () => deleteActor({ id: actor.id }),
  );
  if (!outcome.ok) return false;
  people.change(actor.projectId, (list) => list.filter((entry) => entry.id !== actor.id));
  forgetMentions(actor);
  confirm(`${personName(actor) || "The person"} deleted`);
  return true;
}

// ---- Attributes as rows ----

// One row of the attribute editor. `text` is what the field shows; a value that is not text
// (a number, a list) shows as JSON and is kept as it was unless its text is changed.
export interface AttributeRow {
  key: string;
  text: string;
  original?: unknown;
}

// Rows stand in the order of their keys, byte by byte: a map's entries have no order of their own,
// and the backend does not keep one between reads.
export function attributeRows(attributes: ActorDto["attributes"] | null | undefined): AttributeRow[] {
  const entries = Object.entries(attributes ?? {}).sort(([a], [b]) => compareText(a, b));
  return entries.map(([key, value]) =>
    typeof value === "string"
      ? { key, text: value, original: value }
      : { key, text: JSON.stringify(value) ?? "null", original: value },
  );
}

export type AttributeMap = { ok: true; attributes: Record<string, unknown> } | { ok: false; problem: string };

// The map the rows describe, saved whole. Rows left entirely blank are dropped; a value needs a
// name, and two rows may not share one. Names and values are kept exactly as typed.
export function attributeMap(rows: readonly AttributeRow[]): AttributeMap {
  const entries: [string, unknown][] = [];
  const seen = new Set<string>();
  for (const row of rows) {
    if (row.key.trim() === "") {
      if (row.text.trim() === "") continue;
      return { ok: false, problem: "Every attribute needs a name." };
    }
    if (seen.has(row.key)) return { ok: false, problem: `Two attributes are named “${row.key}”.` };
    seen.add(row.key);
    const untouched =
      row.original !== undefined && typeof row.original !== "string" && row.text === JSON.stringify(row.original);
    entries.push([row.key, untouched ? row.original : row.text]);
  }
  // Built from entries, so that a name such as "__proto__" is an attribute like any other.
  return { ok: true, attributes: Object.fromEntries(entries) };
}
