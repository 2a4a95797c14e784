// Fuzzy matching for the quick switcher: the typed letters must appear in the name in order, case
// and accents aside; a name scores higher where they start words, follow one another, or begin
// the name. Built for thousands of names a keystroke: each name is folded once, and a query that
// extends the previous one only looks again at the names that matched it.

// Lower case without accents, so "cafe" finds "Café".
export function fold(text: string): string {
  return text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase();
}

function isWordStart(text: string, index: number): boolean {
  if (index === 0) return true;
  const before = text.charCodeAt(index - 1);
  // Space, punctuation and digits-to-letters count as word boundaries.
  return !((before >= 97 && before <= 122) || (before >= 48 && before <= 57) || before > 127);
}

// The score of `query` (already folded, no blanks at its ends) in `name` (folded), or -1 when
// the name does not hold the letters in order. Higher is better.
export function score(query: string, name: string): number {
  if (query.length === 0) return 0;
  const at = name.indexOf(query);
  if (at >= 0) {
    // The letters as one run: best at the start, then at a word's start.
    return 1000 - at + (at === 0 ? 500 : isWordStart(name, at) ? 250 : 0) - name.length;
  }
  let total = 0;
  let from = 0;
  let previous = -2;
  for (let index = 0; index < query.length; index++) {
    const wanted = query.charCodeAt(index);
    if (wanted === 32) {
      previous = -2;
      continue;
    }
    // Prefer the next occurrence that starts a word; else the next occurrence at all.
    let found = -1;
    let first = -1;
    for (let position = from; position < name.length; position++) {
      if (name.charCodeAt(position) !== wanted) continue;
      if (first < 0) first = position;
      if (position === previous + 1 || isWordStart(name, position)) {
        found = position;
        break;
      }
    }
    if (found < 0) found = first;
    if (found < 0) return -1;
    total += 10;
    if (found === previous + 1) total += 15;
    else if (isWordStart(name, found)) total += 20;
    else total -= Math.min(found - from, 5);
    previous = found;
    from = found + 1;
  }
  return total - name.length / 10;
}

// The positions of `name` (its folded form in `folded`) to highlight for `query`: the run found
// by substring, or the letters matched in order.
export function matchedPositions(query: string, folded: string): number[] {
  if (query.length === 0) return [];
  const at = folded.indexOf(query);
  if (at >= 0) return Array.from({ length: query.length }, (_, index) => at + index);
  const positions: number[] = [];
  let from = 0;
  let previous = -2;
  for (const character of query) {
    if (character === " ") {
      previous = -2;
      continue;
    }
    let found = -1;
    let first = -1;
    for (let position = from; position < folded.length; position++) {
      if (folded[position] !== character) continue;
      if (first < 0) first = position;
      if (position === previous + 1 || isWordStart(folded, position)) {
        found = position;
        break;
      }
    }
    if (found < 0) found = first;
    if (found < 0) return [];
    positions.push(found);
    previous = found;
    from = found + 1;
  }
  return positions;
}

export interface Searchable {
  folded: string; // the folded name the query is matched against
  rank: number; // orders equal scores: lower first
}

// Filters a fixed list of entries as the query changes, reusing the previous answer when the new
// query extends the old one. Only the best `limit` are ordered, so a one-letter query over
// thousands of names costs one pass.
export class Matcher<T extends Searchable> {
  private lastQuery = "";
  private lastMatches: number[] | null = null;
  private byRank: T[] | null = null;

  constructor(private readonly entries: readonly T[]) {}

  // The entries that match `typed`, best first, at most `limit`; every entry (by rank) for a
  // blank query.
  find(typed: string, limit: number): T[] {
    const query = fold(typed.trim()).replace(/\s+/g, " ");
    if (query === "") {
      this.lastQuery = "";
      this.lastMatches = null;
      this.byRank ??= [...this.entries].sort((a, b) => a.rank - b.rank);
      return this.byRank.slice(0, limit);
    }
    const candidates =
      this.lastMatches !== null && query.startsWith(this.lastQuery)
        ? this.lastMatches
        : Array.from({ length: this.entries.length }, (_, index) => index);
    const matches: number[] = [];
    // The best so far, best first: entry indices and their scores side by side.
    const best: number[] = [];
    const bestScores: number[] = [];
    const ahead = (score: number, index: number, at: number) =>
      score > bestScores[at]! ||
      (score === bestScores[at] && this.entries[index]!.rank < this.entries[best[at]!]!.rank);
    for (const index of candidates) {
      const found = score(query, this.entries[index]!.folded);
      if (found < 0) continue;
      matches.push(index);
      if (best.length === limit && !ahead(found, index, limit - 1)) continue;
      let at = best.length;
      while (at > 0 && ahead(found, index, at - 1)) at--;
      best.splice(at, 0, index);
      bestScores.splice(at, 0, found);
      if (best.length > limit) {
        best.pop();
        bestScores.pop();
      }
    }
    this.lastQuery = query;
    this.lastMatches = matches;
    return best.map((index) => this.entries[index]!);
  }
}
