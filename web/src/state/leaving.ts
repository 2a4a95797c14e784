// Closing the window. Before the window closes (its close button, or Quit) the shell asks the page
// whether it may go: the page sends at once whatever it holds unsaved and waits until every write
// under way is answered. When everything is stored the window closes; when a save fails it stays
// open and the page says so, and asking again with nothing stored since leaves without it.
import { flushDocumentSaves, unstoredDocuments } from "./content_saves";
import { reportError } from "./notices";
import { writeTally, writesSettled } from "./writes";

declare global {
  interface Window {
    __tesselBeforeClose?: () => Promise<boolean>;
  }
}

// A stored save can lead to another (a record's content is made first, its text saved after), so
// sending is repeated until nothing waits, a few rounds at most.
const sendingRounds = 8;

// The count of stored writes when the window last stayed open, or null.
let keptOpenAt: number | null = null;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// Sends what is unsaved and waits for every write; true when the window may close.
export async function readyToClose(): Promise<boolean> {
  const failedBefore = writeTally().failed;
  for (let round = 0; round < sendingRounds; round++) {
    await flushDocumentSaves();
    await writesSettled();
    // What a settled write starts in its callers (the save that follows it) is scheduled by now.
    await nextTask();
    if (!unstoredDocuments().waiting) break;
  }
  const tally = writeTally();
  if (tally.failed === failedBefore && !unstoredDocuments().failed) {
    keptOpenAt = null;
    return true;
  }
  if (keptOpenAt === tally.stored) return true;
  keptOpenAt = tally.stored;
  reportError("Tessel stayed open", "a change could not be saved. Close the window again to leave without it.");
  return false;
}

// Lets the shell ask the page before the window closes.
export function answerCloseRequests(): void {
  if (typeof window === "undefined" || window.__tesselBeforeClose) return;
  Object.defineProperty(window, "__tesselBeforeClose", { value: readyToClose });
}
