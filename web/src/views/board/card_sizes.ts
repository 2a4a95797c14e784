// The drawn cards' heights and the places of the board's lists, learned from a ResizeObserver once
// the frame's layout is done, rather than read after every render of a cell: a read then makes the
// page work out a layout of its own before the frame's, and after a move the focus changes the
// layout once more. The cells hear of every change and then draw other cards if they belong in view.
import { CardHeights } from "./card_window";

export class CardSizes {
  readonly heights = new CardHeights();
  private readonly listeners = new Set<(heightsChanged: boolean) => void>();
  private readonly observer = new ResizeObserver((entries) => this.measured(entries));
  // How many cards have been drawn: each is watched once it is.
  cardsWatched = 0;

  // Watches a card (an element carrying its task's id in data-card), whose height is kept, or an
  // element whose size moves the lists (a cell, the grid).
  watch(element: Element): void {
    if ((element as HTMLElement).dataset?.card !== undefined) this.cardsWatched++;
    this.observer.observe(element, { box: "border-box" });
  }

  unwatch(element: Element): void {
    this.observer.unobserve(element);
  }

  // Calls `listener` after any watched size changed, with the layout done, saying whether a card's
  // height did; gives its removal.
  listen(listener: (heightsChanged: boolean) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  disconnect(): void {
    this.observer.disconnect();
    this.listeners.clear();
  }

  private measured(entries: readonly ResizeObserverEntry[]): void {
    let heightsChanged = false;
    for (const entry of entries) {
      const element = entry.target as HTMLElement;
      const id = element.dataset.card;
      if (id === undefined || !element.isConnected) continue;
      const box = entry.borderBoxSize?.[0];
      const height = box ? box.blockSize : element.getBoundingClientRect().height;
      if (this.heights.set(id, height)) heightsChanged = true;
    }
    for (const listener of this.listeners) listener(heightsChanged);
  }
}
