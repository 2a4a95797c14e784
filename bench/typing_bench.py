"""Typing on a long page, as a keyboard reaches the window: keys pressed through the X server
(XTest, as src/tests/e2e/typed_keys_test.py presses them with xdotool) at a person's pace, into the
middle paragraph of a wiki page of 2,000 paragraphs, against the same keys typed into a wiki page of
one paragraph in the same run (not a timed test).

Per key, from its press (the wall clock when it was sent to the X server) until:
- the editor had it: its input event handled and the promise jobs after it run;
- the main thread was free: a task posted from that input event ran;
- the frame showing it was drawn: the first animation frame after the input, and the task after
  that frame's rendering.

Beside them, WebKit's own part without the page's script: a plain editable copy of the long page's
paragraphs, typed into through execCommand, all in one editing host (as the editor has them), each
paragraph an editing host of its own, and sections of 50 paragraphs each an editing host, against
one paragraph alone; and the one host again with what could spare WebKit work on a long host: each
paragraph contained (`contain: content`), the paragraphs out of view skipped (`content-visibility:
auto`), and spelling not checked.

Typed in bursts with a pause after each, long enough for the page's save to run, so that the saves
count as they do for a person. Prints each figure's p95 and median, as a ratio against the
one-paragraph page's, with the machine's load before and after.

    python3 on_screen.py python3 typing_bench.py PATH/TO/tessel [--runs N] [--paragraphs N]
        [--verbose]

--verbose adds each page's key split in phases: press to keydown (the key's way through the X
server, GTK and WebKit to the page, and the wait for the page's main thread), keydown to the
input event (WebKit's own editing), the input event to handled (the editor's update), handled to
the next frame's start, and that frame's rendering.
"""

import ctypes
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "tests",
                                "e2e"))
from page_bench import (INVOKE, OPEN_PAGE, SHOWN, XKeyboard, load_line, paragraphs,  # noqa: E402
                        say, slow_script, wiki_page)
from webdriver import Driver, Session, launcher_env  # noqa: E402

BURST = "the plan keeps its notes here as a long page would "
BURSTS = 3
PAUSE = 1.2  # seconds after a burst: the save's pause (400 ms) and the save itself
KEY_GAP = 150  # ms between keys: about 80 words a minute

# Puts the caret at the end of the paragraph `index` (in view) and watches the editor's input: per
# input event, the wall-clock times when it was handled, when a task posted from it ran, and when
# the frame after it was drawn.
ARM = """
const [index] = arguments;
const editor = document.querySelector(".wiki-page .rich-text");
const block = editor.children[Math.min(index, editor.children.length - 1)];
block.scrollIntoView({ block: "center" });
editor.focus();
const selection = getSelection();
selection.selectAllChildren(block);
selection.collapseToEnd();
window.benchKeys = [];
if (window.benchStop) window.benchStop();
let down = 0;
const onDown = () => { down = Date.now(); };
window.addEventListener("keydown", onDown, true);
const onInput = () => {
  const key = { handled: 0, free: 0, drawn: 0, down, input: Date.now(), frame: 0 };
  window.benchKeys.push(key);
  Promise.resolve().then(() => Promise.resolve()).then(() => { key.handled = Date.now(); });
  setTimeout(() => { key.free = Date.now(); }, 0);
  requestAnimationFrame(() => { key.frame = Date.now(); setTimeout(() => { key.drawn = Date.now(); }, 0); });
};
editor.addEventListener("input", onInput, true);
window.benchStop = () => {
  editor.removeEventListener("input", onInput, true);
  window.removeEventListener("keydown", onDown, true);
};
"""

DONE = """
const keys = window.benchKeys;
return keys.length >= arguments[0] && keys.every((key) => key.drawn > 0) && keys;
"""


# WebKit's own cost of a key, with no script of the page in it: a plain editable copy of the open
# page's paragraphs (no ProseMirror), a character inserted as typing does at the end of the middle
# paragraph, per key the time of the insertion itself and of the frame after it. Copies: every
# paragraph in one editing host (as the editor has them), each paragraph an editing host of its
# own (the same text laid out the same way), sections of 50 paragraphs each an editing host, one
# paragraph alone, and the one host with each paragraph contained, with the paragraphs out of view
# skipped, and without spell checking.
EDITING_HOSTS = """
const [keys, done] = arguments;
const editor = document.querySelector(".wiki-page .rich-text");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const sheet = document.createElement("style");
sheet.textContent = `
  .bench-contained > * { contain: content; }
  .bench-skipped > * { content-visibility: auto; contain-intrinsic-size: auto 3em; }
  .bench-sections > * > * + * { margin-top: 0.55em; }`;
document.head.append(sheet);
const copy = (count, oneHost, variant = "") => {
  const host = document.createElement("div");
  host.className = `rich-text ${variant}`;
  host.contentEditable = oneHost ? "true" : "false";
  if (variant === "bench-unchecked") host.spellcheck = false;
  for (const block of [...editor.children].slice(0, count)) {
    const copied = block.cloneNode(true);
    if (!oneHost) copied.contentEditable = "true";
    host.append(copied);
  }
  editor.parentElement.append(host);
  return host;
};
const sections = (size) => {
  const host = copy(0, false, "bench-sections");
  const blocks = [...editor.children];
  for (let start = 0; start < blocks.length; start += size) {
    const section = document.createElement("div");
    section.contentEditable = "true";
    section.append(...blocks.slice(start, start + size).map((block) => block.cloneNode(true)));
    host.append(section);
  }
  return host;
};
const figures = {};
const measure = async (name, host) => {
  const block = host.children[Math.floor(host.children.length / 2)];
  block.scrollIntoView({ block: "center" });
  (host.isContentEditable ? host : block).focus();
  const selection = getSelection();
  selection.selectAllChildren(block);
  selection.collapseToEnd();
  await sleep(200);
  const found = figures[name] ??= { insert: [], frame: [] };
  for (let index = 0; index < keys; index++) {
    const started = performance.now();
    document.execCommand("insertText", false, "x");
    const inserted = performance.now();
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    found.insert.push(inserted - started);
    found.frame.push(performance.now() - inserted);
    await sleep(30);
  }
};
(async () => {
  editor.style.display = "none";
  const all = editor.children.length;
  const hosts = {
    one: copy(all, true), each: copy(all, false), sections: sections(50), alone: copy(1, true),
    contained: copy(all, true, "bench-contained"), skipped: copy(all, true, "bench-skipped"),
    unchecked: copy(all, true, "bench-unchecked"),
  };
  for (const host of Object.values(hosts)) host.style.display = "none";
  for (let round = 0; round < 3; round++) {
    for (const [name, host] of Object.entries(hosts)) {
      host.style.display = "";
      await measure(name, host);
      host.style.display = "none";
    }
  }
  for (const host of Object.values(hosts)) host.remove();
  sheet.remove();
  editor.style.display = "";
  done(figures);
})().catch((error) => done(String(error)));
"""


def no_key_repeat():
    """Turns the screen's key repeat off: a press held up on a loaded machine must not repeat."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("no X display (run under on_screen.py)")
    x11.XAutoRepeatOff(ctypes.c_void_p(display))
    x11.XCloseDisplay(ctypes.c_void_p(display))


def typed(session, keyboard, address, count, index):
    """Opens the page at `address` anew, types the bursts into its paragraph `index`, and answers
    per key [handled, free, drawn, keydown, input, frame started], each in ms from the press."""
    session.execute_async(OPEN_PAGE, address, count)
    time.sleep(0.5)  # the page's read-ahead after opening is not what is measured
    session.execute(ARM, index)
    time.sleep(0.3)
    figures = []
    for _ in range(BURSTS):
        before = len(session.execute("return window.benchKeys"))
        sent = keyboard.type(BURST, KEY_GAP)
        keys = session.wait_for(DONE, before + len(sent), timeout=60)[before:]
        figures += [[key[what] - at for what in ("handled", "free", "drawn", "down", "input", "frame")]
                    for key, at in zip(keys, sent)]
        time.sleep(PAUSE)
    session.execute("window.benchStop()")
    return figures


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))]


def main():
    tessel = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 3
    long_count = (int(sys.argv[sys.argv.index("--paragraphs") + 1]) if "--paragraphs" in sys.argv
                  else 2000)
    work = tempfile.mkdtemp(prefix="tessel-typing-bench-")
    try:
        home = os.path.join(work, "home")
        os.mkdir(home)
        driver = Driver(launcher_env(home), os.path.join(work, "webdriver.log"))
        try:
            load_line("before")
            session = Session(driver, tessel, ["--automation"])
            session.wait_for(SHOWN, "tessel:interactive", timeout=30)
            session.execute_async(INVOKE, "run_migration", {"onEvent": "__CHANNEL__:0"})
            project = session.execute_async(INVOKE, "create_project", {"name": "Long pages"})["id"]
            session.execute_async(INVOKE, "set_project_sections", {"id": project, "sections": ["wiki"]})
            long_page = wiki_page(session, project, "Long page", paragraphs(long_count))
            short_page = wiki_page(session, project, "Short page", paragraphs(1))
            session.reload(SHOWN, "tessel:interactive")
            session.execute_async(OPEN_PAGE, short_page, 1)  # loads the editor's chunks once
            no_key_repeat()
            keyboard = XKeyboard()
            try:
                keyboard.point(640, 500)
                short, long = [], []
                for run in range(runs):
                    short += typed(session, keyboard, short_page, 1, 0)
                    long += typed(session, keyboard, long_page, long_count, long_count // 2)
                    say(f"run {run + 1} of {runs}: {len(short)} and {len(long)} keys so far")
            finally:
                keyboard.close()
            session.execute_async(OPEN_PAGE, long_page, long_count)
            hosts = slow_script(session, EDITING_HOSTS, 20 * runs)
            session.delete()
            load_line("after")
        finally:
            driver.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if "--verbose" in sys.argv:
        for name, keys in (("one paragraph", short), (f"{long_count} paragraphs", long)):
            phases = [[key[3], key[4] - key[3], key[0] - key[4], key[5] - key[0], key[2] - key[5]] for key in keys]
            say(f"{name}, medians: press to keydown, keydown to input, input to handled, handled to frame, frame to drawn: "
                + ", ".join(f"{statistics.median(column):.1f}" for column in zip(*phases))
                + "; means: " + ", ".join(f"{statistics.mean(column):.1f}" for column in zip(*phases)))
    names = {0: "the editor had it (input handled)", 1: "the main thread free",
             2: "the frame showing it drawn"}
    for column, name in names.items():
        full = [key[column] for key in long]
        one = [key[column] for key in short]
        p95, p95_one = percentile(full, 0.95), percentile(one, 0.95)
        median, median_one = statistics.median(full), statistics.median(one)
        say(f"typing on {long_count:,} paragraphs, key pressed (X server) until {name}, {len(full)} keys: "
            f"p95 {p95:.0f} ms, {p95 / max(p95_one, 1):.2f}x a one-paragraph page's ({p95_one:.0f} ms); "
            f"median {median:.0f} ms, {median / max(median_one, 1):.2f}x ({median_one:.0f} ms)"
            + ("; 1.25x allowed" if column == 2 else ""))
    if isinstance(hosts, str):
        say(f"editing hosts: {hosts}")
        return 1
    alone = {what: statistics.median(hosts["alone"][what]) for what in ("insert", "frame")}
    for name, what in (("one", f"all {long_count:,} paragraphs in one editing host, as the editor has them"),
                       ("each", f"each of the {long_count:,} paragraphs an editing host of its own"),
                       ("sections", "sections of 50 paragraphs, each an editing host"),
                       ("contained", "one editing host, each paragraph contained (contain: content)"),
                       ("skipped", "one editing host, paragraphs out of view skipped "
                                   "(content-visibility: auto)"),
                       ("unchecked", "one editing host, spelling not checked (spellcheck=false)")):
        insert, frame = (statistics.median(hosts[name][part]) for part in ("insert", "frame"))
        say(f"WebKit alone (a plain editable copy, no script), {what}: a typed character inserted in "
            f"{insert:.1f} ms, {insert / max(alone['insert'], 0.1):.2f}x one paragraph alone "
            f"({alone['insert']:.1f} ms); its frame {frame:.1f} ms, {frame / max(alone['frame'], 0.1):.2f}x "
            f"({alone['frame']:.1f} ms)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
