// The settings as get_info gives them, read when a settings view opens and after each change; the
// folders and the Atlassian account the settings hold, chosen, saved and shown from here.
import { signal } from "@preact/signals";
import {
  fetchLinkPreview,
  getInfo,
  openUrl,
  pickBackupsFolder,
  pickFolder,
  revealFolder,
  saveAtlassianConfig,
  saveBackupsDir,
  saveConfig,
  type LinkPreviewDto,
  type SettingsInfoDto,
} from "../backend/commands";
import { rejectionText } from "../backend/invoke";
import { registerCache } from "./caches";
import { attempt } from "./notices";
import { write } from "./writes";
import { writeKey } from "./write_keys";

export const settingsInfo = signal<SettingsInfoDto | null>(null);

registerCache(() => {
  settingsInfo.value = null;
});

export async function loadSettings(): Promise<SettingsInfoDto | undefined> {
  const info = await attempt("Couldn't read the settings", () => getInfo());
  if (info) settingsInfo.value = info;
  return info;
}

// Shows a folder in the desktop's file manager.
export async function showFolder(path: string): Promise<void> {
  await attempt("Couldn't show the folder", () => revealFolder({ path }));
}

// Asks the person for a folder; undefined when they chose none or the dialog failed (told).
export function chooseFolder(): Promise<string | undefined> {
  return attempt("Couldn't choose a folder", () => pickFolder());
}

export function chooseBackupsFolder(): Promise<string | undefined> {
  return attempt("Couldn't choose a folder", () => pickBackupsFolder());
}

// The data folder used from the next start ("" for the default); gives whether it was saved.
export async function saveDataFolder(path: string): Promise<boolean> {
  const outcome = await write(writeKey({ kind: "settings" }), "Couldn't save the data folder", () =>
    saveConfig({ jsonDataDir: path }),
  );
  return outcome.ok;
}

export async function saveBackupsFolder(path: string): Promise<boolean> {
  const outcome = await write(writeKey({ kind: "settings" }), "Couldn't save the backups folder", () =>
    saveBackupsDir({ path }),
  );
  return outcome.ok;
}

export async function saveAtlassian(config: Parameters<typeof saveAtlassianConfig>[0]): Promise<boolean> {
  const outcome = await write(writeKey({ kind: "settings" }), "Couldn't save the Atlassian settings", () =>
    saveAtlassianConfig(config),
  );
  return outcome.ok;
}

// Tries the saved account on a link: its preview, or the backend's text for the refusal.
export async function tryLink(url: string): Promise<{ preview: LinkPreviewDto } | { error: string }> {
  try {
    return { preview: await fetchLinkPreview({ url }) };
  } catch (error) {
    return { error: rejectionText(error) };
  }
}

// Opens a page of the app's own choosing in the person's browser.
export async function openInBrowser(url: string): Promise<void> {
  await attempt("Couldn't open the link", () => openUrl({ url }));
}
