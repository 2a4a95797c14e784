// The board's ties to the page: how many cards are drawn yet, the band of the scrolled board whose
// cards are drawn, the key that takes the keyboard into the cards, and finding a card's element.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { markOnce } from "../../state/marks";
import type { Board } from "../../state/tasks/board";
import { typingIn } from "../../ui/focus";
import type { CardSizes } from "./card_sizes";
import { bandOf, type Band } from "./card_window";
import type { CardHandlers } from "./Card";
import {
  cardsDrawnFirst,
  columnsInView,
  firstCards,
  longestCell,
  nextDrawn,
  nextStep,
  type CellsWaiting,
} from "./cards_drawn";

export function cardElement(id: string): HTMLElement | null {
  return document.querySelector<HTMLElement>(`.card-title[data-task="${CSS.escape(id)}"]`);
}

// Scrolls the whole card into view, not only its title (the focused element), so that none of it
// is left under the board's edge.
export function revealCard(title: HTMLElement): void {
  (title.closest(".card") ?? title).scrollIntoView({ block: "nearest", inline: "nearest" });
}

// How a card is focused: without scrolling (the board reveals the whole card itself), and with its
// focus ring when the focus moves at a key. WebKit draws no ring when a script moves the focus
// after a click, though the move was the keyboard's.
export function keyFocus(byKey: boolean): FocusOptions {
  const options: FocusOptions & { focusVisible?: boolean } = { preventScroll: true };
  if (byKey) options.focusVisible = true;
  return options;
}

export function focusedCardId(): string | null {
  const focused = document.activeElement;
  return focused instanceof HTMLElement && focused.classList.contains("card-title")
    ? (focused.dataset.task ?? null)
    : null;
}

// How many cards of each cell are drawn, and in how many columns from the first (see
// cards_drawn.ts). Each step is taken once the frame of the one before is painted, so that a slow
// frame does not take the next steps into it, and the time it took, rendering and laying out,
// sizes the next. The board is marked complete once every card is drawn and the task list is all
// in (`listComplete`).
export interface Drawn {
  cards: number;
  columns: number;
}

const everything: Drawn = { cards: Infinity, columns: Infinity };

interface Steps {
  size: number; // how many more cards of each cell a step draws
  started: number; // when the step under way was asked for (0: none is)
  rendered: number; // how long its rendering took, once done
  cards: number; // how many cards had been drawn before it
  frame: number;
  timer: number;
}

export function useCardsDrawn(
  board: Board | null,
  listComplete: boolean,
  sizes: CardSizes,
  waiting: CellsWaiting,
): Drawn {
  // The first frame's columns are counted in the window's width when the board first has its
  // tasks: the place it is drawn in is narrower, and asking for its width would lay out the page.
  // While the list arrives that frame draws the board without its cards (its toolbar, heads and
  // cells), and the cards come in the next: one task would otherwise render, lay out and paint both.
  const first = useRef<Drawn | null>(null);
  if (board !== null) first.current ??= { cards: firstCards(listComplete), columns: columnsInView(window.innerWidth) };
  const [stepped, setStepped] = useState<Drawn | null>(null);
  const drawn = stepped ?? first.current ?? { cards: cardsDrawnFirst, columns: Infinity };
  const latest = useRef({ board, listComplete, drawn });
  latest.current = { board, listComplete, drawn };
  const steps = useRef<Steps>({ size: cardsDrawnFirst, started: 0, rendered: 0, cards: 0, frame: 0, timer: 0 });

  // Asks for a look after the next frame is painted, which takes a step when one is due: more
  // cards while a cell waits for some, else one more column, else, once the list is in, the rest.
  const schedule = useMemo(() => {
    const state = steps.current;
    let frameAt = 0;
    const look = () => {
      state.timer = 0;
      const { board, listComplete, drawn } = latest.current;
      if (board === null || drawn === everything) return;
      if (state.started !== 0) {
        const took = state.rendered + (performance.now() - frameAt);
        state.size = nextStep(state.size, took, sizes.cardsWatched > state.cards);
        state.started = 0;
        state.rendered = 0;
      }
      const longest = longestCell(board);
      let next: Drawn | null = null;
      if (waiting.any && drawn.cards < longest) {
        next = { cards: nextDrawn(drawn.cards, state.size, longest), columns: drawn.columns };
      } else if (drawn.columns < board.columns.length) {
        next = { cards: drawn.cards, columns: drawn.columns + 1 };
      } else if (listComplete) {
        next = everything;
      }
      if (next === null) return; // until more of the list arrives or a cell waits
      state.started = performance.now();
      state.cards = sizes.cardsWatched;
      setStepped(next);
      schedule();
    };
    const schedule = () => {
      if (state.frame !== 0 || state.timer !== 0) return;
      state.frame = requestAnimationFrame(() => {
        state.frame = 0;
        frameAt = performance.now();
        state.timer = window.setTimeout(look, 0);
      });
    };
    return schedule;
  }, []);
  // A step's rendering ends with the view's (its cells and cards are rendered before it).
  useLayoutEffect(() => {
    const state = steps.current;
    if (state.started !== 0 && state.rendered === 0) state.rendered = performance.now() - state.started;
  });
  useLayoutEffect(() => {
    waiting.started = schedule;
    if (board !== null) schedule();
  }, [board, listComplete]);
  useEffect(
    () => () => {
      cancelAnimationFrame(steps.current.frame);
      clearTimeout(steps.current.timer);
    },
    [],
  );
  const done = board !== null && drawn === everything && listComplete;
  useLayoutEffect(() => {
    if (done) {
      const frame = requestAnimationFrame(() => setTimeout(() => markOnce("tessel:board-complete"), 0));
      return () => cancelAnimationFrame(frame);
    }
  }, [done]);
  return drawn;
}

// The band of the scrolled board whose cards are drawn, following the scroll and the window's size.
// The first band is counted in the window's height, which the board's place never exceeds: it is
// measured only once the frame's own layout has been done (the size observer's first call), since
// measuring it as the board is first drawn would lay out the page a second time in that task. A
// measured size that only makes the band smaller keeps what is drawn.
export function useBand(scroller: { current: HTMLElement | null }, ready: boolean): Band {
  const [band, setBand] = useState<Band>(() => bandOf(0, window.innerHeight));
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const update = () => {
      const next = bandOf(element.scrollTop, element.clientHeight);
      setBand((shown) => (shown.top === next.top && shown.bottom === next.bottom ? shown : next));
    };
    const measured = () => {
      const next = bandOf(element.scrollTop, element.clientHeight);
      setBand((shown) => (next.top === shown.top && next.bottom <= shown.bottom ? shown : next));
    };
    element.addEventListener("scroll", update, { passive: true });
    const resized = new ResizeObserver(measured);
    resized.observe(element);
    return () => {
      element.removeEventListener("scroll", update);
      resized.disconnect();
    };
  }, [ready]);
  return band;
}

// C, outside a text field, takes the keyboard into the cards: to the card `roving` names (the one
// last active, or the first).
export function useCardsKey(roving: { current: string | null }): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
      if (event.key.toLowerCase() !== "c" || typingIn(event.target) || document.querySelector("dialog[open]")) return;
      const element = roving.current === null ? null : cardElement(roving.current);
      if (!element) return;
      event.preventDefault();
      element.focus(keyFocus(true));
      revealCard(element);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

// A moved card is drawn anew in its new place: focus follows it there at once, and the board
// scrolls it into view in the frame that shows it, with the layout that frame does anyway (here
// it would be worked out once more for the scroll alone). A card moved by a key keeps its focus
// ring: the card left the document while it moved, so the focus comes back from the page's body,
// which alone would show no ring after a click.
export function useFocusAfterRender(focusAfterRender: { current: string | null }, ring: { current: boolean }): void {
  useLayoutEffect(() => {
    const id = focusAfterRender.current;
    if (id === null) return;
    const element = cardElement(id);
    if (element) {
      focusAfterRender.current = null;
      element.focus(keyFocus(ring.current));
      ring.current = false;
      requestAnimationFrame(() => {
        if (element.isConnected) revealCard(element);
      });
    }
  });
}

// The column heads growing or a row of cells growing moves every list below them. The first time
// the board is drawn with its tasks, once that frame is painted, is marked (for the bench).
export function useGridWatched(grid: { current: HTMLElement | null }, sizes: CardSizes, ready: boolean): void {
  useLayoutEffect(() => {
    const element = grid.current;
    if (!element) return;
    sizes.watch(element);
    return () => sizes.unwatch(element);
  }, [ready]);
  useLayoutEffect(() => {
    if (ready) requestAnimationFrame(() => setTimeout(() => markOnce("tessel:board-shown"), 0));
  }, [ready]);
}

// One object for every card, calling whatever `target` holds at the time: a card is drawn again
// only when what it shows changes, not when the view's functions are made anew.
export function useCardHandlers(target: { current: CardHandlers | null }): CardHandlers {
  return useMemo<CardHandlers>(
    () => ({
      keyDown: (event, task) => target.current?.keyDown(event, task),
      focus: (task) => target.current?.focus(task),
      pointerDown: (event, task) => target.current?.pointerDown(event, task),
      open: (task) => target.current?.open(task),
    }),
    [],
  );
}
