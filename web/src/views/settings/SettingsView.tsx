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

// `writesRecords`: the page changes records, which stays closed while the data waits for its upgrade.
const tabs: { tab: SettingsTab; label: string; view: () => ComponentChildren; writesRecords?: true }[] = [
  { tab: "appearance", label: "Appearance", view: () => <Appearance /> },
  { tab: "data", label: "Data", view: () => <DataSettings /> },
  { tab: "integrations", label: "Integrations", view: () => <Integrations /> },
  { tab: "backups", label: "Backups", view: () => <Backups /> },
  { tab: "demo", label: "Demonstration data", view: () => <DemoData />, writesRecords: true },
  { tab: "erase", label: "Erase all data", view: () => <EraseData />, writesRecords: true },
];

// The settings; `gated` while the data folder waits for its upgrade, when the pages that write
// records are left out.
export function SettingsView({ tab, gated = false }: { tab: SettingsTab; gated?: boolean }) {
  useEffect(() => {
    void loadSettings();
  }, [tab]);
  const shown = gated ? tabs.filter((entry) => !entry.writesRecords) : tabs;
  const current = shown.find((entry) => entry.tab === tab) ?? shown[0]!;
  return (
    <div class="settings">
      <nav class="settings-nav" aria-label="Settings">
        <ul>
          {shown.map((entry) => (
            <li key={entry.tab}>
              <a
                class="nav-link"
                href={routeHash({ name: "settings", tab: entry.tab })}
                aria-current={entry.tab === current.tab ? "page" : undefined}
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
