// Start-up: the theme first (nothing opaque is painted before it is known), then the gate, then the
// workspace. Opening the page reads only: it changes no data and runs no upgrade unasked.
import { render } from "preact";
import { App } from "./App";
import { answerCloseRequests } from "./state/leaving";
import { startRouting } from "./state/router";
import { loadTheme } from "./state/theme";
import { checkGate } from "./state/upgrade";
import { installShortcuts } from "./frame/ShortcutSheet";
import "./style/app.css";

async function start(): Promise<void> {
  answerCloseRequests();
  startRouting();
  installShortcuts();
  const root = document.getElementById("root");
  if (root) render(<App />, root);
  await loadTheme();
  await checkGate();
}

void start();
