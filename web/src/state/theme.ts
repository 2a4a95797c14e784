// The three themes. The page paints nothing opaque until the theme is known, so the window's own
// colour shows meanwhile; a change is applied at once and the window's colours follow it.
import { signal } from "@preact/signals";
import { getTheme, setTheme } from "../backend/commands";
import { setWindowBackground } from "../backend/shell";
import { offerUndo } from "./undo";
import { write } from "./writes";
import { writeKey } from "./write_keys";

export const themes = [
  { name: "default", label: "Default", background: "#131315" },
  { name: "neon", label: "Neon", background: "#0B0820" },
  { name: "paper", label: "Paper", background: "#F7F6F3" },
] as const;
export type ThemeName = (typeof themes)[number]["name"];

export function themeNamed(name: string): ThemeName {
  return themes.some((theme) => theme.name === name) ? (name as ThemeName) : "default";
}

export const theme = signal<ThemeName | null>(null);

function paint(name: ThemeName): void {
  theme.value = name;
  document.documentElement.dataset["theme"] = name;
}

// Reads the theme once at start; the default look when it cannot be read.
export async function loadTheme(): Promise<void> {
  try {
    paint(themeNamed(await getTheme()));
  } catch {
    paint("default");
  }
}

// Applies `name` at once and saves it; a refused save puts the previous theme back.
export async function chooseTheme(name: ThemeName, undoable = true): Promise<boolean> {
  const previous = theme.value ?? "default";
  if (previous === name) return true;
  paint(name);
  const outcome = await write(writeKey({ kind: "settings" }), "Couldn't change the theme", () => setTheme({ name }));
  if (!outcome.ok) {
    paint(previous);
    return false;
  }
  const colour = themes.find((entry) => entry.name === name)?.background ?? "#131315";
  void setWindowBackground(colour);
  if (undoable) {
    const label = themes.find((entry) => entry.name === name)?.label ?? name;
    offerUndo(`Theme changed to ${label}`, () => chooseTheme(previous, false));
  }
  return true;
}
