// Whether the frame shows its sidebar. A person hides it to give a narrow window's width to the
// view; the choice is kept in the page's storage, so it holds across reloads and, where the
// storage lasts, the next start.
import { effect, signal } from "@preact/signals";

const key = "tessel.sidebar";

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function kept(): boolean {
  try {
    return storage()?.getItem(key) !== "hidden";
  } catch {
    return true;
  }
}

export const sidebarShown = signal(kept());

effect(() => {
  const shown = sidebarShown.value;
  try {
    storage()?.setItem(key, shown ? "shown" : "hidden");
  } catch {
    // A page that cannot keep it shows the sidebar next time.
  }
});

export function toggleSidebar(): void {
  sidebarShown.value = !sidebarShown.value;
}
