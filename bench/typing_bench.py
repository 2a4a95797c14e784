"""Typing on a long page, as a keyboard reaches the window: keys pressed through the X server
(XTest, as src/tests/e2e/typed_keys_test.py presses them with xdotool) at a person's pace, into the
middle paragraph of a wiki page of 2,000 paragraphs, against the same keys typed into a wiki page of
one paragraph in the same run (not a timed test).

Per key, from its press (the wall clock when it was sent to the X server) until:
- the editor had it: its input event handled and the promise jobs after it run;
- the main thread was free: a task posted from that input event ran;
- the frame showing it was drawn: the first animation frame after the input, and the task after
  that frame's rendering.

Beside them, WebKit's own part without the page's script: plain editable copies of the long page's
paragraphs (no ProseMirror, laid out as the editor lays them out), typed into through the X server
the same way, each against one paragraph alone: all in one editing host (as the editor has them),
with the caret in the first or the last paragraph, half of them, the same host with its paragraphs
in plain sections of 50 (with and without spelling), sections of 50 that are each an editing host,
the same text in 20 long paragraphs, 2,000 paragraphs of one letter, and the paragraphs laid out
with their spaces kept (pre-wrap). Per copy, also the insertion alone (execCommand, as typing
inserts) and the frame after it.

Typed in bursts with a pause after each, long enough for the page's save to run, so that the saves
count as they do for a person. Prints each figure's p95 and median, as a ratio against the
one-paragraph page's, with the machine's load before and after.

    python3 on_screen.py python3 typing_bench.py PATH/TO/tessel [--runs N] [--paragraphs N]
        [--verbose] [--plain-only] [--plain NAME,NAME|none] [--parts] [--accessible]

--plain-only leaves out the editor; --plain measures only the plain copies named (see
plain_variants), or none; --parts measures instead, per plain copy, the parts of a key one at a
time in the page (PLAIN_PARTS); --accessible starts the window with the accessibility bridge on,
to see what WebKit's accessibility tree costs a key (it needs a session bus: run the whole under
dbus-run-session).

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

# Watches TARGET's input (the name of the element in the script before it): per input event, the
# wall-clock times of its key, when it was handled, when a task posted from it ran, and when the
# frame after it was drawn.
WATCH_INPUT = """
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
TARGET.addEventListener("input", onInput, true);
window.benchStop = () => {
  TARGET.removeEventListener("input", onInput, true);
  window.removeEventListener("keydown", onDown, true);
};
"""

# Puts the caret at the end of the paragraph `index` (in view) and watches the editor's input.
ARM = """
const [index] = arguments;
const editor = document.querySelector(".wiki-page .rich-text");
const block = editor.children[Math.min(index, editor.children.length - 1)];
block.scrollIntoView({ block: "center" });
editor.focus();
const selection = getSelection();
selection.selectAllChildren(block);
selection.collapseToEnd();
""" + WATCH_INPUT.replace("TARGET", "editor")

DONE = """
const keys = window.benchKeys;
return keys.length >= arguments[0] && keys.every((key) => key.drawn > 0) && keys;
"""


# WebKit's own cost of a key, with no script of the page in it: plain editable copies of the open
# page's paragraphs (no ProseMirror), laid out as the editor lays them out, each copy a variant
# that may spare WebKit work on a long editing host. Builds them hidden beside the editor; answers
# their names. A variant: `count` paragraphs; `layout` "one" (one editing host, as the editor has
# them), "nested" (one editing host whose paragraphs sit in plain sections of `size`), "sections"
# (sections of `size`, each an editing host of its own) or "each" (each paragraph an editing host);
# `caret` in the "start", "middle" or "end" paragraph; `spelling` false for spellcheck=false;
# `attributes` set on the host; `css`, rules for the copy's own class ("&"); `text`, each
# paragraph's text instead of its own; `merge`, that many paragraphs' texts joined in one (the
# caret's paragraph left short).
PLAIN_SETUP = """
const [variants] = arguments;
const editor = document.querySelector(".wiki-page .rich-text");
const blocks = [...editor.children];
window.benchPlain?.hosts.forEach((host) => host.element.remove());
window.benchPlain?.sheet.remove();
const sheet = document.createElement("style");
document.head.append(sheet);
const hosts = new Map();
variants.forEach((variant, index) => {
  const own = `bench-variant-${index}`;
  sheet.textContent += (variant.css ?? "").replaceAll("&", `.${own}`) + "\\n";
  const element = document.createElement("div");
  element.className = `ProseMirror rich-text ${own}`;
  element.style.display = "none";
  element.spellcheck = variant.spelling !== false;
  Object.entries(variant.attributes ?? {}).forEach(([name, value]) => element.setAttribute(name, value));
  let copies = blocks.slice(0, variant.count).map((block) => block.cloneNode(true));
  if (variant.text !== undefined) copies.forEach((copy) => { copy.textContent = variant.text; });
  if (variant.merge) {
    const merged = [];
    for (let start = 0; start < copies.length; start += variant.merge) {
      const group = copies.slice(start, start + variant.merge);
      group[0].textContent = group.map((copy) => copy.textContent).join(" ");
      merged.push(group[0]);
    }
    merged[Math.floor(merged.length / 2)] = blocks[0].cloneNode(true);
    copies = merged;
  }
  const layout = variant.layout ?? "one";
  element.contentEditable = layout === "one" || layout === "nested" ? "true" : "false";
  if (layout === "one") element.append(...copies);
  if (layout === "each") copies.forEach((copy) => { copy.contentEditable = "true"; element.append(copy); });
  if (layout === "nested" || layout === "sections") {
    for (let start = 0; start < copies.length; start += variant.size) {
      const section = document.createElement("div");
      section.className = "bench-section";
      if (layout === "sections") section.contentEditable = "true";
      section.append(...copies.slice(start, start + variant.size));
      element.append(section);
    }
  }
  editor.parentElement.append(element);
  const at = { start: 0, middle: Math.floor(copies.length / 2), end: copies.length - 1 }[variant.caret ?? "middle"];
  hosts.set(variant.name, { element, block: copies[at] });
});
sheet.textContent += ".bench-section + .bench-section { margin-top: 0.55em; }";
window.benchPlain = { hosts, editor, sheet };
return [...hosts.keys()];
"""

# Shows the copy `name` alone, puts the caret at the end of its paragraph and watches its input as
# ARM watches the editor's.
PLAIN_ARM = """
const [name] = arguments;
const { hosts, editor } = window.benchPlain;
editor.style.display = "none";
hosts.forEach((host) => { host.element.style.display = "none"; });
const { element, block } = hosts.get(name);
element.style.display = "";
block.scrollIntoView({ block: "center" });
(element.isContentEditable ? element : block.closest("[contenteditable=true]")).focus();
const selection = getSelection();
selection.selectAllChildren(block);
selection.collapseToEnd();
""" + WATCH_INPUT.replace("TARGET", "element")

# The same copy typed into without the keyboard: `keys` characters inserted as typing inserts them
# (execCommand), per character the time of the insertion itself and of the frame after it.
PLAIN_INSERTED = """
const [name, keys, done] = arguments;
const { hosts } = window.benchPlain;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const found = { insert: [], frame: [] };
(async () => {
  for (let index = 0; index < keys; index++) {
    const started = performance.now();
    document.execCommand("insertText", false, index % 6 === 5 ? " " : "x");
    const inserted = performance.now();
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    found.insert.push(inserted - started);
    found.frame.push(performance.now() - inserted);
    await sleep(30);
  }
  done(found);
})().catch((error) => done(String(error)));
"""

# Per copy, what WebKit does for the parts of a key, each `rounds` times, timed in batches of
# `batch` (the page's clock is coarse): the caret moved within its paragraph (a selection change
# alone), a letter appended to the paragraph's text through the DOM (a change to lay out, no
# editing), and a letter inserted as typing inserts it; each alone and with the frame after it.
PLAIN_PARTS = """
const [name, rounds, batch, done] = arguments;
const { hosts } = window.benchPlain;
const { element, block } = hosts.get(name);
const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const text = () => { let node = block; while (node.lastChild) node = node.lastChild; return node; };
const selection = getSelection();
const parts = {
  caret: () => { const node = text(); selection.collapse(node, node.length - (selection.focusOffset === node.length ? 1 : 0)); },
  append: () => { text().appendData("x"); },
  insert: () => { document.execCommand("insertText", false, "x"); },
  layout: () => { text().appendData("x"); void element.offsetHeight; },
  text: () => { const range = document.createRange(); range.selectNodeContents(element); selection.removeAllRanges(); selection.addRange(range); void selection.toString(); const node = text(); selection.collapse(node, node.length); },
};
const found = {};
(async () => {
  for (const [part, act] of Object.entries(parts)) {
    const alone = [], framed = [];
    for (let round = 0; round < rounds; round++) {
      const node = text();
      selection.collapse(node, node.length);
      await frame();
      let started = performance.now();
      for (let index = 0; index < batch; index++) act();
      alone.push((performance.now() - started) / batch);
      await frame();
      started = performance.now();
      for (let index = 0; index < batch; index++) { act(); await frame(); }
      framed.push((performance.now() - started) / batch);
      await sleep(20);
    }
    found[part] = { alone, framed };
  }
  done(found);
})().catch((error) => done(String(error)));
"""

PLAIN_DONE = """
window.benchStop?.();
window.benchPlain.hosts.forEach((host) => host.element.remove());
window.benchPlain.sheet.remove();
window.benchPlain.editor.style.display = "";
window.benchPlain = null;
"""


def plain_variants(count):
    """The plain copies measured: one paragraph alone (the baseline), then what may show which of
    WebKit's costs of a key grow with the editing host's size."""
    half = count // 2
    return [
        {"name": "alone", "count": 1, "what": "one paragraph alone"},
        {"name": "one", "count": count,
         "what": f"all {count:,} paragraphs in one editing host, as the editor has them"},
        {"name": "start", "count": count, "caret": "start", "what": "the same, caret in the first paragraph"},
        {"name": "end", "count": count, "caret": "end", "what": "the same, caret in the last paragraph"},
        {"name": "half", "count": half, "what": f"{half:,} paragraphs in one editing host"},
        {"name": "nested", "count": count, "layout": "nested", "size": 50,
         "what": "one editing host, its paragraphs in plain sections of 50"},
        {"name": "nested unchecked", "count": count, "layout": "nested", "size": 50, "spelling": False,
         "what": "one editing host in plain sections of 50, spellcheck=false"},
        {"name": "unchecked", "count": count, "spelling": False, "what": "one editing host, spellcheck=false"},
        {"name": "quiet", "count": count, "spelling": False,
         "attributes": {"autocorrect": "off", "autocapitalize": "off", "writingsuggestions": "false"},
         "what": "one editing host, spelling, corrections, capitals and suggestions off"},
        {"name": "sections", "count": count, "layout": "sections", "size": 50,
         "what": "sections of 50 paragraphs, each an editing host"},
        {"name": "bulky", "count": count, "merge": 100,
         "what": f"one editing host of {count // 100} paragraphs holding the same text, typed into a short one"},
        {"name": "sparse", "count": count, "text": "x",
         "what": f"one editing host of {count:,} paragraphs of one letter each"},
        {"name": "pre-wrap", "count": count, "css": "& p { white-space: pre-wrap; }",
         "what": "one editing host, paragraphs white-space: pre-wrap"},
    ]


def plain_figures(session, keyboard, address, count, runs, chosen):
    """Per plain copy, over `runs` rounds: per key pressed, [press to input, press to drawn], and
    per inserted character {insert: [...], frame: [...]}."""
    variants = [variant for variant in plain_variants(count)
                if chosen is None or variant["name"] in chosen or variant["name"] == "alone"]
    session.execute_async(OPEN_PAGE, address, count)
    slow_script(session, "arguments[1](" + "(() => {" + PLAIN_SETUP + "})())",
                [{key: value for key, value in variant.items() if key != "what"} for variant in variants])
    keyed = {variant["name"]: [] for variant in variants}
    inserted = {variant["name"]: {"insert": [], "frame": []} for variant in variants}
    for run in range(runs):
        for variant in variants:
            name = variant["name"]
            session.execute(PLAIN_ARM, name)
            time.sleep(0.3)
            sent = keyboard.type(BURST, KEY_GAP)
            keys = session.wait_for(DONE, len(sent), timeout=60)
            keyed[name] += [[key["input"] - at, key["drawn"] - at] for key, at in zip(keys, sent)]
            session.execute("window.benchStop()")
            found = slow_script(session, PLAIN_INSERTED, name, 24)
            if isinstance(found, str):
                raise RuntimeError(f"plain copy {name}: {found}")
            for part in ("insert", "frame"):
                inserted[name][part] += found[part]
            time.sleep(0.3)
        say(f"plain copies, round {run + 1} of {runs}")
    session.execute(PLAIN_DONE)
    return variants, keyed, inserted


def plain_parts(session, address, count, runs, chosen):
    """Per plain copy, the parts of a key (PLAIN_PARTS), over `runs` rounds of all copies."""
    variants = [variant for variant in plain_variants(count)
                if chosen is None or variant["name"] in chosen or variant["name"] == "alone"]
    session.execute_async(OPEN_PAGE, address, count)
    slow_script(session, "arguments[1](" + "(() => {" + PLAIN_SETUP + "})())",
                [{key: value for key, value in variant.items() if key != "what"} for variant in variants])
    found = {variant["name"]: {} for variant in variants}
    for run in range(runs):
        for variant in variants:
            session.execute(PLAIN_ARM, variant["name"])
            session.execute("window.benchStop()")
            parts = slow_script(session, PLAIN_PARTS, variant["name"], 10, 10)
            if isinstance(parts, str):
                raise RuntimeError(f"plain copy {variant['name']}: {parts}")
            for part, figures in parts.items():
                for kind, values in figures.items():
                    found[variant["name"]].setdefault(part, {}).setdefault(kind, []).extend(values)
        say(f"parts of a key, round {run + 1} of {runs}")
    session.execute(PLAIN_DONE)
    alone = found["alone"]
    say("WebKit alone, the parts of a key (ms each, against one paragraph alone): a caret move in its "
        "paragraph, a letter appended through the DOM, a letter inserted as typing does; each alone, "
        "then with the frame after it")
    for variant in variants:
        cells = []
        for part in ("caret", "append", "insert", "layout", "text"):
            for kind in ("alone", "framed"):
                value = statistics.median(found[variant["name"]][part][kind])
                base = statistics.median(alone[part][kind])
                cells.append(f"{part} {'+frame ' if kind == 'framed' else ''}{value:.2f} ({value / max(base, 0.01):.2f}x)")
        say(f"  {variant['what']}: " + ", ".join(cells))


def report_plain(variants, keyed, inserted):
    alone_keyed = keyed["alone"]
    alone_insert = statistics.median(inserted["alone"]["insert"])
    alone_frame = statistics.median(inserted["alone"]["frame"])
    say("WebKit alone (plain editable copies, no script of the page), against one paragraph alone:")
    for variant in variants:
        name = variant["name"]
        drawn = [key[1] for key in keyed[name]]
        drawn_one = [key[1] for key in alone_keyed]
        to_input = statistics.median(key[0] for key in keyed[name])
        to_input_one = statistics.median(key[0] for key in alone_keyed)
        insert = statistics.median(inserted[name]["insert"])
        frame = statistics.median(inserted[name]["frame"])
        say(f"  {variant['what']}: key pressed until drawn p95 {percentile(drawn, 0.95):.0f} ms "
            f"{percentile(drawn, 0.95) / max(percentile(drawn_one, 0.95), 1):.2f}x, median "
            f"{statistics.median(drawn):.0f} ms {statistics.median(drawn) / max(statistics.median(drawn_one), 1):.2f}x; "
            f"until its input event, median {to_input:.1f} ms {to_input / max(to_input_one, 0.1):.2f}x; "
            f"inserted (execCommand) {insert:.2f} ms {insert / max(alone_insert, 0.01):.2f}x, "
            f"its frame {frame:.1f} ms {frame / max(alone_frame, 0.1):.2f}x")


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


def option(name, default=None):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv else default


def main():
    tessel = os.path.abspath(sys.argv[1])
    runs = int(option("--runs", 3))
    long_count = int(option("--paragraphs", 2000))
    # --plain NAME,NAME measures those plain copies (and the baseline) alone; --plain none, none.
    plain = option("--plain")
    chosen = None if plain is None else set(plain.split(","))
    editor = "--plain-only" not in sys.argv
    work = tempfile.mkdtemp(prefix="tessel-typing-bench-")
    try:
        home = os.path.join(work, "home")
        os.mkdir(home)
        env = launcher_env(home)
        if "--accessible" in sys.argv:
            # Only to see what WebKit's accessibility tree costs a key: the bus is the session's.
            env.pop("NO_AT_BRIDGE", None)
        driver = Driver(env, os.path.join(work, "webdriver.log"))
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
            short, long = [], []
            try:
                keyboard.point(640, 500)
                for run in range(runs if editor else 0):
                    short += typed(session, keyboard, short_page, 1, 0)
                    long += typed(session, keyboard, long_page, long_count, long_count // 2)
                    say(f"run {run + 1} of {runs}: {len(short)} and {len(long)} keys so far")
                copies = None
                if "--parts" in sys.argv:
                    plain_parts(session, long_page, long_count, runs, chosen)
                elif plain != "none":
                    copies = plain_figures(session, keyboard, long_page, long_count, runs, chosen)
            finally:
                keyboard.close()
            session.delete()
            load_line("after")
        finally:
            driver.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if editor:
        report_editor(short, long, long_count)
    if copies:
        report_plain(*copies)
    return 0


def report_editor(short, long, long_count):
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


if __name__ == "__main__":
    sys.exit(main())
