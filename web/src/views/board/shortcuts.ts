// The board's keys, as the shortcut sheet lists them.
import type { Shortcut } from "../../state/panes";

export const boardShortcuts: readonly Shortcut[] = [
  { keys: "↑  ↓  ←  →", what: "Board: move between cards" },
  { keys: "Enter", what: "Board: open the card's details" },
  { keys: "N", what: "Board: add a task at the top of the card's column" },
  { keys: "Alt+←  Alt+→", what: "Board: move the card to the column beside" },
  { keys: "Alt+↑  Alt+↓", what: "Board: move the card up or down" },
  { keys: "Delete", what: "Board: delete the card (asks first)" },
  { keys: "Ctrl+Z", what: "Board: undo the last change (outside a text field)" },
];
