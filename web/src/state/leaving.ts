// Closing the window. Before the window closes (its close button, or Quit) the shell asks the page
// whether it may go: the page sends at once whatever it holds unsaved and waits until every write
// under way is answered. When everything is stored the window closes. When text a person wrote
// still cannot be saved, the window stays open and the page asks whether to close without it,
// naming each record and the text it would lose; only that answer lets the window close. When
// another change failed, the window stays open and the page says so, and asking again with
// nothing stored since leaves without it.
import { signal } from "@preact/signals";
import { closeWindow } from "../backend/shell";
import { taskTitle } from "./held_tasks";
import { failedDocuments, flushDocumentSaves, placeOfKey, unstoredDocuments } from "./content_saves";
import { reportError } from "./notices";
import { projectNamed } from "./projects";
import { lookups } from "./record_lookups";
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

// What closing now would lose: one line per document whose save keeps failing, naming its record
// and the start of the text.
export interface LeaveQuestion {
  lost: string[];
}

export const leaveQuestion = signal<LeaveQuestion | null>(null);
// Whether the person chose to close without what could not be saved.
let leaveAgreed = false;

const excerptLength = 80;

// The words a stored document holds, in order: its rich text's text, or a form block's strings.
function wordsOf(value: unknown): string {
  const texts: string[] = [];
  const strings: string[] = [];
  const walk = (item: unknown, key: string) => {
    if (typeof item === "string") {
      if (key === "text") texts.push(item);
      else if (key !== "type" && key !== "id" && key !== "href" && key !== "src") strings.push(item);
    } else if (Array.isArray(item)) {
      for (const child of item) walk(child, key);
    } else if (item && typeof item === "object") {
      for (const [name, child] of Object.entries(item)) {
        if (name !== "attrs") walk(child, name);
      }
    }
  };
  walk(value, "");
  const words = (texts.length > 0 ? texts.join("") : strings.join(" ")).replace(/\s+/g, " ").trim();
  return words.length > excerptLength ? `${words.slice(0, excerptLength - 1)}…` : words;
}

async function nameOf(contextType: string, contextId: string): Promise<string> {
  const named = (noun: string, name: string | undefined) => (name ? `the ${noun} “${name}”` : `a ${noun}`);
  try {
    switch (contextType) {
      case "wiki":
        return named("wiki page", (await lookups.wikiPage(contextId))?.title);
      case "meeting":
        return named("meeting note", (await lookups.meeting(contextId))?.title);
      case "topic":
        return named("topic", (await lookups.topic(contextId))?.name);
      case "project":
        return named("project", projectNamed(contextId)?.name);
      case "task":
        return named("task", await taskTitle(contextId));
      default:
        return "a standup";
    }
  } catch {
    return `a ${contextType}`;
  }
}

async function describeFailed(): Promise<string[]> {
  return Promise.all(
    failedDocuments().map(async ({ key, value }) => {
      const place = placeOfKey(key);
      const record = !place
        ? "a document"
        : "topicDescription" in place
          ? `the description of ${await nameOf("topic", place.topicDescription)}`
          : await nameOf(place.contextType, place.contextId);
      const words = wordsOf(value);
      return words ? `${record}: “${words}”` : record;
    }),
  );
}

// The person's answer to the question: close without what could not be saved, or stay.
export function answerLeaveQuestion(leave: boolean): void {
  leaveQuestion.value = null;
  if (!leave) return;
  leaveAgreed = true;
  void closeWindow().then((asked) => {
    if (!asked) leaveAgreed = false;
  });
}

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
  if (unstoredDocuments().failed) {
    if (leaveAgreed) return true;
    leaveQuestion.value = { lost: await describeFailed() };
    return false;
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
