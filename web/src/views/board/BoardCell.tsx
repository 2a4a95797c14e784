// One cell of the board: a column in a row. Only the cards in and near the part of the board
// that can be seen are drawn, with spacers for the others (see card_window.ts).
import { memo } from "preact/compat";
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import type { ComponentChild } from "preact";
import type { TaskDto } from "../../backend/commands";
import type { CardSizes } from "./card_sizes";
import { cardWindow, endsInBand, heightOf, sameCardsDrawn, type Band, type WindowPart } from "./card_window";
import type { CellsWaiting } from "./cards_drawn";
import { Card, noBlockers, type CardHandlers } from "./Card";

export interface BoardCellProps {
  cell: TaskDto[];
  drawn: number; // how many of its cards are drawn yet, from the top
  band: Band; // the part of the scrolled board whose cards are drawn
  sizes: CardSizes;
  waiting: CellsWaiting; // told whether the cell has cards in view not drawn yet
  short: CellsWaiting; // told whether more cards of the cell would be in view (the list arriving)
  scroller: { current: HTMLElement | null };
  rowIndex: number;
  columnIndex: number;
  layered: boolean; // whether its cards are drawn as layers of their own (board.css)
  label: string;
  dropIndex: number; // where a dragged card would land in this cell, -1 when not here
  rovingId: string | null; // the card that takes the Tab key, if it is one of this cell's
  draggingId: string | null; // the card being dragged, if it is one of this cell's
  emptyText: string | null;
  deadlineById: ReadonlyMap<string, { name: string; date: string }>;
  blockers: ReadonlyMap<string, string[]>;
  blockersComing: ReadonlySet<string>; // the cards some of whose blockers have not arrived yet
  today: string;
  handlers: CardHandlers;
  newTask: ComponentChild; // the field of a task being added here, or null
}

// A move changes two cells: the others are left as they are, not even compared card by card.
function sameCell(a: BoardCellProps, b: BoardCellProps): boolean {
  if (a.newTask || b.newTask) return false;
  const sameCards = a.cell === b.cell && a.blockers === b.blockers && a.blockersComing === b.blockersComing;
  if (
    a.cell.length !== b.cell.length ||
    a.drawn !== b.drawn ||
    a.band.top !== b.band.top ||
    a.band.bottom !== b.band.bottom ||
    a.sizes !== b.sizes ||
    a.waiting !== b.waiting ||
    a.short !== b.short ||
    a.rowIndex !== b.rowIndex ||
    a.columnIndex !== b.columnIndex ||
    a.layered !== b.layered ||
    a.label !== b.label ||
    a.dropIndex !== b.dropIndex ||
    a.rovingId !== b.rovingId ||
    a.draggingId !== b.draggingId ||
    a.emptyText !== b.emptyText ||
    a.deadlineById !== b.deadlineById ||
    a.today !== b.today ||
    a.handlers !== b.handlers
  ) {
    return false;
  }
  if (sameCards) return true;
  for (let index = 0; index < a.cell.length; index++) {
    const task = a.cell[index]!;
    if (task !== b.cell[index] || a.blockers.get(task.id) !== b.blockers.get(task.id)) return false;
    if (a.blockersComing.has(task.id) !== b.blockersComing.has(task.id)) return false;
  }
  return true;
}

// Only the cards in and near the part of the board that can be seen are drawn, with spacers for
// the others (see card_window.ts); each drawn card says where it stands in the whole cell.
export const BoardCell = memo(function BoardCell(props: BoardCellProps) {
  const { cell, dropIndex, draggingId, sizes } = props;
  const { heights } = sizes;
  const cellElement = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const listTop = useRef(0); // the list's top in the scrolled board, as last drawn
  const [, redraw] = useState(0);
  const others = draggingId ? cell.filter((task) => task.id !== draggingId) : cell;
  const dropBeforeId = dropIndex >= 0 ? (others[dropIndex]?.id ?? null) : null;
  const cards = props.drawn < cell.length ? cell.slice(0, props.drawn) : cell;
  const cellKey = `${props.rowIndex}:${props.columnIndex}`;
  // The cards to draw as things stand; tells the board whether cards not drawn yet reach into view.
  const windowNow = (): WindowPart[] => {
    const kept = cards.flatMap((task, index) =>
      task.id === props.rovingId || task.id === draggingId || task.id === dropBeforeId ? [index] : [],
    );
    const cardHeights = cards.map((task) => heights.of(task.id));
    const to = props.band.bottom - listTop.current;
    props.waiting.set(cellKey, cards.length < cell.length && heightOf(cardHeights) < to);
    props.short.set(
      cellKey,
      endsInBand(cell.length, (index) => cardHeights[index] ?? heights.of(cell[index]!.id), to),
    );
    return cardWindow(cardHeights, props.band.top - listTop.current, to, kept);
  };
  const parts = windowNow();
  useLayoutEffect(
    () => () => {
      props.waiting.set(cellKey, false);
      props.short.set(cellKey, false);
    },
    [cellKey, props.waiting, props.short],
  );

  // Once a frame's layout has new sizes (a card drawn or grown, a cell or the grid resized), the
  // list's place is read, with that layout done; when it or a card's height changed and other cards
  // belong in view, they are drawn before the frame is painted.
  const placed = useRef<(heightsChanged: boolean) => void>(() => {});
  placed.current = (heightsChanged) => {
    const element = list.current;
    const scroller = props.scroller.current;
    if (!element || !scroller) return;
    const top = element.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
    if (!heightsChanged && top === listTop.current) return;
    listTop.current = top;
    if (!sameCardsDrawn(parts, windowNow())) redraw((count) => count + 1);
  };
  useLayoutEffect(() => {
    const element = cellElement.current!;
    sizes.watch(element);
    const stop = sizes.listen((heightsChanged) => placed.current(heightsChanged));
    return () => {
      stop();
      sizes.unwatch(element);
    };
  }, [sizes]);
  // The field of a new task moves the list without changing any watched size.
  const withField = props.newTask !== null && props.newTask !== undefined;
  const hadField = useRef(withField);
  useLayoutEffect(() => {
    if (hadField.current === withField) return;
    hadField.current = withField;
    placed.current(false);
  });

  return (
    <div
      ref={cellElement}
      class={`board-cell${props.layered ? " is-layered" : ""}${dropIndex >= 0 ? " is-drop-target" : ""}`}
      data-row={props.rowIndex}
      data-column={props.columnIndex}
    >
      {props.newTask}
      <ul class="card-list" aria-label={props.label} ref={list} data-count={cell.length}>
        {parts.flatMap((part) =>
          part.drawn
            ? cards.slice(part.start, part.end).map((task, offset) => (
                <li
                  key={task.id}
                  class={task.id === dropBeforeId ? "drop-before" : undefined}
                  aria-setsize={cell.length}
                  aria-posinset={part.start + offset + 1}
                  data-index={part.start + offset}
                >
                  <Card
                    task={task}
                    tabIndex={task.id === props.rovingId ? 0 : -1}
                    dragging={task.id === draggingId}
                    deadline={task.deadlineId ? props.deadlineById.get(task.deadlineId) : undefined}
                    blockers={props.blockers.get(task.id) ?? noBlockers}
                    blockersComing={props.blockersComing.has(task.id)}
                    today={props.today}
                    handlers={props.handlers}
                    sizes={sizes}
                  />
                </li>
              ))
            : [
                <li
                  key={`space-${part.start}`}
                  class="card-space"
                  aria-hidden="true"
                  style={{ height: `${part.height}px` }}
                  data-start={part.start}
                  data-end={part.end}
                />,
              ],
        )}
        {dropIndex >= 0 && dropIndex >= others.length && <li class="drop-end" aria-hidden="true" />}
      </ul>
      {cell.length === 0 && !props.newTask && dropIndex < 0 && props.emptyText !== null && (
        <p class="board-cell-empty">{props.emptyText}</p>
      )}
    </div>
  );
}, sameCell);
