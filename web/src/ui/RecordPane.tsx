// The list beside a record view: a heading with the button that creates a record, then the
// records as links, the one shown marked as the current page. Used by topics, meeting notes and
// people alike.
import type { ComponentChildren } from "preact";
import { useRowsDrawn } from "./first_screenful";

export interface PaneEntry {
  id: string;
  label: string;
  detail?: string;
  href: string;
}

export function RecordPane(props: {
  label: string; // the pane's heading and the list's name: "Meeting notes"
  createLabel: string;
  onCreate: () => void;
  entries: readonly PaneEntry[] | undefined; // undefined while loading
  current: string | undefined;
  empty: string;
  above?: ComponentChildren; // between the heading and the list (tabs)
  listId?: string;
  listLabelledBy?: string;
  listRole?: "tabpanel";
}) {
  const headingId = `${props.label.toLowerCase().replace(/\W+/g, "-")}-pane-heading`;
  const drawn = useRowsDrawn(props.entries !== undefined, props.entries?.length ?? 0);
  return (
    <nav class="record-pane" aria-labelledby={headingId}>
      <div class="record-pane-header">
        <h2 class="panel-title" id={headingId}>
          {props.label}
        </h2>
        <button type="button" class="button-quiet" onClick={props.onCreate}>
          {props.createLabel}
        </button>
      </div>
      {props.above}
      {/* biome-ignore lint/a11y/useAriaPropsSupportedByRole: the role comes from the caller (a list or a listbox), both named by a label */}
      <div id={props.listId} role={props.listRole} aria-labelledby={props.listLabelledBy}>
        {props.entries === undefined ? (
          <p class="panel-note">Loading…</p>
        ) : props.entries.length === 0 ? (
          <p class="panel-note record-pane-empty">{props.empty}</p>
        ) : (
          <ul class="record-pane-list" aria-labelledby={props.listLabelledBy ?? headingId}>
            {props.entries.slice(0, drawn).map((entry) => (
              <li key={entry.id}>
                <a
                  class="record-pane-link"
                  href={entry.href}
                  aria-current={entry.id === props.current ? "page" : undefined}
                >
                  <span class="record-pane-label">{entry.label}</span>
                  {entry.detail && <span class="record-pane-detail">{entry.detail}</span>}
                </a>
              </li>
            ))}
          </ul>
        )}
      </div>
    </nav>
  );
}
