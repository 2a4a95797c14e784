// The quick switcher, on Ctrl+K or Ctrl+P: one fuzzy list over every project's records and the
// page's actions. Arrows move, Enter goes, Escape closes and gives focus back to where it was.
import { batch, signal, useSignal } from "@preact/signals";
import { useEffect, useLayoutEffect, useMemo, useRef } from "preact/hooks";
import { navigate } from "../../state/router";
import { sidePane, shortcutSheetOpen, type Shortcut } from "../../state/panes";
import { matchedPositions, fold } from "./fuzzy";
import {
  indexState,
  kindLabels,
  matcherOf,
  refreshIndexAtOpening,
  switcherEntries,
  type SwitcherEntry,
} from "./switcher_index";
import { focusViewHeading } from "../../ui/focus";
import "./switcher.css";

export const switcherOpen = signal(false);

const shownAtMost = 50;
// Every row has this height (switcher.css), so the list knows where each is without measuring.
const rowHeight = 36;
const listPadding = 6;
// Drawn beyond the rows in view on either side, and at least this many from the top.
const rowsAround = 4;
const shownAtFirst = 16;
const pageStep = 8;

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

// A name with the letters the query matched marked, one <mark> per run of them and the rest as
// plain text: few nodes per row, since every row is laid out and painted anew on each key.
function highlighted(text: string, query: string): preact.ComponentChildren {
  const folded = fold(text);
  const wanted = fold(query.trim()).replace(/\s+/g, " ");
  // Folding can change a name's length (rare letters); such a name shows without marks.
  if (wanted === "" || folded.length !== text.length) return text;
  const marked = matchedPositions(wanted, folded);
  if (marked.length === 0) return text;
  const parts: preact.ComponentChildren[] = [];
  let done = 0;
  for (let index = 0; index < marked.length; ) {
    const start = marked[index]!;
    let end = start + 1;
    while (++index < marked.length && marked[index] === end) end++;
    if (start > done) parts.push(text.slice(done, start));
    parts.push(<mark>{text.slice(start, end)}</mark>);
    done = end;
  }
  if (done < text.length) parts.push(text.slice(done));
  return parts;
}

// Another modal dialog holds the page (the switcher opened over it stays reachable on top of it).
function modalOpen(): boolean {
  for (const dialog of document.querySelectorAll("dialog[open]")) {
    if (!dialog.classList.contains("switcher") && dialog.matches(":modal")) return true;
  }
  return false;
}

function SwitcherDialog() {
  // What is typed, and the text whose matches the list shows: the matching waits for the next
  // frame, so keys typed faster than frames are drawn are matched once, for the last of them.
  const typed = useSignal("");
  const query = useSignal("");
  const active = useSignal(0);
  // The first row in view, and how many rows the list shows: only those (and a few around them)
  // are drawn; the list keeps the height of every match, so it scrolls as a whole list does.
  const firstInView = useSignal(0);
  const rowsInView = useSignal(shownAtFirst - rowsAround);
  const element = useRef<HTMLDialogElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const scrolled = useRef(0);
  const viewHeight = useRef(shownAtFirst * rowHeight);
  const typedAt = useRef<number | null>(null);
  const matchFrame = useRef(0);
  const entries = switcherEntries.value;
  const found = useMemo(() => matcherOf(entries).find(query.value, shownAtMost), [entries, query.value]);
  const state = indexState.value;

  // The dialog opens in the frame that first draws it, with the field taking the keys. It is not
  // made modal with the platform's showModal, which makes every element of the page inert and so
  // styles the whole page anew (a long frame on a full page); the switcher keeps the keys itself:
  // aria-modal, the focus held in its field, Escape and a click beside it close it, and the focus
  // goes back to where it was. Over another modal dialog it is modal too, to stay reachable.
  useLayoutEffect(() => {
    const dialog = element.current;
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (dialog && !dialog.open) {
      if (modalOpen()) dialog.showModal();
      else dialog.show();
    }
    input.current?.focus();
    const holdFocus = (event: FocusEvent) => {
      if (dialog && event.target instanceof Node && !dialog.contains(event.target)) input.current?.focus();
    };
    document.addEventListener("focusin", holdFocus);
    // What the switcher finds is read (or read anew) once its first frame is drawn.
    let later = 0;
    const frame = requestAnimationFrame(() => {
      later = window.setTimeout(() => void refreshIndexAtOpening(), 0);
    });
    const resized = new ResizeObserver(() => {
      const height = list.current?.clientHeight ?? 0;
      if (height <= 0) return;
      viewHeight.current = height;
      rowsInView.value = Math.ceil(height / rowHeight);
    });
    if (list.current) resized.observe(list.current);
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(later);
      resized.disconnect();
      document.removeEventListener("focusin", holdFocus);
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

  // Scrolls the list so that the row at `index` is in view, without asking the page for its layout.
  const showRow = (index: number) => {
    const box = list.current;
    if (!box) return;
    const height = viewHeight.current;
    const top = index * rowHeight;
    let to = scrolled.current;
    if (top < to) to = top;
    else if (top + rowHeight + 2 * listPadding > to + height) to = top + rowHeight + 2 * listPadding - height;
    if (to === scrolled.current) return;
    scrolled.current = to;
    box.scrollTop = to;
    firstInView.value = Math.floor(to / rowHeight);
  };

  // Matches the text typed now, unless the list shows its matches already.
  const matchTyped = () => {
    cancelAnimationFrame(matchFrame.current);
    matchFrame.current = 0;
    if (query.value === typed.value) {
      typedAt.current = null;
      return;
    }
    batch(() => {
      query.value = typed.value;
      active.value = 0;
      showRow(0);
    });
  };
  const close = () => (switcherOpen.value = false);
  const go = (chosen: SwitcherEntry | undefined) => {
    if (!chosen) return;
    switcherOpen.value = false;
    run(chosen);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    // The field is all the switcher holds that takes the focus: Tab keeps it there.
    if (event.key === "Tab") {
      event.preventDefault();
      return;
    }
    const moves = ["ArrowDown", "ArrowUp", "PageDown", "PageUp", "Enter"];
    if (!moves.includes(event.key)) return;
    event.preventDefault();
    // The keys act on the matches of everything typed before them.
    matchTyped();
    const now = matcherOf(switcherEntries.value).find(query.value, shownAtMost);
    const last = now.length - 1;
    if (event.key === "Enter") {
      go(now[active.value]);
      return;
    }
    let next = active.value;
    if (event.key === "ArrowDown") next = next >= last ? 0 : next + 1;
    else if (event.key === "ArrowUp") next = next <= 0 ? last : next - 1;
    else if (event.key === "PageDown") next = Math.min(last, next + pageStep);
    else next = Math.max(0, next - pageStep);
    batch(() => {
      active.value = Math.max(0, next);
      showRow(active.value);
    });
  };
  const chosen = found[active.value];
  const note =
    found.length === 0
      ? state === "ready" || query.value.trim() === ""
        ? "Nothing matches"
        : "Reading every project…"
      : null;
  // The rows drawn: those in view and a few on either side, and the chosen one wherever it is.
  const from = Math.max(0, firstInView.value - rowsAround);
  const to = Math.min(found.length, Math.max(firstInView.value + rowsInView.value + rowsAround, shownAtFirst));
  const drawn: number[] = [];
  if (active.value < from && active.value < found.length) drawn.push(active.value);
  for (let index = from; index < to; index++) drawn.push(index);
  if (active.value >= to && active.value < found.length) drawn.push(active.value);
  return (
    <>
      <div class="switcher-backdrop" aria-hidden="true" onClick={close} />
      <dialog
        ref={element}
        class="switcher"
        aria-label="Quick switcher"
        aria-modal="true"
        onCancel={(event) => {
          event.preventDefault();
          close();
        }}
        onKeyDown={(event) => {
          if (event.key !== "Escape" || event.defaultPrevented || event.isComposing) return;
          event.preventDefault();
          close();
        }}
        onMouseDown={(event) => {
          // A press beside the field keeps the keys in the field.
          if (event.target !== input.current && event.target !== list.current) event.preventDefault();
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
          // Every row's height, drawn or not: the list's own height, and how far it scrolls.
          style={{ "--rows-height": found.length === 0 ? "0px" : `${found.length * rowHeight + 2 * listPadding}px` }}
          onScroll={(event) => {
            scrolled.current = event.currentTarget.scrollTop;
            const first = Math.floor(scrolled.current / rowHeight);
            if (first !== firstInView.value) firstInView.value = first;
          }}
        >
          {drawn.map((index) => {
            const entry = found[index]!;
            return (
              // Keyed by place: the rows of new matches take over the elements of the old.
              <li
                key={index}
                id={`switcher-${entry.key}`}
                role="option"
                aria-selected={index === active.value}
                aria-setsize={found.length}
                aria-posinset={index + 1}
                class="switcher-option"
                style={{ top: `${listPadding + index * rowHeight}px` }}
                onMouseMove={() => {
                  if (active.value !== index) active.value = index;
                }}
                onClick={() => go(entry)}
              >
                <span class={`switcher-kind kind-${entry.kind}`}>{kindLabels[entry.kind]}</span>
                <span class="switcher-label">{highlighted(entry.label || "(untitled)", query.value)}</span>
                <span class="switcher-detail">{entry.detail}</span>
              </li>
            );
          })}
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
    </>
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
