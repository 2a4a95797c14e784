// Where the data lives: the folder in use, another folder for the next start, and the settings
// file.
import { useSignal } from "@preact/signals";
import { confirm } from "../../state/notices";
import { chooseFolder, loadSettings, saveDataFolder, settingsInfo, showFolder } from "../../state/settings";

function PathRow(props: { label: string; path: string; onShow?: () => void }) {
  return (
    <div class="path-row">
      <span class="field-label">{props.label}</span>
      <code class="path-text">{props.path}</code>
      {props.onShow && (
        <button type="button" class="button-quiet" onClick={props.onShow}>
          Show in file manager
        </button>
      )}
    </div>
  );
}

function parentOf(path: string): string {
  const cut = path.lastIndexOf("/");
  return cut > 0 ? path.slice(0, cut) : "/";
}

export function DataSettings() {
  const info = settingsInfo.value;
  const picking = useSignal(false);
  if (!info) return <p class="empty-note">Loading…</p>;
  const reveal = (path: string) => void showFolder(path);
  const nextFolder = info.config.jsonDataDir;
  const choose = async () => {
    picking.value = true;
    const chosen = await chooseFolder();
    picking.value = false;
    if (!chosen) return;
    if (await saveDataFolder(chosen)) {
      await loadSettings();
      confirm("Tessel will use the new data folder from its next start");
    }
  };
  const useDefault = async () => {
    if (await saveDataFolder("")) {
      await loadSettings();
      confirm("Tessel will use the default data folder from its next start");
    }
  };
  return (
    <>
      <section class="panel" aria-labelledby="folder-heading">
        <h2 id="folder-heading" class="panel-title">
          Data folder
        </h2>
        <PathRow label="In use now" path={info.currentDataDir} onShow={() => reveal(info.currentDataDir)} />
        {nextFolder !== info.currentDataDir && <PathRow label="From the next start" path={nextFolder} />}
        <div class="button-row">
          <button type="button" class="button" disabled={picking.value} onClick={choose}>
            Choose another folder…
          </button>
          {nextFolder !== info.defaultJsonDir && (
            <button type="button" class="button-quiet" onClick={useDefault}>
              Use the default folder
            </button>
          )}
        </div>
        <p class="panel-note">A new data folder is used from the next start of Tessel.</p>
      </section>
      <section class="panel" aria-labelledby="settings-file-heading">
        <h2 id="settings-file-heading" class="panel-title">
          Settings file
        </h2>
        <PathRow label="Settings" path={info.configPath} onShow={() => reveal(parentOf(info.configPath))} />
      </section>
    </>
  );
}
