// Cuts the JSON text of an answer, as its bytes arrive, between the elements of its top-level
// array: each piece is the text of whole elements, so that JSON.parse("[" + piece + "]") gives
// exactly the elements JSON.parse of the whole text gives, and the pieces can be parsed while the
// rest is still coming. The bytes are decoded as they come (a character split between two
// arrivals is kept until its rest comes), and the text is cut only outside strings, at a comma
// between two elements of the top-level array. A text that turns out not to be one array alone
// (another value, brackets that do not match, anything but white space after the array) is said
// to be so at the end: the cutter keeps no text it has cut, and the caller, who kept the bytes,
// hands the whole over as they decode.

import { closeArray, closeObject, comma, openArray, openObject, quote } from "./json_units";

function isSpace(unit: number): boolean {
  return unit === 0x20 || unit === 0x0a || unit === 0x0d || unit === 0x09;
}

// What the end of the text gives: the pieces not yet given and the last one, or that the text is
// not one array alone.
export type CutEnd = { pieces: string[]; last: string } | { notOneArray: true };

export class ArrayCutter {
  private readonly decoder = new TextDecoder();
  // Before the first character that is not white space; inside the array; after its end; or not
  // one array alone.
  private phase: "before" | "array" | "after" | "whole" = "before";
  // The brackets open, innermost last.
  private readonly open: number[] = [];
  private inString = false;
  private escaped = false;
  // The current piece's text from earlier arrivals, and its length.
  private held: string[] = [];
  private heldLength = 0;
  private last: string | null = null;

  // `pieceLength`: a piece is cut at the first comma between elements once it holds at least
  // this many characters.
  constructor(private readonly pieceLength: number) {}

  // Takes the next bytes; returns the pieces they complete.
  push(bytes: Uint8Array): string[] {
    return this.take(this.decoder.decode(bytes, { stream: true }));
  }

  // The bytes have ended: returns the rest.
  end(): CutEnd {
    const pieces = this.take(this.decoder.decode());
    if (this.phase !== "after" || this.last === null) return { notOneArray: true };
    return { pieces, last: this.last };
  }

  private take(text: string): string[] {
    const pieces: string[] = [];
    if (text.length === 0 || this.phase === "whole") return pieces;
    const length = text.length;
    let at = 0;
    if (this.phase === "before") {
      while (at < length && isSpace(text.charCodeAt(at))) at++;
      if (at === length) return pieces;
      if (text.charCodeAt(at) !== openArray) {
        this.phase = "whole";
        return pieces;
      }
      this.phase = "array";
      this.open.push(openArray);
      at++;
    }
    if (this.phase === "array") at = this.cut(text, at, pieces);
    if (this.phase === "after") {
      for (; at < length; at++) {
        if (!isSpace(text.charCodeAt(at))) {
          this.phase = "whole";
          break;
        }
      }
    }
    return pieces;
  }

  // Reads `text` inside the array from `at`, cutting pieces into `pieces`; returns where the
  // array ended (after its closing bracket), or the text's length.
  private cut(text: string, at: number, pieces: string[]): number {
    const length = text.length;
    let from = at;
    // The next quote and backslash at or after `at` (-1: none left), found once per stretch.
    let nextQuote = -2;
    let nextBackslash = -2;
    while (at < length) {
      if (this.inString) {
        if (this.escaped) {
          this.escaped = false;
          at++;
          continue;
        }
        if (nextQuote !== -1 && nextQuote < at) nextQuote = text.indexOf('"', at);
        if (nextBackslash !== -1 && nextBackslash < at) nextBackslash = text.indexOf("\\", at);
        const stringEnd = nextQuote === -1 ? length : nextQuote;
        if (nextBackslash !== -1 && nextBackslash < stringEnd) {
          this.escaped = true;
          at = nextBackslash + 1;
          continue;
        }
        if (nextQuote === -1) {
          at = length;
          break;
        }
        this.inString = false;
        at = nextQuote + 1;
        continue;
      }
      const unit = text.charCodeAt(at);
      if (unit === quote) {
        this.inString = true;
      } else if (unit === openArray || unit === openObject) {
        this.open.push(unit);
      } else if (unit === closeArray || unit === closeObject) {
        const opened = this.open.pop();
        if (opened !== (unit === closeArray ? openArray : openObject)) {
          this.phase = "whole";
          return length;
        }
        if (this.open.length === 0) {
          this.last = this.piece(text, from, at);
          this.phase = "after";
          return at + 1;
        }
      } else if (unit === comma && this.open.length === 1 && this.heldLength + at - from >= this.pieceLength) {
        pieces.push(this.piece(text, from, at));
        from = at + 1;
      }
      at++;
    }
    if (from < length) {
      this.held.push(text.slice(from));
      this.heldLength += length - from;
    }
    return length;
  }

  // The current piece: what is held from earlier arrivals and `text` from `from` to `to`.
  private piece(text: string, from: number, to: number): string {
    const tail = text.slice(from, to);
    if (this.held.length === 0) return tail;
    this.held.push(tail);
    const piece = this.held.join("");
    this.held = [];
    this.heldLength = 0;
    return piece;
  }
}
