// The window's own background colours, set through the shell's built-in operations whenever the
// theme changes, so that the window behind the page matches it. The shell answers both operations;
// a rejection means the colour or the window is amiss, so it is logged and the page goes on. And
// the window's closing, asked for by the page.
import { call } from "./invoke";

export async function setWindowBackground(color: string): Promise<void> {
  const settle = (operation: string) =>
    call(`shell|${operation}`, { color }).catch((error: unknown) => {
      console.warn(`shell|${operation} failed`, error);
    });
  await Promise.all([settle("set_window_background_color"), settle("set_webview_background_color")]);
}

// Asks the window to close, as its close button does: the shell asks the page first. False when the
// shell refused.
export async function closeWindow(): Promise<boolean> {
  try {
    await call("shell|close_window", {});
    return true;
  } catch (error) {
    console.warn("shell|close_window failed", error);
    return false;
  }
}
