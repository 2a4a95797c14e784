// A card on the board: its title (the control that takes the keys and the focus), and its
// priority, checklist, blockers and deadline, read out as its description. A card is drawn again
// only when what it shows changes.
import { memo } from "preact/compat";
import { useLayoutEffect, useRef } from "preact/hooks";
import type { TaskDto } from "../../backend/commands";
import { dayOf, daysBetween } from "../../state/time_and_order";
import { daysLeftText, formatDay } from "../../state/formats";
import { checklistProgress, priorityLabels, type Priority } from "../../state/tasks/board";
import type { CardSizes } from "./card_sizes";

const priorityShown = new Set<string>(["urgent", "high", "low"]);

export interface CardHandlers {
  keyDown: (event: KeyboardEvent, task: TaskDto) => void;
  focus: (task: TaskDto) => void;
  pointerDown: (event: PointerEvent, task: TaskDto) => void;
  open: (task: TaskDto) => void;
}

export const noBlockers: string[] = [];

interface CardProps {
  task: TaskDto;
  tabIndex: number;
  dragging: boolean;
  deadline: { name: string; date: string } | undefined;
  blockers: string[]; // the titles of the tasks that still block it
  blockersComing: boolean; // whether some of its blockers have not arrived yet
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
    a.blockersComing === b.blockersComing &&
    a.sizes === b.sizes
  );
}

export const Card = memo(function Card(props: CardProps) {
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
  if (props.blockersComing) {
    details.push(blockers.length > 0 ? `blocked by ${blockers.join(", ")}, more blockers loading` : "blockers loading");
  } else if (blockers.length > 0) details.push(`blocked by ${blockers.join(", ")}`);
  if (deadline && deadlineDay && daysLeft !== null)
    details.push(`deadline ${deadline.name}, ${daysLeftText(daysLeft)}`);
  const describedBy = details.length > 0 ? `card-details-${task.id}` : undefined;
  return (
    // biome-ignore lint/a11y/noStaticElementInteractions: the card is dragged by pointer; the keyboard reaches it through its title button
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
          {props.blockersComing ? (
            <span class="card-chip is-coming" title={[...blockers, "still loading"].join(", ")}>
              {blockers.length > 0 ? `Blocked by ${blockers.length}…` : "Blockers…"}
            </span>
          ) : (
            blockers.length > 0 && (
              <span class="card-chip is-blocked" title={blockers.join(", ")}>
                Blocked by {blockers.length}
              </span>
            )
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
