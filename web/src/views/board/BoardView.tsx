// A project's board: the columns To do, Doing, each custom status and Done, optional rows by group,
// the filters, and the cards in the global task order. Cards move by pointer (dragged, with the
// board scrolling at its edges) and by keyboard (arrows move focus, Alt+arrows move the card);
// every move shows at once and can be undone. The details of the chosen task open beside it.
import { memo } from "preact/compat";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { ComponentChild } from "preact";
import type { DeadlineDto, ProjectDto, TaskDto } from "../../backend/commands";
import { dayOf, daysBetween, today } from "../../state/time_and_order";
import { daysLeftText, formatDay } from "../../state/formats";
import { markOnce } from "../../state/marks";
import type { ProjectViewProps } from "../../state/projects";
import { navigate } from "../../state/router";
import { announce } from "../../state/notices";
import { loadStatuses, statuses } from "../../state/tasks/statuses";
import { groupsOf, loadTaskGroups, taskGroups } from "../../state/tasks/groups";
import { deleteTaskNamed, loadTasks, tasks, tasksById } from "../../state/tasks/tasks";
import { addCard, moveCard } from "../../state/tasks/actions";
import {
  buildBoard,
  checklistProgress,
  isFiltered,
  noFilter,
  openBlockers,
  placeOf,
  priorities,
  priorityLabels,
  visibleNeighbours,
  type Board,
  type BoardFilter,
  type Place,
  type Priority,
} from "../../state/tasks/board";
import { deadlinesOf, loadDeadlines } from "../../state/deadlines";
import { undoLatest } from "../../state/tasks/undo";
import { Dialog } from "../../ui/Dialog";
import { ManageGroups, ManageStatuses } from "./ManageLists";
import { CardSizes } from "./card_sizes";
import { bandOf, cardWindow, sameCardsDrawn, type Band, type WindowPart } from "./card_window";
import { startDrag, type DropTarget } from "./drag";
import { TaskDetails } from "./TaskDetails";

type Adding = { row: number; column: number } | null;

// A large board is drawn a screenful first: this many cards of each cell at once, then this many
// more of each in every frame after, until every card is in.
const cardsDrawnFirst = 30;
const cardsDrawnPerFrame = 100;

// How many cards of each cell are drawn: a few at first, then more a frame at a time, until every
// card is (Infinity from then on, so that later changes draw at once).
function useCardsDrawn(board: Board | null): number {
  const [drawn, setDrawn] = useState(cardsDrawnFirst);
  const longest = board ? Math.max(0, ...board.cells.flatMap((row) => row.map((cell) => cell.length))) : 0;
  const complete = board !== null && drawn >= longest;
  useEffect(() => {
    if (board === null || drawn === Infinity) return;
    if (complete) {
      setDrawn(Infinity);
      requestAnimationFrame(() => setTimeout(() => markOnce("tessel:board-complete"), 0));
    } else setDrawn(drawn + cardsDrawnPerFrame);
  }, [board !== null, drawn, complete]);
  return complete ? Infinity : drawn;
}
type Menu = "groups" | "statuses" | null;

function typingIn(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLElement &&
    (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName))
  );
}

function cardElement(id: string): HTMLElement | null {
  return document.querySelector<HTMLElement>(`.card-title[data-task="${CSS.escape(id)}"]`);
}

// Scrolls the whole card into view, not only its title (the focused element), so that none of it
// is left under the board's edge.
function revealCard(title: HTMLElement): void {
  (title.closest(".card") ?? title).scrollIntoView({ block: "nearest", inline: "nearest" });
}

function focusedCardId(): string | null {
  const focused = document.activeElement;
  return focused instanceof HTMLElement && focused.classList.contains("card-title") ? (focused.dataset.task ?? null) : null;
}

// The band of the scrolled board whose cards are drawn, following the scroll and the window's size.
function useBand(scroller: { current: HTMLElement | null }, ready: boolean): Band {
  const [band, setBand] = useState<Band>(() => bandOf(0, window.innerHeight));
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const update = () => {
      const next = bandOf(element.scrollTop, element.clientHeight);
      setBand((shown) => (shown.top === next.top && shown.bottom === next.bottom ? shown : next));
    };
    update();
    element.addEventListener("scroll", update, { passive: true });
    const resized = new ResizeObserver(update);
    resized.observe(element);
    return () => {
      element.removeEventListener("scroll", update);
      resized.disconnect();
    };
  }, [ready]);
  return band;
}

export function BoardView({ project, item, anchor }: ProjectViewProps) {
  const [filter, setFilter] = useState<BoardFilter>(noFilter);
  const [rowsByGroup, setRowsByGroup] = useState(false);
  const [activeId, setActiveId] = useState<string | null>(null);
  const [adding, setAdding] = useState<Adding>(null);
  const [menu, setMenu] = useState<Menu>(null);
  const [deleting, setDeleting] = useState<TaskDto | null>(null);
  const [drop, setDrop] = useState<DropTarget | null>(null);
  const [draggingId, setDraggingId] = useState<string | null>(null);
  const focusAfterRender = useRef<string | null>(null);
  // The open task's details follow the address, so back and forward and a mention's link work.
  const openId = item ?? null;
  const setOpenId = (id: string | null) =>
    navigate(id === null ? { name: "project", id: project.id, section: "tasks" } : { name: "project", id: project.id, section: "tasks", item: id });
  const handlerTarget = useRef<CardHandlers | null>(null);
  const cardHandlers = useMemo<CardHandlers>(
    () => ({
      keyDown: (event, task) => handlerTarget.current?.keyDown(event, task),
      focus: (task) => handlerTarget.current?.focus(task),
      pointerDown: (event, task) => handlerTarget.current?.pointerDown(event, task),
      open: (task) => handlerTarget.current?.open(task),
    }),
    [],
  );
  const scroller = useRef<HTMLDivElement>(null);
  const cardSizes = useMemo(() => new CardSizes(), []);
  useEffect(() => () => cardSizes.disconnect(), []);
  const grid = useRef<HTMLDivElement>(null);

  useEffect(() => {
    void loadTasks();
    void loadStatuses();
    void loadTaskGroups();
    void loadDeadlines(project.id, true);
  }, [project.id]);

  const list = tasks.value;
  const statusList = statuses.value;
  const groupList = taskGroups.value;
  const board = useMemo(
    () => buildBoard(list ?? [], project.id, statusList ?? [], groupList ?? [], filter, rowsByGroup),
    [list, statusList, groupList, project.id, filter, rowsByGroup],
  );
  const boardRef = useRef<Board>(board);
  boardRef.current = board;
  const ready = list !== null && statusList !== null && groupList !== null;
  const drawn = useCardsDrawn(ready ? board : null);
  const band = useBand(scroller, ready);

  // A moved card is drawn anew in its new place: focus follows it there at once, and the board
  // scrolls it into view in the frame that shows it, with the layout that frame does anyway (here
  // it would be worked out once more for the scroll alone).
  useLayoutEffect(() => {
    const id = focusAfterRender.current;
    if (id === null) return;
    const element = cardElement(id);
    if (element) {
      focusAfterRender.current = null;
      element.focus({ preventScroll: true });
      requestAnimationFrame(() => {
        if (element.isConnected) revealCard(element);
      });
    }
  });

  // The column heads growing or a row of cells growing moves every list below them.
  useLayoutEffect(() => {
    const element = grid.current;
    if (!element) return;
    cardSizes.watch(element);
    return () => cardSizes.unwatch(element);
  }, [ready]);

  // The first time the board is drawn with its tasks, once that frame is painted (for the bench).
  useLayoutEffect(() => {
    if (ready) requestAnimationFrame(() => setTimeout(() => markOnce("tessel:board-shown"), 0));
  }, [ready]);

  // Ctrl+Z, outside a text field or an editor, takes back the latest board change.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || typingIn(event.target) || document.querySelector("dialog[open]")) return;
      if (event.key.toLowerCase() === "z" && event.ctrlKey && !event.shiftKey && !event.altKey) {
        event.preventDefault();
        if (!undoLatest()) announce("Nothing to undo");
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const projectTasks = useMemo(() => (list ?? []).filter((task) => task.projectId === project.id), [list, project.id]);
  const deadlines = deadlinesOf(project.id) ?? noDeadlines;
  const deadlineById = useMemo(() => new Map(deadlines.map((deadline) => [deadline.id, deadline])), [deadlines]);
  // The titles of each card's open blockers, the same array while they stay the same, so that a
  // cell whose cards show nothing new is not drawn again. The tasks by id are only asked for when
  // a card has blockers: a board without any does not build that map anew after every move.
  const blockersShown = useRef<ReadonlyMap<string, string[]>>(new Map());
  const blockers = useMemo(() => {
    const next = new Map<string, string[]>();
    let byId: ReadonlyMap<string, TaskDto> | null = null;
    for (const task of projectTasks) {
      if (!task.dependsOn?.length) continue;
      byId ??= tasksById.value;
      const titles = openBlockers(task, byId).map((blocker) => blocker.title);
      if (titles.length === 0) continue;
      const previous = blockersShown.current.get(task.id);
      next.set(task.id, previous && previous.join("\n") === titles.join("\n") ? previous : titles);
    }
    blockersShown.current = next;
    return next;
  }, [projectTasks]);
  const groups = useMemo(() => groupsOf(project.id), [groupList, project.id]);

  if (list === null || statusList === null || groupList === null) {
    return (
      <p class="board-loading" aria-busy="true">
        Loading the board…
      </p>
    );
  }

  const shownActive = activeId !== null && placeOf(board, activeId) ? activeId : null;
  const firstShown = board.cells.flatMap((row) => row.flatMap((cell) => cell.slice(0, 1)))[0]?.id ?? null;
  const rovingId = shownActive ?? firstShown;

  const focusCard = (id: string) => {
    setActiveId(id);
    focusAfterRender.current = id;
    const element = cardElement(id);
    if (element) {
      element.focus({ preventScroll: true });
      revealCard(element);
    }
  };

  const moveTo = (id: string, from: Place, to: { row: number; column: number; index: number }) => {
    const current = boardRef.current;
    const cell = current.cells[to.row]![to.column]!;
    const { afterId, beforeId } = visibleNeighbours(cell, id, to.index);
    const sameCell = from.row === to.row && from.column === to.column;
    if (sameCell) {
      const now = visibleNeighbours(cell, id, from.index);
      if (now.afterId === afterId && now.beforeId === beforeId) return;
    }
    const fromColumn = current.columns[from.column]!;
    const toColumn = current.columns[to.column]!;
    const groupId = rowsByGroup && from.row !== to.row ? (current.rows[to.row]!.groupId ?? "") : undefined;
    setActiveId(id);
    focusAfterRender.current = focusedCardId() === id || draggingId === id ? id : null;
    void moveCard(id, fromColumn.key, toColumn.key, toColumn.label, afterId, beforeId, groupId);
  };

  const onCardKey = (event: KeyboardEvent, task: TaskDto) => {
    const place = placeOf(board, task.id);
    if (!place) return;
    const cell = board.cells[place.row]![place.column]!;
    const plain = !event.altKey && !event.ctrlKey && !event.metaKey;
    const key = event.key;
    let handled = true;
    if (event.altKey && !event.ctrlKey && (key === "ArrowLeft" || key === "ArrowRight")) {
      const column = place.column + (key === "ArrowLeft" ? -1 : 1);
      if (column >= 0 && column < board.columns.length) {
        const target = board.cells[place.row]![column]!;
        moveTo(task.id, place, { row: place.row, column, index: Math.min(place.index, target.length) });
      }
    } else if (event.altKey && !event.ctrlKey && (key === "ArrowUp" || key === "ArrowDown")) {
      const index = place.index + (key === "ArrowUp" ? -1 : 1);
      if (index >= 0 && index < cell.length) moveTo(task.id, place, { row: place.row, column: place.column, index });
    } else if (plain && (key === "ArrowUp" || key === "ArrowDown")) {
      const next = cell[place.index + (key === "ArrowUp" ? -1 : 1)];
      if (next) focusCard(next.id);
      else if (rowsByGroup) focusInRow(place, key === "ArrowUp" ? -1 : 1);
    } else if (plain && (key === "ArrowLeft" || key === "ArrowRight")) {
      const step = key === "ArrowLeft" ? -1 : 1;
      for (let column = place.column + step; column >= 0 && column < board.columns.length; column += step) {
        const target = board.cells[place.row]![column]!;
        if (target.length > 0) {
          focusCard(target[Math.min(place.index, target.length - 1)]!.id);
          break;
        }
      }
    } else if (plain && key === "Enter") {
      setOpenId(task.id);
    } else if (plain && !event.shiftKey && key.toLowerCase() === "n") {
      setAdding({ row: place.row, column: place.column });
    } else if (plain && key === "Delete") {
      setDeleting(task);
    } else handled = false;
    if (handled) {
      event.preventDefault();
      event.stopPropagation();
    }
  };

  // Arrow past the end of a cell with rows shown: the nearest card of the row above or below.
  const focusInRow = (place: Place, step: number) => {
    for (let row = place.row + step; row >= 0 && row < board.rows.length; row += step) {
      const target = board.cells[row]![place.column]!;
      if (target.length > 0) {
        focusCard((step < 0 ? target[target.length - 1] : target[0])!.id);
        return;
      }
    }
  };

  const onCardPointerDown = (event: PointerEvent, task: TaskDto) => {
    if (event.button !== 0 || !(event.currentTarget instanceof HTMLElement)) return;
    const from = placeOf(board, task.id);
    if (!from) return;
    startDrag(event, event.currentTarget, scroller.current, {
      started: () => setDraggingId(task.id),
      over: (target) => setDrop(target),
      dropped: (target) => {
        setDraggingId(null);
        setDrop(null);
        if (target) moveTo(task.id, from, target);
      },
    });
  };

  // One object for every card, whose functions are the latest: a card is drawn again only when
  // what it shows changes.
  handlerTarget.current = {
    keyDown: onCardKey,
    focus: (task) => setActiveId(task.id),
    pointerDown: onCardPointerDown,
    open: (task) => setOpenId(task.id),
  };
  const filtered = isFiltered(filter);
  const shown = board.cells.reduce((sum, row) => sum + row.reduce((inner, cell) => inner + cell.length, 0), 0);
  const todayText = today();
  const openTask = openId ? tasksById.value.get(openId) : undefined;

  return (
    <div class={`board-view${openTask ? " with-details" : ""}`}>
      <div class="board-main">
        <BoardToolbar
          filter={filter}
          onFilter={setFilter}
          groups={groups}
          deadlines={deadlines}
          rowsByGroup={rowsByGroup}
          onRowsByGroup={setRowsByGroup}
          onMenu={setMenu}
        />
        <p class="board-summary" aria-live="off">
          {filtered ? `${shown} of ${board.total} tasks shown` : board.total === 1 ? "1 task" : `${board.total} tasks`}
        </p>
        <div
          class={`board-scroller${draggingId ? " is-dragging" : ""}`}
          ref={scroller}
          style={{ "--board-columns": board.columns.length }}
        >
          <div class="board-grid" ref={grid} aria-busy={drawn === Infinity ? undefined : true}>
            {board.columns.map((column, columnIndex) => (
              <div class="board-column-head" key={column.key} style={{ gridColumn: columnIndex + 1 }}>
                <h2 class="board-column-title" id={`column-${columnIndex}`}>
                  {column.label}
                </h2>
                <span class="board-count" aria-hidden="true">
                  {board.cells.reduce((sum, row) => sum + row[columnIndex]!.length, 0)}
                </span>
                <button
                  type="button"
                  class="icon-button"
                  aria-label={`Add a task to ${column.label}`}
                  title={`Add a task to ${column.label} (N)`}
                  onClick={() => setAdding({ row: 0, column: columnIndex })}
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
                    drawn={Math.min(cell.length, drawn)}
                    band={band}
                    sizes={cardSizes}
                    scroller={scroller}
                    rowIndex={rowIndex}
                    columnIndex={columnIndex}
                    label={cellLabel}
                    dropIndex={dropHere}
                    rovingId={inCell(rovingId)}
                    draggingId={inCell(draggingId)}
                    emptyText={rowsByGroup ? null : filtered ? "No matching tasks" : "No tasks"}
                    deadlineById={deadlineById}
                    blockers={blockers}
                    today={todayText}
                    handlers={cardHandlers}
                    newTask={
                      isAdding ? (
                        <NewTaskField
                          label={`New task in ${cellLabel}`}
                          onCancel={() => {
                            setAdding(null);
                            if (cell[0]) focusCard(cell[0].id);
                          }}
                          onSubmit={async (title) => {
                            const created = await addCard(
                              project.id,
                              title,
                              column.key,
                              column.label,
                              (createdId) => {
                                // Read from the tasks as they are now, not from the last drawing.
                                const now = buildBoard(
                                  tasks.value ?? [],
                                  project.id,
                                  statuses.value ?? [],
                                  taskGroups.value ?? [],
                                  filter,
                                  rowsByGroup,
                                );
                                return visibleNeighbours(now.cells[rowIndex]?.[columnIndex] ?? [], createdId, 0).beforeId;
                              },
                              rowsByGroup ? (row.groupId ?? "") : "",
                            );
                            if (created) setActiveId(created.id);
                            return created !== undefined;
                          }}
                        />
                      ) : null
                    }
                  />
                );
              }),
            ])}
          </div>
        </div>
      </div>
      {openTask && (
        <TaskDetails
          key={openTask.id}
          task={openTask}
          anchor={anchor}
          projectTasks={projectTasks}
          onClose={() => {
            setOpenId(null);
            focusCard(openTask.id);
          }}
          onDelete={() => setDeleting(openTask)}
        />
      )}
      {menu === "groups" && <ManageGroups project={project} onClose={() => setMenu(null)} />}
      {menu === "statuses" && <ManageStatuses onClose={() => setMenu(null)} />}
      {deleting && (
        <Dialog
          title="Delete this task?"
          tone="danger"
          onClose={() => setDeleting(null)}
          actions={
            <>
              <button type="button" class="button-quiet" onClick={() => setDeleting(null)}>
                Cancel
              </button>
              <button
                type="button"
                class="button-danger"
                onClick={async () => {
                  const task = deleting;
                  const place = placeOf(board, task.id);
                  const cell = place ? board.cells[place.row]![place.column]! : [];
                  const neighbour = place ? (cell[place.index + 1] ?? cell[place.index - 1]) : undefined;
                  setDeleting(null);
                  if (openId === task.id) setOpenId(null);
                  if (await deleteTaskNamed(task.id)) {
                    announce(`Deleted “${task.title}”`);
                    if (neighbour) focusCard(neighbour.id);
                  }
                }}
              >
                Delete
              </button>
            </>
          }
        >
          <p>
            “{deleting.title}” goes with its checklist and content. Tasks it blocks no longer wait for it. This cannot
            be undone.
          </p>
        </Dialog>
      )}
    </div>
  );
}

interface BoardCellProps {
  cell: TaskDto[];
  drawn: number; // how many of its cards are drawn yet, from the top
  band: Band; // the part of the scrolled board whose cards are drawn
  sizes: CardSizes;
  scroller: { current: HTMLElement | null };
  rowIndex: number;
  columnIndex: number;
  label: string;
  dropIndex: number; // where a dragged card would land in this cell, -1 when not here
  rovingId: string | null; // the card that takes the Tab key, if it is one of this cell's
  draggingId: string | null; // the card being dragged, if it is one of this cell's
  emptyText: string | null;
  deadlineById: ReadonlyMap<string, { name: string; date: string }>;
  blockers: ReadonlyMap<string, string[]>;
  today: string;
  handlers: CardHandlers;
  newTask: ComponentChild; // the field of a task being added here, or null
}

// A move changes two cells: the others are left as they are, not even compared card by card.
function sameCell(a: BoardCellProps, b: BoardCellProps): boolean {
  if (a.newTask || b.newTask) return false;
  if (
    a.cell.length !== b.cell.length ||
    a.drawn !== b.drawn ||
    a.band.top !== b.band.top ||
    a.band.bottom !== b.band.bottom ||
    a.sizes !== b.sizes ||
    a.rowIndex !== b.rowIndex ||
    a.columnIndex !== b.columnIndex ||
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
  for (let index = 0; index < a.cell.length; index++) {
    const task = a.cell[index]!;
    if (task !== b.cell[index] || a.blockers.get(task.id) !== b.blockers.get(task.id)) return false;
  }
  return true;
}

// Only the cards in and near the part of the board that can be seen are drawn, with spacers for
// the others (see card_window.ts); each drawn card says where it stands in the whole cell.
const BoardCell = memo(function BoardCell(props: BoardCellProps) {
  const { cell, dropIndex, draggingId, sizes } = props;
  const { heights } = sizes;
  const cellElement = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const listTop = useRef(0); // the list's top in the scrolled board, as last drawn
  const [, redraw] = useState(0);
  const others = draggingId ? cell.filter((task) => task.id !== draggingId) : cell;
  const dropBeforeId = dropIndex >= 0 ? (others[dropIndex]?.id ?? null) : null;
  const cards = props.drawn < cell.length ? cell.slice(0, props.drawn) : cell;
  const windowNow = (): WindowPart[] => {
    const kept = cards.flatMap((task, index) =>
      task.id === props.rovingId || task.id === draggingId || task.id === dropBeforeId ? [index] : [],
    );
    return cardWindow(
      cards.map((task) => heights.of(task.id)),
      props.band.top - listTop.current,
      props.band.bottom - listTop.current,
      kept,
    );
  };
  const parts = windowNow();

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
      class={`board-cell${dropIndex >= 0 ? " is-drop-target" : ""}`}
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

// The toolbar's filters and menus: drawn again only when the filter, the lists it offers or the rows
// setting change, not on every move of a card.
const BoardToolbar = memo(function BoardToolbar(props: {
  filter: BoardFilter;
  onFilter: (filter: BoardFilter) => void;
  groups: readonly { id: string; name: string }[];
  deadlines: readonly { id: string; name: string }[];
  rowsByGroup: boolean;
  onRowsByGroup: (rowsByGroup: boolean) => void;
  onMenu: (menu: Menu) => void;
}) {
  const { filter } = props;
  return (
    <div class="board-toolbar" role="search" aria-label="Filter the board">
      <input
        class="text-input board-search"
        type="search"
        placeholder="Filter by title"
        aria-label="Filter by title"
        value={filter.text}
        onInput={(event) => props.onFilter({ ...filter, text: event.currentTarget.value })}
      />
      <RecordFilter
        label="Group"
        value={filter.groupId}
        allText="All groups"
        noneText="No group"
        records={props.groups}
        onChange={(groupId) => props.onFilter({ ...filter, groupId })}
      />
      <select
        class="select"
        aria-label="Priority"
        value={filter.priority}
        onChange={(event) => props.onFilter({ ...filter, priority: event.currentTarget.value })}
      >
        <option value="all">All priorities</option>
        {priorities.map((priority) => (
          <option key={priority} value={priority}>
            {priorityLabels[priority]}
          </option>
        ))}
      </select>
      <RecordFilter
        label="Deadline"
        value={filter.deadlineId}
        allText="All deadlines"
        noneText="No deadline"
        records={props.deadlines}
        onChange={(deadlineId) => props.onFilter({ ...filter, deadlineId })}
      />
      {isFiltered(filter) && (
        <button type="button" class="button-quiet" onClick={() => props.onFilter(noFilter)}>
          Clear filters
        </button>
      )}
      <span class="grow" />
      <label class="board-toggle">
        <input
          type="checkbox"
          checked={props.rowsByGroup}
          onChange={(event) => props.onRowsByGroup(event.currentTarget.checked)}
        />
        Rows by group
      </label>
      <button type="button" class="button-quiet" onClick={() => props.onMenu("groups")}>
        Groups…
      </button>
      <button type="button" class="button-quiet" onClick={() => props.onMenu("statuses")}>
        Statuses…
      </button>
    </div>
  );
});

// One of the toolbar's filters over the project's records (groups, deadlines): all, none, or one.
function RecordFilter(props: {
  label: string;
  value: string;
  allText: string;
  noneText: string;
  records: readonly { id: string; name: string }[];
  onChange: (value: string) => void;
}) {
  return (
    <select class="select" aria-label={props.label} value={props.value} onChange={(event) => props.onChange(event.currentTarget.value)}>
      <option value="all">{props.allText}</option>
      <option value="none">{props.noneText}</option>
      {props.records.map((record) => (
        <option key={record.id} value={record.id}>
          {record.name}
        </option>
      ))}
    </select>
  );
}

function NewTaskField(props: { label: string; onSubmit: (title: string) => Promise<boolean>; onCancel: () => void }) {
  const [title, setTitle] = useState("");
  const input = useRef<HTMLInputElement>(null);
  // Focus moves as the field is drawn, so that what is typed right after N lands in it.
  useLayoutEffect(() => input.current?.focus(), []);
  return (
    <form
      class="new-card"
      onSubmit={async (event) => {
        event.preventDefault();
        if (title.trim() === "") return;
        const text = title;
        setTitle("");
        if (!(await props.onSubmit(text))) setTitle(text);
        input.current?.focus();
      }}
    >
      <input
        ref={input}
        class="text-input"
        type="text"
        aria-label={props.label}
        placeholder="Task title, then Enter"
        value={title}
        onInput={(event) => setTitle(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.preventDefault();
            event.stopPropagation();
            props.onCancel();
          }
        }}
        onBlur={() => {
          if (title.trim() === "") props.onCancel();
        }}
      />
    </form>
  );
}

const priorityShown = new Set<string>(["urgent", "high", "low"]);

interface CardHandlers {
  keyDown: (event: KeyboardEvent, task: TaskDto) => void;
  focus: (task: TaskDto) => void;
  pointerDown: (event: PointerEvent, task: TaskDto) => void;
  open: (task: TaskDto) => void;
}

const noBlockers: string[] = [];
const noDeadlines: DeadlineDto[] = [];

interface CardProps {
  task: TaskDto;
  tabIndex: number;
  dragging: boolean;
  deadline: { name: string; date: string } | undefined;
  blockers: string[]; // the titles of the tasks that still block it
  today: string;
  handlers: CardHandlers;
  sizes: CardSizes; // told of the card's height whenever it changes
}

function sameCard(a: CardProps, b: CardProps): boolean {
  return (
    a.task === b.task &&
    a.tabIndex === b.tabIndex &&
    a.dragging === b.dragging &&
    a.deadline === b.deadline &&
    a.today === b.today &&
    a.blockers === b.blockers &&
    a.sizes === b.sizes
  );
}

const Card = memo(function Card(props: CardProps) {
  const { task, deadline, blockers, handlers, sizes } = props;
  const element = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const card = element.current!;
    sizes.watch(card);
    return () => sizes.unwatch(card);
  }, [sizes]);
  const progress = checklistProgress(task);
  const deadlineDay = deadline ? dayOf(deadline.date) : null;
  const daysLeft = deadlineDay ? daysBetween(props.today, deadlineDay) : null;
  const details: string[] = [];
  if (priorityShown.has(task.priority) || task.priority === "normal") {
    details.push(`${priorityLabels[task.priority as Priority] ?? task.priority} priority`);
  }
  if (progress) details.push(`${progress.done} of ${progress.total} checklist items done`);
  if (blockers.length > 0) details.push(`blocked by ${blockers.join(", ")}`);
  if (deadline && deadlineDay && daysLeft !== null) details.push(`deadline ${deadline.name}, ${daysLeftText(daysLeft)}`);
  const describedBy = details.length > 0 ? `card-details-${task.id}` : undefined;
  return (
    <div
      ref={element}
      class={`card${props.dragging ? " is-dragging" : ""}`}
      data-card={task.id}
      onPointerDown={(event) => handlers.pointerDown(event, task)}
      onClick={(event) => {
        const card = event.currentTarget as HTMLElement;
        if (card.dataset.dragged === "yes") {
          delete card.dataset.dragged;
          return;
        }
        handlers.open(task);
      }}
    >
      <button
        type="button"
        class="card-title"
        tabIndex={props.tabIndex}
        data-task={task.id}
        aria-describedby={describedBy}
        aria-keyshortcuts="Enter N Delete Alt+ArrowLeft Alt+ArrowRight Alt+ArrowUp Alt+ArrowDown"
        onKeyDown={(event) => handlers.keyDown(event, task)}
        onFocus={() => handlers.focus(task)}
      >
        {task.title}
      </button>
      {describedBy && (
        <span id={describedBy} class="visually-hidden">
          {details.join("; ")}
        </span>
      )}
      {details.length > 0 && (
        <span class="card-meta" aria-hidden="true">
          {priorityShown.has(task.priority) || task.priority === "normal" ? (
            <span class={`card-priority priority-${task.priority}`}>{priorityLabels[task.priority as Priority]}</span>
          ) : null}
          {progress && (
            <span class={`card-chip${progress.done === progress.total ? " is-complete" : ""}`}>
              ✓ {progress.done}/{progress.total}
            </span>
          )}
          {blockers.length > 0 && (
            <span class="card-chip is-blocked" title={blockers.join(", ")}>
              Blocked by {blockers.length}
            </span>
          )}
          {deadline && deadlineDay && daysLeft !== null && (
            <span class={`card-chip${daysLeft < 0 ? " is-overdue" : ""}`} title={formatDay(deadlineDay)}>
              {deadline.name} · {daysLeftText(daysLeft)}
            </span>
          )}
        </span>
      )}
    </div>
  );
}, sameCard);
