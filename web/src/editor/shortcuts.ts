// The editor's keys, as the page's shortcut sheet lists them.
import type { Shortcut } from "../state/panes";

export const editorShortcuts: readonly Shortcut[] = [
  { keys: "Ctrl+B  Ctrl+I  Ctrl+E", what: "Bold, italic, code (in text)" },
  { keys: "Ctrl+Shift+X", what: "Strike through (in text)" },
  { keys: "/", what: "Choose a kind of block (in text)" },
  { keys: "@  [[  +", what: "Mention a person, a wiki page, or another record (in text)" },
  { keys: "#  -  1.  [ ]  >  ```", what: "Heading, list, numbered list, checklist, quote, code (at a line's start)" },
  { keys: "Ctrl+Shift+Z", what: "Redo what Ctrl+Z undid (in text)" },
];
