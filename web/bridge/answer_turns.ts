// How the answer reader's messages are taken on the main thread: several in one task while they
// take little time, so that a long list's pieces do not each wait for a turn of the event loop of
// their own, and never past `turnBudget` ms, so that a frame or a key waits at most about that
// long for a task of parsing to end.
export const turnBudget = 8;

// Takes messages from the front of `waiting` with `take` until none is left, `take` answers false
// (it could not take that one: it is left in front), or `budget` ms have gone by on `clock` since
// the first. Always takes at least one. Gives whether messages are left to take in a later turn.
export function takeTurn<Message>(
  waiting: Message[],
  take: (message: Message) => boolean,
  clock: () => number,
  budget = turnBudget,
): boolean {
  const began = clock();
  while (waiting.length > 0) {
    if (!take(waiting[0]!)) return false;
    waiting.shift();
    if (clock() - began >= budget) break;
  }
  return waiting.length > 0;
}
