// Dragging a card with the pointer: past a few pixels of travel the card follows the pointer as a
// lifted copy, the cell under it shows where it would land, and the board scrolls while the
// pointer stays near one of its edges. Letting go reports the place; Escape or a lost pointer
// reports none.

export interface DropTarget {
  row: number;
  column: number;
  index: number; // among the cell's cards without the dragged one
}

export interface DragHandlers {
  started: () => void;
  over: (target: DropTarget | null) => void;
  dropped: (target: DropTarget | null) => void;
}

const threshold = 5;
const edge = 56;
const fastest = 18;

// The cell under (x, y); in a column's empty space below its cell (cells are as tall as their
// cards), the lowest cell of that column that starts above the pointer.
function cellAt(x: number, y: number): Element | undefined {
  const under = document.elementsFromPoint(x, y);
  const cell = under.find((element) => element.classList.contains("board-cell"));
  if (cell) return cell;
  const grid = under.find((element) => element.classList.contains("board-scroller"))?.querySelector(".board-grid");
  let found: Element | undefined;
  let foundTop = Number.NEGATIVE_INFINITY;
  for (const candidate of grid?.querySelectorAll(".board-cell") ?? []) {
    const box = candidate.getBoundingClientRect();
    if (x < box.left || x >= box.right || box.top > y || box.top <= foundTop) continue;
    found = candidate;
    foundTop = box.top;
  }
  return found;
}

// The place under (x, y): the cell there, and the index of the first card whose middle lies
// below the pointer. A long cell draws only some of its cards: each drawn one says its index in
// the cell, and a spacer the cards it stands for.
function targetAt(x: number, y: number, card: HTMLElement): DropTarget | null {
  const cell = cellAt(x, y);
  const list = cell?.querySelector<HTMLElement>(".card-list");
  if (!(cell instanceof HTMLElement) || !list) return null;
  const draggedIndex = list.contains(card) ? Number(card.parentElement?.dataset.index) : -1;
  let index = Number(list.dataset.count);
  for (const item of list.children) {
    if (!(item instanceof HTMLElement)) continue;
    const box = (item.dataset.index !== undefined ? item.lastElementChild! : item).getBoundingClientRect();
    if (item.dataset.index !== undefined) {
      if (item.lastElementChild === card || y >= box.top + box.height / 2) continue;
      index = Number(item.dataset.index);
      break;
    }
    if (item.dataset.start !== undefined && y < box.bottom) {
      const start = Number(item.dataset.start);
      const end = Number(item.dataset.end);
      index = Math.min(end - 1, start + Math.floor(((y - box.top) / box.height) * (end - start)));
      index = Math.max(start, index);
      break;
    }
  }
  // Counted among the cell's cards without the dragged one.
  if (draggedIndex >= 0 && draggedIndex < index) index -= 1;
  return { row: Number(cell.dataset.row), column: Number(cell.dataset.column), index };
}

function speed(distanceIn: number): number {
  return distanceIn >= edge ? 0 : Math.ceil(((edge - distanceIn) / edge) * fastest);
}

export function startDrag(
  down: PointerEvent,
  card: HTMLElement,
  scroller: HTMLElement | null,
  handlers: DragHandlers,
): void {
  const startX = down.clientX;
  const startY = down.clientY;
  let x = startX;
  let y = startY;
  let ghost: HTMLElement | null = null;
  let offsetX = 0;
  let offsetY = 0;
  let frame = 0;
  let last: DropTarget | null = null;

  const report = () => {
    const target = targetAt(x, y, card);
    if (target?.row !== last?.row || target?.column !== last?.column || target?.index !== last?.index) {
      last = target;
      handlers.over(target);
    }
  };

  const scroll = () => {
    frame = 0;
    if (!ghost || !scroller) return;
    const box = scroller.getBoundingClientRect();
    const dx = speed(x - box.left) > 0 ? -speed(x - box.left) : speed(box.right - x);
    const dy = speed(y - box.top) > 0 ? -speed(y - box.top) : speed(box.bottom - y);
    if (dx !== 0 || dy !== 0) {
      const before = [scroller.scrollLeft, scroller.scrollTop];
      scroller.scrollBy(dx, dy);
      if (scroller.scrollLeft !== before[0] || scroller.scrollTop !== before[1]) report();
      frame = requestAnimationFrame(scroll);
    }
  };

  const lift = () => {
    const box = card.getBoundingClientRect();
    offsetX = startX - box.left;
    offsetY = startY - box.top;
    ghost = card.cloneNode(true) as HTMLElement;
    ghost.classList.add("card-ghost");
    ghost.removeAttribute("tabindex");
    ghost.setAttribute("aria-hidden", "true");
    ghost.style.width = `${box.width}px`;
    document.body.append(ghost);
    card.dataset.dragged = "yes";
    handlers.started();
  };

  const move = (event: PointerEvent) => {
    if (event.pointerId !== down.pointerId) return;
    x = event.clientX;
    y = event.clientY;
    if (!ghost) {
      if (Math.hypot(x - startX, y - startY) < threshold) return;
      lift();
    }
    event.preventDefault();
    ghost!.style.transform = `translate(${x - offsetX}px, ${y - offsetY}px) rotate(1.5deg)`;
    report();
    if (!frame) frame = requestAnimationFrame(scroll);
  };

  const finish = (target: DropTarget | null) => {
    window.removeEventListener("pointermove", move);
    window.removeEventListener("pointerup", up);
    window.removeEventListener("pointercancel", cancel);
    window.removeEventListener("keydown", cancelOnEscape, true);
    if (frame) cancelAnimationFrame(frame);
    if (!ghost) return;
    ghost.remove();
    // The click that follows the release opens nothing; the mark goes once it has passed.
    setTimeout(() => delete card.dataset.dragged, 0);
    handlers.dropped(target);
  };

  const up = (event: PointerEvent) => {
    if (event.pointerId !== down.pointerId) return;
    x = event.clientX;
    y = event.clientY;
    finish(ghost ? targetAt(x, y, card) : null);
  };
  const cancel = () => finish(null);
  const cancelOnEscape = (event: KeyboardEvent) => {
    if (event.key !== "Escape" || !ghost) return;
    event.preventDefault();
    event.stopPropagation();
    finish(null);
  };

  window.addEventListener("pointermove", move);
  window.addEventListener("pointerup", up);
  window.addEventListener("pointercancel", cancel);
  window.addEventListener("keydown", cancelOnEscape, true);
}
