// A long cell draws only the cards in and near the part of the board that can be seen, and a
// spacer as tall as the cards it stands for in place of each stretch of the others, so that a move
// or a scroll restyles, lays out and paints a few dozen cards instead of the whole column. The
// card that takes the Tab key and the one being dragged are drawn wherever they are.

// The space between two cards of a list (`.card-list`'s gap in board.css).
export const cardGap = 6;

// Beyond what can be seen, this much more of the board is drawn above and below, and the band
// drawn moves in steps of `bandStep`, so that a scroll draws cards anew only now and then.
const bandMargin = 320;
const bandStep = 240;

// The part of the scrolled board drawn: from `top` to `bottom`, in pixels of the scrolled content.
export interface Band {
  top: number;
  bottom: number;
}

export function bandOf(scrollTop: number, viewHeight: number): Band {
  return {
    top: Math.max(0, Math.floor((scrollTop - bandMargin) / bandStep) * bandStep),
    bottom: Math.ceil((scrollTop + viewHeight + bandMargin) / bandStep) * bandStep,
  };
}

// Either cards `start` to `end` (not included) of the list, drawn, or a spacer of `height` pixels
// standing for them.
export interface WindowPart {
  drawn: boolean;
  start: number;
  end: number;
  height: number;
}

// The parts of a list whose cards are `heights` tall: the cards that reach into the band from
// `from` to `to` (pixels from the list's top), and those at the indices `kept`.
export function cardWindow(
  heights: readonly number[],
  from: number,
  to: number,
  kept: readonly number[],
): WindowPart[] {
  const count = heights.length;
  const drawn = new Uint8Array(count);
  let top = 0;
  for (let index = 0; index < count && top < to; index++) {
    const bottom = top + heights[index]!;
    if (bottom > from) drawn[index] = 1;
    top = bottom + cardGap;
  }
  for (const index of kept) if (index >= 0 && index < count) drawn[index] = 1;
  const parts: WindowPart[] = [];
  for (let index = 0; index < count; ) {
    const start = index;
    let height = -cardGap; // a spacer takes one gap of the list's own, as a card does
    while (index < count && drawn[index] === drawn[start]) height += heights[index++]! + cardGap;
    parts.push({ drawn: drawn[start] === 1, start, end: index, height: drawn[start] ? 0 : height });
  }
  return parts;
}

// The top of the card after the cards `heights` tall, from the list's top.
export function heightOf(heights: readonly number[]): number {
  let height = 0;
  for (const one of heights) height += one + cardGap;
  return height;
}

// Whether more cards at the end of a list of `count` cards, the first ones `heights` tall (the
// others as tall as `heights.of` guesses), would reach into the band, which ends `to` pixels below
// the list's top: while a list arrives, whether its next part can change what this list shows.
export function endsInBand(count: number, height: (index: number) => number, to: number): boolean {
  let top = 0;
  for (let index = 0; index < count && top < to; index++) top += height(index) + cardGap;
  return top < to;
}

// Whether two windows draw the same cards.
export function sameCardsDrawn(a: readonly WindowPart[], b: readonly WindowPart[]): boolean {
  return (
    a.length === b.length &&
    a.every(
      (part, index) => part.drawn === b[index]!.drawn && part.start === b[index]!.start && part.end === b[index]!.end,
    )
  );
}

// The heights of the cards drawn so far, by task id; a card never drawn is taken to be as tall as
// the average of those that were.
export class CardHeights {
  private readonly byId = new Map<string, number>();
  private total = 0;

  of(id: string): number {
    return this.byId.get(id) ?? (this.byId.size > 0 ? this.total / this.byId.size : 64);
  }

  // Keeps the card's height; gives whether it differs from the one kept before.
  set(id: string, height: number): boolean {
    const before = this.byId.get(id);
    if (before === height) return false;
    this.total += height - (before ?? 0);
    this.byId.set(id, height);
    return true;
  }
}
