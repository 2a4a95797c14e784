// The editor's keys, added to the page's shortcut sheet.
import { shortcuts } from "../ui/ShortcutSheet";

shortcuts.push(
  { keys: "Ctrl+B  Ctrl+I  Ctrl+E", what: "Bold, italic, code (in text)" },
  { keys: "Ctrl+Shift+X", what: "Strike through (in text)" },
  { keys: "Ctrl+K", what: "Link the selected text" },
  { keys: "/", what: "Choose a kind of block (in text)" },
  { keys: "@  [[  +", what: "Mention a person, a wiki page, or another record (in text)" },
  { keys: "#  -  1.  [ ]  >  ```", what: "Heading, list, numbered list, checklist, quote, code (at a line's start)" },
  { keys: "Ctrl+Z  Ctrl+Shift+Z", what: "Undo and redo (in text)" },
);
