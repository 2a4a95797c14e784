// The messages between the page's bridge and its answer reader (a worker): the bridge asks for the
// answer held at `url`; the reader gives back its pieces as they come, then the last one, or the
// whole text when it is not one array, or why it could not be read. A piece is the text of an array
// of whole elements of the answer's array, ready to parse. The members named in `leftOut` are taken
// out of each element of the pieces (left_out.ts); a whole text is handed over as it is.
export interface ReadRequest {
  id: number;
  url: string;
  pieceLength: number;
  leftOut: string[];
}

export type ReadMessage =
  | { id: number; piece: string; last?: true }
  | { id: number; whole: string }
  | { id: number; error: string };
