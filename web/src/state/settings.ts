// The settings as get_info gives them, read when a settings view opens and after each change.
import { signal } from "@preact/signals";
import { getInfo, type SettingsInfoDto } from "../backend/commands";
import { registerCache } from "./caches";
import { attempt } from "./notices";

export const settingsInfo = signal<SettingsInfoDto | null>(null);

registerCache(() => {
  settingsInfo.value = null;
});

export async function loadSettings(): Promise<SettingsInfoDto | undefined> {
  const info = await attempt("Couldn't read the settings", () => getInfo());
  if (info) settingsInfo.value = info;
  return info;
}
