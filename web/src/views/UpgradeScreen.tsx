// The screen an older data folder opens on: what is about to happen, the one button that starts
// it, and each step of the run as it arrives. Refusals and failures are shown as the backend wrote
// them; the workspace stays closed then, while the way on stays in reach: trying again, restoring
// the safety backup the run names, and the settings (backups above all). A restore cut short opens
// on this screen too, with its own ways out: finishing it, keeping the folder as it is when its
// journal cannot be used, and restoring another backup.
import { useSignal } from "@preact/signals";
import type { MigrationEventDto } from "../backend/commands";
import {
  enterWorkspace,
  finishCutShortRestore,
  gate,
  keepFolderAsItIs,
  restoreSafetyArchive,
  safetyArchiveOf,
  upgrade,
  type GateState,
} from "../state/upgrade";
import { routeHash } from "../state/router";
import { useEffect, useRef } from "preact/hooks";

function EventLine({ event }: { event: MigrationEventDto }) {
  switch (event.name) {
    case "migration:start":
      return <li class="event">Upgrade started</li>;
    case "migration:backed-up":
      return (
        <li class="event">
          Safety backup saved at <code class="path-text">{event.payload}</code>
        </li>
      );
    case "migration:progress":
      return (
        <li class="event">
          Step {event.payload.stepIndex} of {event.payload.stepCount}: {event.payload.description}
        </li>
      );
    case "migration:done":
      return <li class="event event-done">Done: the data is at version {event.payload}</li>;
    case "migration:rolled-back":
    case "migration:error":
    case "migration:refused":
      return <li class="event event-problem">{event.payload}</li>;
  }
  return null;
}

function headline(state: GateState): { title: string; text: string } {
  if (state.kind === "cut-short") {
    return {
      title: "A restore was cut short",
      text: state.journalReadable
        ? "The data folder holds neither its old records nor the restored ones whole, so nothing can be shown or " +
          "changed until the restore is finished. Finish it now, or restore another backup."
        : "The record of how far the restore came cannot be used, so Tessel cannot finish it. Keep the data folder " +
          "as it is (the unfinished restore is moved aside, nothing is deleted), or restore another backup.",
    };
  }
  if (state.kind === "older") {
    return {
      title: "This data folder needs an upgrade",
      text:
        "It was written by an earlier version of Tessel. Before you can work with it, Tessel brings " +
        "it up to date. It first saves a safety backup of the whole folder, and puts everything back " +
        "from that backup if a step fails.",
    };
  }
  if (state.kind === "running") return { title: "Upgrading your data…", text: "Keep Tessel open until it is done." };
  if (state.kind === "finished") {
    switch (state.outcome) {
      case "done":
        return { title: "Your data is up to date", text: "Everything was brought forward." };
      case "rolled-back":
        return {
          title: "The upgrade failed; your data was put back",
          text: "Nothing was lost: the folder holds what it held before. Nothing can be edited until the data is upgraded.",
        };
      case "refused":
        return {
          title: "Tessel can't open this data",
          text: "Nothing was changed. Nothing can be edited until this is resolved.",
        };
      case "error":
        return {
          title: "The upgrade failed",
          text:
            "Nothing can be edited until the data is upgraded. Try again once the cause is mended, or " +
            "restore the safety backup to have the folder as it was before the upgrade.",
        };
    }
  }
  return { title: "Opening your data…", text: "" };
}

export function UpgradeScreen() {
  const state = gate.value;
  const { title, text } = headline(state);
  const events = state.kind === "running" || state.kind === "finished" ? state.events : [];
  const restoring = useSignal(false);
  const failed = state.kind === "finished" && (state.outcome === "error" || state.outcome === "rolled-back");
  const safety = state.kind === "finished" && state.outcome === "error" ? safetyArchiveOf(events) : null;
  const safetyName = safety?.slice(safety.lastIndexOf("/") + 1) ?? "";
  const restoreSafety = async () => {
    if (!safety) return;
    restoring.value = true;
    try {
      await restoreSafetyArchive(safety);
    } finally {
      restoring.value = false;
    }
  };
  const primary = useRef<HTMLButtonElement>(null);
  const log = useRef<HTMLOListElement>(null);
  useEffect(() => primary.current?.focus(), [state.kind]);
  useEffect(() => {
    log.current?.lastElementChild?.scrollIntoView({ block: "nearest" });
  }, [events.length]);
  return (
    <main class="gate" aria-labelledby="gate-title">
      <div class="gate-card">
        <span class="brand-mark large" aria-hidden="true" />
        <h1 id="gate-title" class="gate-title">
          {title}
        </h1>
        {state.kind === "older" && state.version !== null && <p class="gate-version">Data version {state.version}</p>}
        {text && <p class="gate-text">{text}</p>}
        {state.kind === "cut-short" && state.problem !== "" && (
          <p class="gate-text">
            <code class="path-text">{state.problem}</code>
          </p>
        )}
        {events.length > 0 && (
          <ol ref={log} class="event-list" aria-label="Upgrade steps" aria-live="polite">
            {events.map((event, index) => (
              <EventLine key={index} event={event} />
            ))}
          </ol>
        )}
        <div class="gate-actions">
          {state.kind === "cut-short" && state.journalReadable && (
            <button
              ref={primary}
              type="button"
              class="button-primary"
              disabled={state.busy}
              onClick={() => void finishCutShortRestore()}
            >
              Finish the restore
            </button>
          )}
          {state.kind === "cut-short" && !state.journalReadable && (
            <button
              ref={primary}
              type="button"
              class="button-primary"
              disabled={state.busy}
              onClick={() => void keepFolderAsItIs()}
            >
              Keep the folder as it is
            </button>
          )}
          {state.kind === "cut-short" && (
            <a class="button-quiet" href={routeHash({ name: "settings", tab: "backups" })}>
              Restore another backup
            </a>
          )}
          {state.kind === "older" && (
            <button ref={primary} type="button" class="button-primary" onClick={() => void upgrade()}>
              Back up and upgrade
            </button>
          )}
          {state.kind === "finished" && state.outcome === "done" && (
            <button ref={primary} type="button" class="button-primary" onClick={enterWorkspace}>
              Continue
            </button>
          )}
          {failed && (
            <button
              ref={primary}
              type="button"
              class="button-primary"
              disabled={restoring.value}
              onClick={() => void upgrade()}
            >
              Try again
            </button>
          )}
          {safety && (
            <button
              type="button"
              class="button-quiet"
              disabled={restoring.value}
              aria-label={`Restore the safety backup ${safetyName}`}
              onClick={() => void restoreSafety()}
            >
              Restore the safety backup
            </button>
          )}
          {state.kind !== "running" &&
            state.kind !== "cut-short" &&
            !(state.kind === "finished" && state.outcome === "done") && (
              <a class="button-quiet" href={routeHash({ name: "settings", tab: "backups" })}>
                Settings
              </a>
            )}
        </div>
      </div>
    </main>
  );
}
