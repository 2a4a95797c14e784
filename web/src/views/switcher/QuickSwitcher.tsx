// The quick switcher, on Ctrl+K or Ctrl+P: one fuzzy list over every project's records and the
// page's actions. Arrows move, Enter goes, Escape closes and gives focus back to where it was.
import { signal, useSignal } from "@preact/signals";
import { useEffect, useLayoutEffect, useMemo, useRef } from "preact/hooks";
import { navigate } from "../../state/router";
import { sidePane, shortcutSheetOpen, type Shortcut } from "../../state/panes";
import { matchedPositions, fold } from "./fuzzy";
import { indexState, kindLabels, matcherOf, refreshIndex, switcherEntries, type SwitcherEntry } from "./switcher_index";
import { focusViewHeading } from "../../ui/focus";
import "./switcher.css";

export const switcherOpen = signal(false);

const shownAtMost = 50;
// The rows drawn at once for a query, more than the list shows without scrolling; the rest of the
// matches follow once that frame is drawn, or at once when the keys move down to them.
const firstRows = 16;

export const switcherShortcuts: readonly Shortcut[] = [
  { keys: "Ctrl+K  Ctrl+P", what: "Find a project, page, task or action (in text with a selection, Ctrl+K links it)" },
];

// Opens the switcher on Ctrl+K or Ctrl+P, unless something on the page (the editor's link key on
// selected text) has taken the key already.
function installSwitcherKeys(): void {
  window.addEventListener("keydown", (event) => {
    if (event.defaultPrevented || !event.ctrlKey || event.shiftKey || event.altKey || event.metaKey) return;
    const key = event.key.toLowerCase();
    if (key !== "k" && key !== "p") return;
    event.preventDefault();
    switcherOpen.value = true;
  });
}

function run(found: SwitcherEntry): void {
  if (found.route) {
    navigate(found.route);
    // The view that opens takes the focus on its heading, so the keyboard carries on there.
    requestAnimationFrame(focusViewHeading);
  } else if (found.action === "reminders") {
    sidePane.value = "reminders";
  } else if (found.action === "shortcuts") {
    shortcutSheetOpen.value = true;
  }
}

function Highlighted({ text, query }: { text: string; query: string }) {
  const folded = fold(text);
  const wanted = fold(query.trim()).replace(/\s+/g, " ");
  // Folding can change a name's length (rare letters); such a name shows without marks.
  if (wanted === "" || folded.length !== text.length) return <>{text}</>;
  const marked = new Set(matchedPositions(wanted, folded));
  const parts: preact.JSX.Element[] = [];
  let run = "";
  let runMarked = false;
  const flush = (index: number) => {
    if (run === "") return;
    parts.push(runMarked ? <mark key={index}>{run}</mark> : <span key={index}>{run}</span>);
    run = "";
  };
  [...text].forEach((character, index) => {
    const isMarked = marked.has(index);
    if (isMarked !== runMarked) flush(index);
    runMarked = isMarked;
    run += character;
  });
  flush(text.length);
  return <>{parts}</>;
}

function SwitcherDialog() {
  // What is typed, and the text whose matches the list shows: the matching waits for the next
  // frame, so keys typed faster than frames are drawn are matched once, for the last of them.
  const typed = useSignal("");
  const query = useSignal("");
  const active = useSignal(0);
  const rows = useSignal(firstRows);
  const element = useRef<HTMLDialogElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const typedAt = useRef<number | null>(null);
  const matchFrame = useRef(0);
  const entries = switcherEntries.value;
  const found = useMemo(() => matcherOf(entries).find(query.value, shownAtMost), [entries, query.value]);
  const state = indexState.value;

  // The dialog opens in the frame that first draws it, with the field taking the keys.
  useLayoutEffect(() => {
    const dialog = element.current;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (dialog && !dialog.open) dialog.showModal();
    input.current?.focus();
    void refreshIndex();
    return () => {
      cancelAnimationFrame(matchFrame.current);
      if (dialog?.open) dialog.close();
      if (opener?.isConnected) opener.focus();
    };
  }, []);

  // Each keystroke's filtering and drawing, measured for the page's benchmark.
  useLayoutEffect(() => {
    if (typedAt.current === null) return;
    performance.measure("tessel:switcher-filter", { start: typedAt.current, end: performance.now() });
    typedAt.current = null;
  }, [found]);

  // The first rows of new matches are drawn first; the rest follow after that frame.
  useLayoutEffect(() => {
    if (rows.value >= found.length) return;
    let later = 0;
    const frame = requestAnimationFrame(() => {
      later = window.setTimeout(() => (rows.value = shownAtMost), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(later);
    };
  }, [found]);

  useEffect(() => {
    list.current?.querySelector('[aria-selected="true"]')?.scrollIntoView({ block: "nearest" });
  }, [active.value, found]);

  // Matches the text typed now, unless the list shows its matches already.
  const matchTyped = () => {
    cancelAnimationFrame(matchFrame.current);
    matchFrame.current = 0;
    if (query.value === typed.value) {
      typedAt.current = null;
      return;
    }
    query.value = typed.value;
    active.value = 0;
    rows.value = firstRows;
  };
  const close = () => (switcherOpen.value = false);
  const go = (chosen: SwitcherEntry | undefined) => {
    if (!chosen) return;
    switcherOpen.value = false;
    run(chosen);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    const moves = ["ArrowDown", "ArrowUp", "PageDown", "PageUp", "Enter"];
    if (!moves.includes(event.key)) return;
    event.preventDefault();
    // The keys act on the matches of everything typed before them.
    matchTyped();
    const now = matcherOf(switcherEntries.value).find(query.value, shownAtMost);
    const last = now.length - 1;
    if (event.key === "ArrowDown") active.value = active.value >= last ? 0 : active.value + 1;
    else if (event.key === "ArrowUp") active.value = active.value <= 0 ? last : active.value - 1;
    else if (event.key === "PageDown") active.value = Math.min(last, active.value + 8);
    else if (event.key === "PageUp") active.value = Math.max(0, active.value - 8);
    else go(now[active.value]);
    if (active.value >= rows.value) rows.value = shownAtMost;
  };
  const chosen = found[active.value];
  const note =
    found.length === 0
      ? state === "ready" || query.value.trim() === ""
        ? "Nothing matches"
        : "Reading every project…"
      : null;
  return (
    <dialog
      ref={element}
      class="switcher"
      aria-label="Quick switcher"
      onCancel={(event) => {
        event.preventDefault();
        close();
      }}
      onClick={(event) => {
        if (event.target === element.current) close();
      }}
    >
      <div class="switcher-field">
        <span class="switcher-glyph" aria-hidden="true" />
        <input
          ref={input}
          class="switcher-input"
          type="text"
          role="combobox"
          aria-label="Find a project, page, task or action"
          aria-expanded="true"
          aria-controls="switcher-list"
          aria-autocomplete="list"
          aria-activedescendant={chosen ? `switcher-${chosen.key}` : undefined}
          placeholder="Find a project, page, task or action…"
          autocomplete="off"
          spellcheck={false}
          value={typed}
          onInput={(event) => {
            typedAt.current ??= performance.now();
            typed.value = event.currentTarget.value;
            if (matchFrame.current === 0) matchFrame.current = requestAnimationFrame(matchTyped);
          }}
          onKeyDown={onKeyDown}
        />
        {state === "building" && <span class="switcher-reading">Reading…</span>}
      </div>
      <ul
        id="switcher-list"
        ref={list}
        class="switcher-list"
        role="listbox"
        aria-label="Matches"
        data-query={query.value}
      >
        {found.slice(0, rows.value).map((entry, index) => (
          <li
            key={entry.key}
            id={`switcher-${entry.key}`}
            role="option"
            aria-selected={index === active.value}
            class="switcher-option"
            onMouseMove={() => {
              if (active.value !== index) active.value = index;
            }}
            onClick={() => go(entry)}
          >
            <span class={`switcher-kind kind-${entry.kind}`}>{kindLabels[entry.kind]}</span>
            <span class="switcher-label">
              <Highlighted text={entry.label || "(untitled)"} query={query.value} />
            </span>
            <span class="switcher-detail">{entry.detail}</span>
          </li>
        ))}
      </ul>
      {note && <p class="switcher-note">{note}</p>}
      <p class="switcher-keys" aria-hidden="true">
        <span>
          <kbd>↑</kbd>
          <kbd>↓</kbd> move
        </span>
        <span>
          <kbd>Enter</kbd> go
        </span>
        <span>
          <kbd>Esc</kbd> close
        </span>
      </p>
    </dialog>
  );
}

let keysInstalled = false;

export function QuickSwitcher() {
  useEffect(() => {
    if (keysInstalled) return;
    keysInstalled = true;
    installSwitcherKeys();
  }, []);
  return switcherOpen.value ? <SwitcherDialog /> : null;
}
