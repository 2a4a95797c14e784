// The keyboard shortcuts, on "?", and the keys that work everywhere.
import { navigate } from "../state/router";
import { shortcutSheetOpen, sidePane, type Shortcut } from "../state/panes";
import { Dialog } from "../ui/Dialog";
import { viewShortcuts } from "../view_table";

const pageShortcuts: readonly Shortcut[] = [
  { keys: "?", what: "Show this list" },
  { keys: "Ctrl+,", what: "Open the settings" },
  { keys: "Ctrl+Shift+P", what: "Go to all projects" },
  { keys: "Alt+←  Alt+→", what: "Go back and forward" },
  { keys: "Escape", what: "Close a dialog or the side pane" },
  { keys: "Tab  Shift+Tab", what: "Move between controls" },
];

const shortcuts: readonly Shortcut[] = [...pageShortcuts, ...viewShortcuts];

function typingIn(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLElement &&
    (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName))
  );
}

// Handles the keys that work everywhere; installed once.
export function installShortcuts(): void {
  window.addEventListener("keydown", (event) => {
    if (event.defaultPrevented) return;
    if (event.key === "?" && !typingIn(event.target) && !event.ctrlKey && !event.altKey) {
      event.preventDefault();
      shortcutSheetOpen.value = true;
    } else if (event.key === "," && event.ctrlKey) {
      event.preventDefault();
      navigate({ name: "settings", tab: "appearance" });
    } else if (event.key.toLowerCase() === "p" && event.ctrlKey && event.shiftKey) {
      event.preventDefault();
      navigate({ name: "projects" });
    } else if (event.altKey && event.key === "ArrowLeft" && !typingIn(event.target)) {
      event.preventDefault();
      history.back();
    } else if (event.altKey && event.key === "ArrowRight" && !typingIn(event.target)) {
      event.preventDefault();
      history.forward();
    } else if (event.key === "Escape" && sidePane.value && !document.querySelector("dialog[open]")) {
      sidePane.value = null;
    }
  });
}

export function ShortcutSheet() {
  if (!shortcutSheetOpen.value) return null;
  const close = () => (shortcutSheetOpen.value = false);
  return (
    <Dialog
      title="Keyboard shortcuts"
      onClose={close}
      actions={
        <button type="button" class="button-primary" onClick={close}>
          Close
        </button>
      }
    >
      <dl class="shortcut-list">
        {shortcuts.map((shortcut) => (
          <div class="shortcut" key={shortcut.keys}>
            <dt>
              {shortcut.keys.split("  ").map((keys) => (
                <kbd key={keys}>{keys}</kbd>
              ))}
            </dt>
            <dd>{shortcut.what}</dd>
          </div>
        ))}
      </dl>
    </Dialog>
  );
}
