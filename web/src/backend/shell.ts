// The window's own background colours, set through the shell's built-in operations whenever the
// theme changes, so that the window behind the page matches it. Until the shell offers these
// operations they reject; that rejection is expected and only logged here.
import { call } from "./invoke";

export async function setWindowBackground(color: string): Promise<void> {
  const settle = (operation: string) =>
    call(`shell|${operation}`, { color }).catch((error: unknown) => {
      console.debug(`shell|${operation} is not available`, error);
    });
  await Promise.all([
    settle("set_window_background_color"),
    settle("set_webview_background_color"),
  ]);
}
