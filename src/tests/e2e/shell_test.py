"""End-to-end test of the shell's own operations and the application menu's Quit, in the real
window on a screen of its own: the page's listen/emit round trip, the refusal of every other
shell operation and of calls from another origin or frame, no command handler for the page's own
scripts to post to, the window's frame following the
page's theme, and Ctrl+Q ending the app with status 0 and no file changed.

    python3 shell_test.py PATH/TO/tessel
"""

import json
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import (Checks, Driver, Session, VirtualScreen, launcher_env,  # noqa: E402
                       snapshot, status_launcher, wait_for_status)

PAPER = (0xF7, 0xF6, 0xF3)
DEFAULT = (0x13, 0x13, 0x15)
GRANT_REFUSAL = "shell operations are allowed only to Tessel's own page in its main window"

ROUND_TRIP = """
const done = arguments[arguments.length - 1];
(async () => {
  const seen = [];
  const handler = window.tessel.channel((event) => seen.push(event));
  const id = await window.tessel.invoke("shell|listen", { event: "ping", handler });
  await window.tessel.invoke("shell|emit", { event: "ping", payload: { b: 1, a: [2, "é"] } });
  const atAnswer = seen.length;
  await window.tessel.invoke("shell|emit", { event: "other", payload: 1 });
  await window.tessel.invoke("shell|emit_to", { target: "main", event: "ping", payload: "to main" });
  await window.tessel.invoke("shell|emit_to", { target: "elsewhere", event: "ping", payload: 0 });
  await window.tessel.invoke("shell|unlisten", { event: "ping", id });
  await window.tessel.invoke("shell|emit", { event: "ping", payload: "after" });
  return { id, atAnswer, seen: JSON.stringify(seen) };
})().then(done, (error) => done({ failed: String(error) }));
"""

REFUSALS = """
const done = arguments[arguments.length - 1];
const outcome = (promise) => promise.then((value) => ({ value }), (error) => ({ error: error.message }));
// Announces a call on the document as a script of the page could, past window.tessel, and answers
// the text announced back for it.
const pastBridge = (text) => new Promise((resolve) => {
  const id = 1000000 + Math.floor(Math.random() * 1000000);
  const heard = (event) => {
    if (typeof event.detail !== "string" || !event.detail.startsWith(id + "\\n")) return;
    document.removeEventListener("tessel-command-answer", heard);
    resolve(event.detail.slice(String(id).length + 1));
  };
  document.addEventListener("tessel-command-answer", heard);
  document.dispatchEvent(new CustomEvent("tessel-command-call",
                                         { detail: JSON.stringify({ id }) + "\\n" + text }));
});
const postedStraight = (message) => {
  try {
    window.webkit.messageHandlers.tessel.postMessage(message);
    return "posted";
  } catch (error) {
    return error.constructor.name;
  }
};
(async () => ({
  unknown: await outcome(window.tessel.invoke("shell|close", {})),
  badColour: await outcome(window.tessel.invoke("shell|set_window_background_color",
                                                { color: "paper" })),
  handlerSeen: typeof window.webkit?.messageHandlers?.tessel,
  straight: postedStraight({ cmd: "upload_attachment", bytes: new Uint8Array(64 * 1024) }),
  straightText: postedStraight("list_projects\\n{}"),
  forgedArray: document.dispatchEvent(new CustomEvent("tessel-command-call", {
    detail: { cmd: "upload_attachment", bytes: new Uint8Array(1 << 20) } })),
  direct: await pastBridge('shell|emit\\n{"event":"ping"}'),
  nameWithLineBreak: await outcome(window.tessel.invoke("list_projects\\n", {})),
  textWithoutArguments: await pastBridge("list_projects"),
  shellHandlerSeen: typeof window.webkit?.messageHandlers?.tesselShell,
  command: await outcome(window.tessel.invoke("list_projects", {})),
  overLong: await outcome(window.tessel.invoke("create_project",
                                               { name: "n".repeat(MOST_CALL_BYTES) })),
  announcedOverLong: await pastBridge('create_project\\n{"name":"' + "n".repeat(MOST_CALL_BYTES) + '"}'),
  projects: (await window.tessel.invoke("list_projects", {})).length,
}))().then(done, (error) => done({ failed: String(error) }));
""".replace("MOST_CALL_BYTES", str(48 << 20))
CALL_TOO_LONG = "invalid command arguments: a call's JSON text may hold at most 50331648 bytes"

# Calls that are longer in UTF-8 than a call may be, though not in UTF-16 code units (17 Mi of "€",
# 51 MiB): refused by the page's bridge before anything is announced, and by the relays, when
# announced past the bridge, before anything is posted (their answer comes while the announcement
# is still being dispatched: a posted message is answered later). Then the listeners of one event
# are bounded, and one emit reaches each of several listeners.
BOUNDS_IN_BYTES = """
const done = arguments[arguments.length - 1];
const outcome = (promise) => promise.then((value) => ({ value }), (error) => ({ error: error.message }));
const euros = "€".repeat(17 * 1024 * 1024);
const announced = { "tessel-command-call": 0, "tessel-shell-call": 0 };
for (const name of Object.keys(announced)) document.addEventListener(name, () => announced[name]++);
// Announces `text` past the bridge and answers what came back before dispatchEvent returned.
const answeredAtOnce = (call, answer, text) => {
  const id = 2000000 + Math.floor(Math.random() * 1000000);
  let heard = null;
  const listen = (event) => {
    if (String(event.detail).startsWith(id + "\\n") || String(event.detail).includes('"id":' + id + ",")) {
      heard = String(event.detail);
    }
  };
  document.addEventListener(answer, listen);
  document.dispatchEvent(new CustomEvent(call, { detail: JSON.stringify({ id, name: "shell|emit" }) + "\\n" + text }));
  document.removeEventListener(answer, listen);
  return heard === null ? null : heard.slice(0, 200);
};
(async () => {
  const result = {
    command: await outcome(window.tessel.invoke("create_project", { name: euros })),
    emit: await outcome(window.tessel.invoke("shell|emit", { event: "ping", payload: euros })),
    announcedBeforeRelay: { ...announced },
    commandPastBridge: answeredAtOnce("tessel-command-call", "tessel-command-answer",
                                      'create_project\\n{"name":"' + euros + '"}'),
    shellPastBridge: answeredAtOnce("tessel-shell-call", "tessel-shell-answer",
                                    '{"event":"ping"}\\n"' + euros + '"'),
  };
  const seen = [];
  const ids = [];
  for (let count = 0; count < 32; count++) {
    ids.push(await window.tessel.invoke("shell|listen",
                                        { event: "many", handler: window.tessel.channel((event) => seen.push(event)) }));
  }
  result.overBound = await outcome(window.tessel.invoke("shell|listen",
                                                        { event: "many", handler: window.tessel.channel(() => {}) }));
  await window.tessel.invoke("shell|emit", { event: "many", payload: { big: "x".repeat(1000) } });
  result.heard = seen.length;
  result.sameIds = JSON.stringify(seen.map((event) => event.id)) === JSON.stringify(ids);
  result.samePayload = seen.every((event) => event.payload === seen[0].payload && event.payload.big.length === 1000);
  for (const id of ids) await window.tessel.invoke("shell|unlisten", { event: "many", id });
  return result;
})().then(done, (error) => done({ failed: String(error) }));
"""
LISTENERS_REFUSAL = 'the event "many" has 32 listeners already'

# Run inside a sandboxed frame, whose origin is not the app's.
FROM_ANOTHER_ORIGIN = """
const done = arguments[arguments.length - 1];
const outcome = (promise) => promise.then((value) => ({ value }), (error) => ({ error: error.message }));
(async () => ({
  origin: window.origin,
  bridge: typeof window.tessel,
  shellHandlerSeen: typeof window.webkit?.messageHandlers?.tesselShell,
  handlerSeen: typeof window.webkit?.messageHandlers?.tessel,
}))().then(done, (error) => done({ failed: String(error) }));
"""

COLOUR = """
const [name, color, done] = arguments;
window.tessel.invoke(name, { color }).then((value) => done({ value }),
                                          (error) => done({ error: error.message }));
"""

INVOKE = """
const [name, args, done] = arguments;
window.tessel.invoke(name, args).then((value) => done({ value }),
                                      (error) => done({ error: error.message }));
"""

check = Checks()


def colour_at(screen, point, wanted, timeout=5):
    """The colour at `point` once it is `wanted`, or as it is when `timeout` seconds have passed:
    the screen is drawn a moment after the call that changes it."""
    deadline = time.monotonic() + timeout
    while screen.pixel(*point) != wanted and time.monotonic() < deadline:
        time.sleep(0.05)
    return screen.pixel(*point)


def main():
    tessel = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="tessel-shell-e2e-")
    home = os.path.join(work, "home")
    os.mkdir(home)
    launcher, status_file = status_launcher(work, tessel)

    screen = VirtualScreen(work)
    env = launcher_env(home)
    env["DISPLAY"] = screen.display
    env.pop("XAUTHORITY", None)
    driver = Driver(env, os.path.join(work, "webdriver.log"))
    try:
        session = Session(driver, launcher, ["--automation"])
        session.wait_for_load("return document.readyState === 'complete' && !!window.tessel")

        # The page listens and emits: its own listener hears the event, with the payload as the
        # page wrote it, before the emitting call settles; a listener stopped hears no more.
        trip = session.execute_async(ROUND_TRIP)
        listener = trip.get("id")
        check(isinstance(listener, int) and listener >= 1, f"listen answers a listener id ({trip})")
        check(trip.get("atAnswer") == 1, "the event reaches the listener before emit settles")
        expected = [{"event": "ping", "id": listener, "payload": {"b": 1, "a": [2, "é"]}},
                    {"event": "ping", "id": listener, "payload": "to main"}]
        check(trip.get("seen") == json.dumps(expected, separators=(",", ":"), ensure_ascii=False),
              f"emit and emit_to main reach the listener, in order, keys in order ({trip})")

        refused = session.execute_async(REFUSALS)
        check(refused.get("unknown") == {
            "error": "the page may not use the shell operation `shell|close`"},
            f"any other shell operation is refused ({refused})")
        check(refused.get("badColour", {}).get("error", "").startswith(
            "invalid args `color` for command `shell|set_window_background_color`"),
            "a colour that is not #RRGGBB is refused")
        # The command handler lives in the channel's own script world: a script of the page finds
        # none to post to, so a typed array it makes never reaches the web view's messaging (where
        # it would become an object of a member per byte, costing minutes), and refusing it costs
        # nothing. Calls announced past window.tessel are posted only as the texts they name.
        check(refused.get("handlerSeen") == "undefined"
              and refused.get("straight") == "TypeError"
              and refused.get("straightText") == "TypeError",
              f"the page's own world has no command handler to post to ({refused})")
        check(refused.get("forgedArray") is True,
              "a call announced with a typed array in place of its text is passed over")
        check(refused.get("direct") == "E" + GRANT_REFUSAL,
              f"a shell operation sent past the bridge is refused ({refused.get('direct')})")
        check(refused.get("nameWithLineBreak") == {"error": "Command list_projects\n not found"}
              and refused.get("textWithoutArguments") == "Ethe message names no command",
              f"a call's name is everything before its arguments' line ({refused})")
        check(refused.get("shellHandlerSeen") == "undefined",
              "the page's own world cannot see the shell's handler")
        check(isinstance(refused.get("command", {}).get("value"), list),
              "the application's own commands are answered as before")
        check(refused.get("overLong") == {"error": CALL_TOO_LONG}
              and refused.get("projects") == len(refused.get("command", {}).get("value", [])),
              "a call longer than the channel reads is refused by the bridge before it is posted, "
              f"and nothing is made ({refused.get('overLong')})")
        check(refused.get("announcedOverLong") == "E" + CALL_TOO_LONG,
              "so is one announced past the bridge, by the channel's own script "
              f"({str(refused.get('announcedOverLong'))[:120]})")

        bounds = session.execute_async(BOUNDS_IN_BYTES)
        check(bounds.get("command") == {"error": CALL_TOO_LONG}
              and bounds.get("emit") == {"error": CALL_TOO_LONG}
              and bounds.get("announcedBeforeRelay") == {"tessel-command-call": 0, "tessel-shell-call": 0},
              "a call longer in UTF-8 than the bound, though not in code units, is refused by the "
              f"bridge before it is announced ({bounds.get('command')}, {bounds.get('emit')}, "
              f"{bounds.get('announcedBeforeRelay')})")
        check(bounds.get("commandPastBridge") is not None
              and bounds.get("commandPastBridge").endswith("\nE" + CALL_TOO_LONG),
              "announced past the bridge, the command's relay refuses it before posting it "
              f"({bounds.get('commandPastBridge')})")
        check(bounds.get("shellPastBridge") is not None
              and json.loads(bounds.get("shellPastBridge")).get("error") == CALL_TOO_LONG,
              "and so does the shell's relay for a shell call "
              f"({bounds.get('shellPastBridge')})")
        check(bounds.get("overBound") == {"error": LISTENERS_REFUSAL},
              f"an event has at most 32 listeners ({bounds.get('overBound')})")
        check(bounds.get("heard") == 32 and bounds.get("sameIds") and bounds.get("samePayload"),
              f"one emit reaches every listener, in order, with the one payload ({bounds})")

        # A page of another origin (a sandboxed frame) cannot reach the shell's operations.
        session.execute("const frame = document.createElement('iframe');"
                        "frame.id = 'foreign'; frame.setAttribute('sandbox', 'allow-scripts');"
                        "frame.src = 'tessel://localhost/foreign.html';"
                        "document.body.appendChild(frame);")
        session.wait_for("const f = document.getElementById('foreign');"
                         "return f.contentDocument === null && !!f.contentWindow;")
        time.sleep(0.5)
        session.switch_to_frame(session.find("#foreign"))
        foreign = session.execute_async(FROM_ANOTHER_ORIGIN)
        session.switch_to_frame(None)
        check(foreign.get("origin") == "null" and foreign.get("bridge") == "undefined",
              f"the sandboxed frame has an origin of its own and no bridge ({foreign})")
        check(foreign.get("shellHandlerSeen") == "undefined"
              and foreign.get("handlerSeen") == "undefined",
              f"a frame of another origin has no handler to call ({foreign})")

        # The window's frame follows the page's theme at once: the title bar (outside the web
        # view) and the web view's own background take the colour the page asks for.
        title_bar = (20, 12)
        shown = colour_at(screen, title_bar, DEFAULT)
        check(shown == DEFAULT, f"the title bar starts in the theme's colour (got {shown})")
        check(session.execute_async(INVOKE, "set_theme", {"name": "paper"}) == {"value": None},
              "set_theme saves the theme")
        for name in ("shell|set_window_background_color", "shell|set_webview_background_color"):
            answer = session.execute_async(COLOUR, name, "#F7F6F3")
            check(answer == {"value": None}, f"{name} answers null ({answer})")
        session.execute("const style = document.createElement('style');"
                        "style.textContent = '*, html, body { background: transparent !important; }';"
                        "document.head.appendChild(style);")
        shown = colour_at(screen, title_bar, PAPER)
        check(shown == PAPER, f"the title bar follows the theme (got {shown})")
        inside = (400, 500)
        shown = colour_at(screen, inside, PAPER)
        check(shown == PAPER, f"the web view's background follows the theme (got {shown})")

        # Ctrl+Q quits: the event loop ends as when the window closes, and nothing is written.
        before = snapshot(home)
        screen.press("ctrl+q")
        status = wait_for_status(status_file, 20)
        check(status == 0, f"Ctrl+Q ends the app with status 0 (got {status})")
        check(snapshot(home) == before, "quitting changes no file")
    finally:
        driver.stop()
        screen.stop()
        if check.failures:
            print(f"e2e work folder kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
