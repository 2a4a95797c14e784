// Settings, one page per area, reachable from everywhere, the upgrade screen included.
import type { ComponentChildren } from "preact";
import { useEffect } from "preact/hooks";
import { loadSettings } from "../../state/settings";
import { routeHash, type SettingsTab } from "../../state/router";
import { Appearance } from "./Appearance";
import { Backups } from "./Backups";
import { DataSettings } from "./DataSettings";
import { DemoData } from "./DemoData";
import { EraseData } from "./EraseData";
import { Integrations } from "./Integrations";

const tabs: { tab: SettingsTab; label: string; view: () => ComponentChildren }[] = [
  { tab: "appearance", label: "Appearance", view: () => <Appearance /> },
  { tab: "data", label: "Data", view: () => <DataSettings /> },
  { tab: "integrations", label: "Integrations", view: () => <Integrations /> },
  { tab: "backups", label: "Backups", view: () => <Backups /> },
  { tab: "demo", label: "Demonstration data", view: () => <DemoData /> },
  { tab: "erase", label: "Erase all data", view: () => <EraseData /> },
];

export function SettingsView({ tab }: { tab: SettingsTab }) {
  useEffect(() => {
    void loadSettings();
  }, [tab]);
  const current = tabs.find((entry) => entry.tab === tab) ?? tabs[0]!;
  return (
    <div class="settings">
      <nav class="settings-nav" aria-label="Settings">
        <ul>
          {tabs.map((entry) => (
            <li key={entry.tab}>
              <a
                class="nav-link"
                href={routeHash({ name: "settings", tab: entry.tab })}
                aria-current={entry.tab === tab ? "page" : undefined}
              >
                {entry.label}
              </a>
            </li>
          ))}
        </ul>
      </nav>
      <div class="settings-body">{current.view()}</div>
    </div>
  );
}

export function settingsTitle(tab: SettingsTab): string {
  return tabs.find((entry) => entry.tab === tab)?.label ?? "Settings";
}
