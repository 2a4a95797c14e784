// The board's grid: a head for each column with its count and its add button, a title for each row
// when rows are shown, and a cell for each column in each row, one holding the new task's field
// while a task is added there.
import type { Ref } from "preact";
import { useEffect, useState } from "preact/hooks";
import type { TaskDto } from "../../backend/commands";
import type { Board } from "../../state/tasks/board";
import type { DropTarget } from "./drag";
import type { CardSizes } from "./card_sizes";
import type { CellsWaiting } from "./cards_drawn";
import type { Band } from "./card_window";
import type { Drawn } from "./board_hooks";
import type { CardHandlers } from "./Card";
import { BoardCell } from "./BoardCell";
import { NewTaskField } from "./NewTaskField";

export type Adding = { row: number; column: number } | null;

// The band of a cell not drawn yet: its cards are stood for by a spacer (the kept ones aside).
const noBand: Band = { top: 0, bottom: 0 };

// How many cells, in order, have their cards drawn as layers of their own (board.css): none while
// the board is first drawn, then one more each frame.
function useCellsLayered(cells: number, busy: boolean): number {
  const [layered, setLayered] = useState(0);
  useEffect(() => {
    if (busy || layered >= cells) return;
    const frame = requestAnimationFrame(() => setLayered((count) => count + 1));
    return () => cancelAnimationFrame(frame);
  }, [busy, layered, cells]);
  return layered;
}

export function BoardGrid(props: {
  board: Board;
  complete: boolean; // whether every task has arrived: else the counts are still coming
  rowsByGroup: boolean;
  filtered: boolean;
  drawn: Drawn;
  band: Band;
  sizes: CardSizes;
  waiting: CellsWaiting;
  short: CellsWaiting;
  scroller: { current: HTMLElement | null };
  grid: Ref<HTMLDivElement>;
  adding: Adding;
  onAdding: (adding: Adding) => void;
  onAddCancel: (cell: TaskDto[]) => void;
  onAddSubmit: (row: number, column: number, title: string) => Promise<boolean>;
  drop: DropTarget | null;
  rovingId: string | null;
  draggingId: string | null;
  deadlineById: ReadonlyMap<string, { name: string; date: string }>;
  blockers: ReadonlyMap<string, string[]>;
  blockersComing: ReadonlySet<string>;
  today: string;
  handlers: CardHandlers;
}) {
  const { board, rowsByGroup, adding, drop, drawn } = props;
  const busy = !(props.complete && drawn.cards === Infinity && drawn.columns === Infinity);
  const layered = useCellsLayered(board.rows.length * board.columns.length, busy);
  return (
    <div class="board-grid" ref={props.grid} aria-busy={busy ? true : undefined}>
      {board.columns.map((column, columnIndex) => (
        <div class="board-column-head" key={column.key} style={{ gridColumn: columnIndex + 1 }}>
          <h2 class="board-column-title" id={`column-${columnIndex}`}>
            {column.label}
          </h2>
          {props.complete ? (
            <span class="board-count" aria-hidden="true">
              {board.cells.reduce((sum, row) => sum + row[columnIndex]!.length, 0)}
            </span>
          ) : (
            <span class="board-count is-coming" role="img" aria-label="Count still loading" title="Still loading">
              …
            </span>
          )}
          <button
            type="button"
            class="icon-button"
            aria-label={`Add a task to ${column.label}`}
            title={`Add a task to ${column.label} (N)`}
            onClick={() => props.onAdding({ row: 0, column: columnIndex })}
          >
            +
          </button>
        </div>
      ))}
      {board.rows.map((row, rowIndex) => [
        rowsByGroup ? (
          <h3 class="board-row-title" key={`row-${row.key}`} style={{ gridColumn: `1 / span ${board.columns.length}` }}>
            {row.label}
          </h3>
        ) : null,
        ...board.columns.map((column, columnIndex) => {
          const cell = board.cells[rowIndex]![columnIndex]!;
          const isAdding = adding?.row === rowIndex && adding.column === columnIndex;
          const dropHere = drop && drop.row === rowIndex && drop.column === columnIndex ? drop.index : -1;
          const cellLabel = rowsByGroup ? `${column.label}, ${row.label}` : column.label;
          const inCell = (id: string | null) => (id !== null && cell.some((task) => task.id === id) ? id : null);
          return (
            <BoardCell
              key={`${row.key}:${column.key}`}
              cell={cell}
              drawn={Math.min(cell.length, drawn.cards)}
              band={columnIndex < drawn.columns ? props.band : noBand}
              sizes={props.sizes}
              waiting={props.waiting}
              short={props.short}
              scroller={props.scroller}
              rowIndex={rowIndex}
              columnIndex={columnIndex}
              layered={rowIndex * board.columns.length + columnIndex < layered}
              label={cellLabel}
              dropIndex={dropHere}
              rovingId={inCell(props.rovingId)}
              draggingId={inCell(props.draggingId)}
              emptyText={
                rowsByGroup ? null : !props.complete ? "Loading…" : props.filtered ? "No matching tasks" : "No tasks"
              }
              deadlineById={props.deadlineById}
              blockers={props.blockers}
              blockersComing={props.blockersComing}
              today={props.today}
              handlers={props.handlers}
              newTask={
                isAdding ? (
                  <NewTaskField
                    label={`New task in ${cellLabel}`}
                    onCancel={() => props.onAddCancel(cell)}
                    onSubmit={(title) => props.onAddSubmit(rowIndex, columnIndex, title)}
                  />
                ) : null
              }
            />
          );
        }),
      ])}
    </div>
  );
}
