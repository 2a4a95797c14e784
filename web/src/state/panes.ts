// What the frame shows beside the view: the side pane that is open and the shortcut sheet. Views and
// the frame both open them, so they live below both.
import { signal } from "@preact/signals";

export type SidePane = "problems" | "reminders" | null;
export const sidePane = signal<SidePane>(null);
export const shortcutSheetOpen = signal(false);

// One line of the shortcut sheet: the keys ("  " between alternatives) and what they do.
export interface Shortcut {
  keys: string;
  what: string;
}
