// Leaves named members out of the elements of a list answer, for a caller that does not keep them:
// the task list carries each task's content, which the page reads elsewhere, and at tens of
// thousands of tasks that content is most of the list's text and nearly all of its objects. Parsing
// it only to drop it would cost the page as much as keeping it.
//
// `arrayWithoutMembers` works on the text of whole elements (a piece the answer reader cut): from
// each element that is an object, the members whose names are given are taken out, with the comma
// that joined them, and the rest is made the text of an array, so that JSON.parse of the result
// gives what JSON.parse of the piece in brackets gives with those members deleted from each element,
// keys otherwise in the same order. Members of values nested deeper are kept, whatever their names.

import { backslash, closeArray, closeObject, colon, comma, openArray, openObject, quote } from "./json_units";

// The end of the string whose opening quote is at `at` (the index after its closing quote).
function stringEnd(text: string, at: number): number {
  let from = at + 1;
  for (;;) {
    const close = text.indexOf('"', from);
    if (close === -1) return text.length;
    let backslashes = 0;
    while (text.charCodeAt(close - 1 - backslashes) === backslash) backslashes++;
    if (backslashes % 2 === 0) return close + 1;
    from = close + 1;
  }
}

// A member's name as JSON reads it, from its quoted text.
function nameOf(text: string, from: number, to: number): string {
  const raw = text.slice(from + 1, to - 1);
  if (raw.indexOf("\\") === -1) return raw;
  try {
    return JSON.parse(text.slice(from, to)) as string;
  } catch {
    return raw;
  }
}

// The slices of `piece` to keep, in order: the piece itself when nothing is left out of it.
function keptSlices(piece: string, names: ReadonlySet<string>): string[] {
  if (names.size === 0) return [piece];
  const kept: string[] = [];
  let keptFrom = 0;
  const length = piece.length;
  // Brackets open; while an element is an object, where its current member began (its comma, or
  // just after its brace), whether a name is due next, and the member being left out (its start).
  let depth = 0;
  let inObject = false;
  let memberStart = 0;
  let firstMember = false;
  let nameDue = false;
  let leaving = -1;
  let leavingFirst = false;
  for (let at = 0; at < length; ) {
    const unit = piece.charCodeAt(at);
    if (unit === quote) {
      const end = stringEnd(piece, at);
      if (depth === 1 && inObject && nameDue) {
        nameDue = false;
        let next = end;
        while (next < length && piece.charCodeAt(next) !== colon) next++;
        if (names.has(nameOf(piece, at, end))) {
          leaving = memberStart;
          leavingFirst = firstMember;
        }
        at = next + 1;
        continue;
      }
      at = end;
      continue;
    }
    if (unit === openObject || unit === openArray) {
      depth++;
      if (depth === 1) {
        inObject = unit === openObject;
        memberStart = at + 1;
        firstMember = true;
        nameDue = inObject;
      }
    } else if (unit === closeObject || unit === closeArray || (unit === comma && depth === 1)) {
      if (depth === 1 && inObject && leaving !== -1) {
        // The member ends here: it goes with the comma before it, or, as an object's first member,
        // with the comma after it.
        kept.push(piece.slice(keptFrom, leaving));
        keptFrom = leavingFirst && unit === comma ? at + 1 : at;
        leaving = -1;
        if (leavingFirst && unit === comma) {
          memberStart = at + 1;
          nameDue = true;
          at++;
          continue;
        }
      }
      if (unit === comma) {
        memberStart = at;
        firstMember = false;
        nameDue = inObject;
      } else {
        depth--;
      }
    }
    at++;
  }
  if (kept.length === 0) return [piece];
  kept.push(piece.slice(keptFrom));
  return kept;
}

// The elements of `piece` without those members, as the text of one JSON array, made in one join:
// wrapped in brackets where it is parsed, a piece would first be copied whole there, and at tens of
// thousands of tasks those copies are the page's main thread's to make.
export function arrayWithoutMembers(piece: string, names: ReadonlySet<string>): string {
  return ["[", ...keptSlices(piece, names), "]"].join("");
}

// The same for a list already parsed (an answer that came whole): deletes the members from each
// element that is an object.
export function leaveOutMembers(value: unknown, names: readonly string[]): unknown {
  if (names.length === 0 || !Array.isArray(value)) return value;
  for (const element of value) {
    if (element === null || typeof element !== "object" || Array.isArray(element)) continue;
    for (const name of names) delete (element as Record<string, unknown>)[name];
  }
  return value;
}
