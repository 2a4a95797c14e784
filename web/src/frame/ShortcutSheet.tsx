// The keyboard shortcuts, on "?", and the keys that work everywhere.
import { navigate, routeHash } from "../state/router";
import { shortcutSheetOpen, sidePane, type Shortcut } from "../state/panes";
import { Dialog } from "../ui/Dialog";
import { viewShortcuts } from "../view_table";
import { firstControl, focusWhenShown, typingIn } from "../ui/focus";
import { installUndoKey } from "./undo_key";

const pageShortcuts: readonly Shortcut[] = [
  { keys: "?", what: "Show this list" },
  { keys: "Ctrl+Z", what: "Undo the last change (in a text field: the last edit there)" },
  { keys: "Ctrl+,", what: "Open the settings" },
  { keys: "Ctrl+Shift+P", what: "Go to all projects" },
  { keys: "Alt+←  Alt+→", what: "Go back and forward" },
  { keys: "Escape", what: "Close a dialog or the side pane" },
  { keys: "Tab  Shift+Tab", what: "Move between controls; the first Tab offers a skip to the content" },
];

// The sheet's groups: a key is listed once in each, under where it works.
const groups: readonly { title: string; shortcuts: readonly Shortcut[] }[] = [
  { title: "Everywhere", shortcuts: [...pageShortcuts, ...viewShortcuts.everywhere] },
  { title: "In text", shortcuts: viewShortcuts.text },
  { title: "On the board", shortcuts: viewShortcuts.board },
];

// Opens the settings with the keyboard's focus on the first control of their first page, so the
// keys carry on there rather than from the page's body.
function openSettingsFromKey(): void {
  const route = { name: "settings", tab: "appearance" } as const;
  navigate(route);
  focusWhenShown(
    () => {
      const current = document.querySelector('.settings-nav [aria-current="page"]');
      return current?.getAttribute("href") === routeHash(route)
        ? firstControl(document.querySelector(".settings-body"))
        : null;
    },
    4,
    true,
  );
}

// Handles the keys that work everywhere; installed once.
export function installShortcuts(): void {
  installUndoKey();
  window.addEventListener("keydown", (event) => {
    if (event.defaultPrevented) return;
    if (event.key === "?" && !typingIn(event.target) && !event.ctrlKey && !event.altKey) {
      event.preventDefault();
      shortcutSheetOpen.value = true;
    } else if (event.key === "," && event.ctrlKey) {
      event.preventDefault();
      openSettingsFromKey();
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
      wide
      onClose={close}
      actions={
        <button type="button" class="button-primary" onClick={close}>
          Close
        </button>
      }
    >
      {/* The list scrolls inside the dialog and takes the focus first, so the sheet opens at its
          top with its title and Close in view, and the arrow keys scroll it. */}
      {/* biome-ignore lint/a11y/noNoninteractiveTabindex: a scrolling region takes the focus so the keys scroll it */}
      <div class="shortcut-groups" tabIndex={0} role="group" aria-label="Shortcuts by where they work">
        {groups.map((group, index) => (
          <section class="shortcut-group" key={group.title} aria-labelledby={`shortcut-group-${index}`}>
            <h3 class="shortcut-group-title" id={`shortcut-group-${index}`}>
              {group.title}
            </h3>
            <dl class="shortcut-list">
              {group.shortcuts.map((shortcut) => (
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
          </section>
        ))}
      </div>
    </Dialog>
  );
}
