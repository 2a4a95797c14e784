// A project's board: the columns To do, Doing, each custom status and Done, optional rows by group,
// the filters, and the cards in the global task order. Cards move by pointer (dragged, with the
// board scrolling at its edges) and by keyboard (arrows move focus, Alt+arrows move the card);
// every move shows at once and can be undone. The details of the chosen task open beside it. What
// a key or a move asks for is worked out in board_keys.ts and board_moves.ts; this view holds the
// board's state and carries those answers out.
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import type { TaskDto } from "../../backend/commands";
import { today } from "../../state/time_and_order";
import type { ProjectViewProps } from "../../state/projects";
import { navigate } from "../../state/router";
import { statuses } from "../../state/tasks/statuses";
import { taskGroups } from "../../state/tasks/groups";
import { editable, shownTasks, tasks, tasksById } from "../../state/tasks/tasks";
import { addCard, moveCard } from "../../state/tasks/actions";
import {
  buildBoard,
  isFiltered,
  noFilter,
  placeOf,
  type Board,
  type BoardFilter,
  type Place,
} from "../../state/tasks/board";
import { ManageGroups, ManageStatuses } from "./ManageLists";
import { CardSizes } from "./card_sizes";
import { CellsWaiting } from "./cards_drawn";
import { startDrag, type DropTarget } from "./drag";
import { TaskDetails } from "./TaskDetails";
import { cardKeyAction } from "./board_keys";
import { focusAfterDelete, moveRequest, rovingCard, summaryText, typedPlace } from "./board_moves";
import { useBoardData } from "./board_data";
import {
  cardElement,
  focusedCardId,
  keyFocus,
  revealCard,
  useBand,
  useCardHandlers,
  useCardsDrawn,
  useCardsKey,
  useFocusAfterRender,
  useGridWatched,
} from "./board_hooks";
import { BoardGrid, type Adding } from "./BoardGrid";
import { BoardToolbar, type Menu } from "./BoardToolbar";
import type { CardHandlers } from "./Card";
import { DeleteTaskDialog } from "./DeleteTaskDialog";
import { focusLost } from "../../ui/focus";

export function BoardView({ project, item, anchor }: ProjectViewProps) {
  const [filter, setFilter] = useState<BoardFilter>(noFilter);
  const [rowsByGroup, setRowsByGroup] = useState(false);
  const [activeId, setActiveId] = useState<string | null>(null);
  const [adding, setAdding] = useState<Adding>(null);
  const [menu, setMenu] = useState<Menu>(null);
  const [deleting, setDeleting] = useState<TaskDto | null>(null);
  const [drop, setDrop] = useState<DropTarget | null>(null);
  const [draggingId, setDraggingId] = useState<string | null>(null);
  const focusAfterRender = useRef<string | null>(null); // the card that takes the focus once drawn
  const ringAfterRender = useRef(false); // whether that card shows its focus ring (moved by a key)
  const typed = useRef<{ session: Adding; id: string } | null>(null); // the task last typed into the field
  const focusOnClose = useRef<string | null>(null); // the card that takes it once a question closes
  // The open task's details follow the address, so back and forward and a mention's link work.
  const openId = item ?? null;
  const setOpenId = (id: string | null) =>
    navigate(
      id === null
        ? { name: "project", id: project.id, section: "tasks" }
        : { name: "project", id: project.id, section: "tasks", item: id },
    );
  const handlerTarget = useRef<CardHandlers | null>(null);
  const cardHandlers = useCardHandlers(handlerTarget);
  const scroller = useRef<HTMLDivElement>(null);
  const cardSizes = useMemo(() => new CardSizes(), []);
  const cellsWaiting = useMemo(() => new CellsWaiting(), []);
  const cellsShort = useMemo(() => new CellsWaiting(), []);
  useEffect(() => () => cardSizes.disconnect(), []);
  const grid = useRef<HTMLDivElement>(null);

  const { board, ready, complete, projectTasks, deadlines, deadlineById, blockers, coming, groups } = useBoardData(
    project.id,
    filter,
    rowsByGroup,
    cellsShort,
  );
  const boardRef = useRef<Board>(board);
  boardRef.current = board;
  const drawn = useCardsDrawn(ready ? board : null, complete, cardSizes, cellsWaiting);
  const band = useBand(scroller, ready);
  const rovingId = rovingCard(board, activeId);
  const roving = useRef(rovingId);
  roving.current = rovingId;
  useCardsKey(roving);

  useFocusAfterRender(focusAfterRender, ringAfterRender);
  useGridWatched(grid, cardSizes, ready);

  if (!ready) {
    return (
      <p class="board-loading" aria-busy="true">
        Loading the board…
      </p>
    );
  }

  // `byKey`: the focus moves at a key, so the card shows its ring wherever the focus was before.
  const focusCard = (id: string, byKey = false) => {
    setActiveId(id);
    focusAfterRender.current = id;
    ringAfterRender.current = byKey;
    const element = cardElement(id);
    if (element) {
      element.focus(keyFocus(byKey));
      revealCard(element);
    }
  };

  const moveTo = (id: string, from: Place, to: Place, byKey: boolean) => {
    const request = moveRequest(boardRef.current, id, from, to, rowsByGroup);
    if (!request) return;
    setActiveId(id);
    const focused = focusedCardId() === id;
    focusAfterRender.current = focused || draggingId === id ? id : null;
    ringAfterRender.current = focused && byKey;
    const { fromColumn, toColumn, toLabel, afterId, beforeId, groupId } = request;
    void moveCard(id, fromColumn, toColumn, toLabel, afterId, beforeId, groupId);
  };

  const onCardKey = (event: KeyboardEvent, task: TaskDto) => {
    const place = placeOf(board, task.id);
    if (!place) return;
    const action = cardKeyAction(event, board, place, rowsByGroup);
    if (!action) return;
    if (action.kind === "move") moveTo(task.id, place, action.to, true);
    else if (action.kind === "focus") focusCard(action.id, true);
    else if (action.kind === "open") setOpenId(task.id);
    else if (action.kind === "add") setAdding({ row: action.row, column: action.column });
    else if (action.kind === "delete") setDeleting(task);
    event.preventDefault();
    event.stopPropagation();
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
        if (target) moveTo(task.id, from, target, false);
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

  const addTask = async (row: number, column: number, title: string) => {
    const { key, label } = board.columns[column]!;
    const session = adding;
    const created = await addCard(
      project.id,
      title,
      key,
      label,
      (createdId) => {
        // Read from the tasks as they are now, not from the last drawing.
        const place = typedPlace(
          buildBoard(editable() ?? [], project.id, statuses.value ?? [], taskGroups.value ?? [], filter, rowsByGroup),
          row,
          column,
          createdId,
          typed.current?.session === session ? typed.current.id : null,
        );
        typed.current = { session, id: createdId };
        return place;
      },
      rowsByGroup ? (board.rows[row]!.groupId ?? "") : "",
    );
    if (created) setActiveId(created.id);
    return created !== undefined;
  };

  // While the list arrives the task is looked for in the part arrived.
  const openTask = openId
    ? tasks.value
      ? tasksById.value.get(openId)
      : shownTasks.value?.find((task) => task.id === openId)
    : undefined;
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
          {summaryText(board, filter, complete)}
        </p>
        <div
          class={`board-scroller${draggingId ? " is-dragging" : ""}`}
          ref={scroller}
          style={{ "--board-columns": board.columns.length }}
        >
          <BoardGrid
            board={board}
            complete={complete}
            rowsByGroup={rowsByGroup}
            filtered={isFiltered(filter)}
            drawn={drawn}
            band={band}
            sizes={cardSizes}
            waiting={cellsWaiting}
            short={cellsShort}
            scroller={scroller}
            grid={grid}
            adding={adding}
            onAdding={setAdding}
            onAddCancel={(cell) => {
              const column = adding?.column;
              setAdding(null);
              if (cell[0]) focusCard(cell[0].id);
              // An empty cell has no card to go back to: its column's Add button, once the field has gone.
              else
                setTimeout(() => {
                  if (focusLost())
                    document.getElementById(`column-${column}`)?.parentElement?.querySelector("button")?.focus();
                }, 0);
            }}
            onAddSubmit={addTask}
            drop={drop}
            rovingId={rovingId}
            draggingId={draggingId}
            deadlineById={deadlineById}
            blockers={blockers}
            blockersComing={coming}
            today={today()}
            handlers={cardHandlers}
          />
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
        <DeleteTaskDialog
          task={deleting}
          onDeleted={() => {
            focusOnClose.current = focusAfterDelete(board, deleting.id);
            if (openId === deleting.id) setOpenId(null);
          }}
          onClose={() => {
            // The card below (or above) takes the focus once the question has gone: while it is
            // open the rest of the page cannot.
            setDeleting(null);
            const next = focusOnClose.current;
            focusOnClose.current = null;
            if (next) {
              setActiveId(next);
              focusAfterRender.current = next;
            }
          }}
        />
      )}
    </div>
  );
}
