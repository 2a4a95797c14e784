// The board's keys, as the shortcut sheet lists them.
import type { Shortcut } from "../../state/panes";

export const boardShortcuts: readonly Shortcut[] = [
  { keys: "C", what: "Go to the cards (outside a text field)" },
  { keys: "↑  ↓  ←  →", what: "Move between cards" },
  { keys: "Enter", what: "Open the card's details" },
  { keys: "N", what: "Add a task at the top of the card's column" },
  { keys: "Alt+←  Alt+→", what: "Move the card to the column beside" },
  { keys: "Alt+↑  Alt+↓", what: "Move the card up or down" },
  { keys: "Delete", what: "Delete the card (asks first)" },
];
