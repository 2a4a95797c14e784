// The start-up gate: before the workspace opens, the page asks whether the data folder must be
// brought forward. An older folder gets the upgrade screen and nothing changes until the person
// asks; a folder that holds nothing yet opens at once and is stamped with the current version just
// before the first write. The gate runs again after a restore, leaving what is shown in place while
// it asks: only a folder that needs the upgrade closes the workspace. A run that failed, or found a
// run cut short that it could not put back, is never a dead end: it can be tried again, and the
// safety backup it names can be restored from here (a restore ends a run that was cut short).
// Before all that, the gate asks whether a restore was cut short: while one stands, the backend
// refuses every record command, and the screen says so with the ways out (finish it, keep the
// folder as it is when its journal cannot be used, or restore another backup).
import { signal } from "@preact/signals";
import {
  getInfo,
  listAllTaskGroups,
  listProjects,
  listReminders,
  listStatuses,
  finishRestore,
  needsMigration,
  restoreBackup,
  setRestoreJournalAside,
  unfinishedRestore,
  runMigration,
  type MigrationEventDto,
} from "../backend/commands";
import { rejectionText } from "../backend/invoke";
import { dropAllCaches } from "./caches";
import { anyTask } from "./held_tasks";
import { confirm } from "./notices";
import { setBeforeFirstWrite, write } from "./writes";
import { writeKey } from "./write_keys";

export type GateState =
  | { kind: "checking" }
  | { kind: "open" }
  | { kind: "older"; version: number | null }
  | { kind: "running"; events: MigrationEventDto[] }
  // A restore cut short stands in the data folder: nothing can be read or written until it is
  // finished or another backup is restored.
  | { kind: "cut-short"; problem: string; journalReadable: boolean; busy: boolean }
  // The run ended: "done" opens the workspace when the person goes on; the others keep it closed.
  | { kind: "finished"; outcome: "done" | "rolled-back" | "refused" | "error"; events: MigrationEventDto[] };

export const gate = signal<GateState>({ kind: "checking" });

// Whether a folder at data version 0 holds nothing that the page can list.
async function looksEmpty(): Promise<boolean> {
  try {
    const [lists, tasksHeld] = await Promise.all([
      Promise.all([listProjects(), listReminders(), listStatuses(), listAllTaskGroups()]),
      anyTask(),
    ]);
    return !tasksHeld && lists.every((list) => list.length === 0);
  } catch {
    return false;
  }
}

// Stamps an empty folder with the current version; a run that does anything else is reported.
async function stampEmptyFolder(): Promise<void> {
  const events: MigrationEventDto[] = [];
  await runMigration({ onEvent: (event) => events.push(event) });
  const last = events[events.length - 1];
  if (last?.name !== "migration:done") {
    throw new Error(last && "payload" in last ? String(last.payload) : "the data folder could not be set up");
  }
}

// An open workspace stays as it is.
function openGate(): void {
  if (gate.value.kind !== "open") gate.value = { kind: "open" };
}

// "checking" is the state until the first answer only; a later check changes the gate once it knows.
export async function checkGate(): Promise<void> {
  setBeforeFirstWrite(null);
  try {
    const unfinished = await unfinishedRestore();
    if (unfinished) {
      gate.value = {
        kind: "cut-short",
        problem: unfinished.problem,
        journalReadable: unfinished.journalReadable,
        busy: false,
      };
      return;
    }
  } catch {
    // An older backend, or one that cannot say: the checks below decide.
  }
  let needed: boolean;
  try {
    needed = await needsMigration();
  } catch {
    needed = true;
  }
  if (!needed) {
    openGate();
    return;
  }
  let version: number | null = null;
  try {
    version = (await getInfo()).config.dataVersion;
  } catch {
    version = null;
  }
  if (version === 0 && (await looksEmpty())) {
    setBeforeFirstWrite(stampEmptyFolder);
    openGate();
    return;
  }
  // Settings that cannot be read, or a version no Tessel writes: the run refuses before it reads
  // or writes anything, and its refusal says why in the backend's words.
  if (version === null || version < 0) {
    await upgrade();
    return;
  }
  gate.value = { kind: "older", version };
}

function outcomeOf(event: MigrationEventDto | undefined) {
  switch (event?.name) {
    case "migration:done":
      return "done";
    case "migration:rolled-back":
      return "rolled-back";
    case "migration:refused":
      return "refused";
    default:
      return "error";
  }
}

// Runs the upgrade, showing each event as it arrives.
export async function upgrade(): Promise<void> {
  const events: MigrationEventDto[] = [];
  gate.value = { kind: "running", events };
  const onEvent = (event: MigrationEventDto) => {
    events.push(event);
    gate.value = { kind: "running", events: [...events] };
  };
  try {
    await runMigration({ onEvent });
  } catch (error) {
    // A run that fails says why in its last event; the rejection repeats it. Anything else
    // (the channel itself failing) is shown as an error event of its own.
    const text = rejectionText(error);
    const last = events[events.length - 1];
    if (!(last?.name === "migration:error" && last.payload === text)) {
      events.push({ name: "migration:error", payload: text });
    }
  }
  // Whatever the page read before the run (the task list is asked for at start) may no longer be
  // what the folder holds.
  dropAllCaches();
  gate.value = { kind: "finished", outcome: outcomeOf(events[events.length - 1]), events: [...events] };
}

// Runs one way out of a restore cut short, then drops every list and asks the gate again.
async function leaveCutShort(action: string, work: () => Promise<unknown>): Promise<boolean> {
  const state = gate.value;
  if (state.kind === "cut-short") gate.value = { ...state, busy: true };
  const outcome = await write(writeKey({ kind: "data-folder" }), action, work);
  dropAllCaches();
  await checkGate();
  return outcome.ok;
}

// Finishes the restore cut short, as every start tries to.
export async function finishCutShortRestore(): Promise<void> {
  if (await leaveCutShort("Couldn't finish the restore", () => finishRestore())) confirm("The restore is finished");
}

// Keeps the data folder as it stands and sets the cut-short restore's work folder aside.
export async function keepFolderAsItIs(): Promise<void> {
  let aside = "";
  const done = await leaveCutShort("Couldn't set the restore's journal aside", async () => {
    aside = await setRestoreJournalAside();
  });
  if (done) confirm(`The data folder is kept as it is; the unfinished restore was moved to ${aside}`);
}

export function enterWorkspace(): void {
  gate.value = { kind: "open" };
}

// The text that ends a run's error when an archive still holds the data.
const preservedAt = " \u2014 backup preserved at ";

// Returns the safety archive a finished run names: where its error says the data is kept, or else
// where it saved the folder before its steps.
export function safetyArchiveOf(events: MigrationEventDto[]): string | null {
  for (const event of [...events].reverse()) {
    if (event.name === "migration:error") {
      const at = event.payload.lastIndexOf(preservedAt);
      if (at >= 0) return event.payload.slice(at + preservedAt.length);
    }
    if (event.name === "migration:backed-up") return event.payload;
  }
  return null;
}

// Restores the safety archive at `path` (an archive of the backups folder, named by its file
// name) and asks the gate again: the folder is then as it was before the run.
export async function restoreSafetyArchive(path: string): Promise<boolean> {
  const filename = path.slice(path.lastIndexOf("/") + 1);
  const restored = await write(writeKey({ kind: "data-folder" }), "Couldn't restore the safety backup", () =>
    restoreBackup({ filename }),
  );
  if (!restored.ok) {
    // A failed restore may have left the folder cut short: nothing shown before stands for it.
    dropAllCaches();
    await checkGate();
    return false;
  }
  dropAllCaches();
  await checkGate();
  confirm(
    restored.value
      ? `Data restored from ${filename}; what its safety backup could not hold was moved to ${restored.value}`
      : `Data restored from ${filename}`,
  );
  return true;
}
