"""Where what other programs hand a note lands, through the real window under Xvfb: another X client
(desktop_source_probe) owns the clipboard or drags from a window of its own, and the keys and the
pointer are a person's (xdotool).
- a picture pasted in the middle of a sentence, with the words after it typed on at 100 ms a key
  while it is stored, lands between the two words as pasted;
- a file dropped on the note's pane under its last line, or on "+ Add a block", is attached at the
  end of the note's content;
- a web link dragged from a browser's window onto the note is inserted as the link, and nothing
  is attached;
- the Paste item of the window's menu at the note's text, with a file manager's copy on the
  clipboard, embeds the file at the caret as Ctrl+V does, WebKit never reading the list (the page
  sees no paste event);
- a file manager's copy of 2,000 entries is stored and embedded without the app's memory growing
  with it.

    python3 on_screen.py python3 desktop_drops_test.py PATH/TO/tessel PATH/TO/desktop_source_probe
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_files_test import (CHIP_NAMES, COUNT_PASTE_EVENTS, EDITOR, MIB,  # noqa: E402
                                Probe, attachments, drag, open_new_page, page_origin,
                                peak_memory, tessel_pid, wait_for_count)
from editor_test import focus_editor, png  # noqa: E402
from page_test import go, invoke  # noqa: E402
from typed_keys_test import no_key_repeat  # noqa: E402
from webdriver import (Checks, Driver, WebDriverError, launcher_env,  # noqa: E402
                       work_folder)

check = Checks()
KEYSYMS = {" ": "space"}

# The note's text as a person reads it, each embedded file shown as "[file]".
NOTE_TEXT = """
const out = [];
const walk = (node) => {
  if (node.nodeType === Node.TEXT_NODE) { out.push(node.textContent); return; }
  if (node.classList && (node.classList.contains('attachment-image')
      || node.classList.contains('attachment-chip'))) { out.push('[file]'); return; }
  for (const child of node.childNodes) walk(child);
  if (node.tagName === 'P') out.push('\\n');
};
walk(document.querySelector(arguments[0]));
return out.join('').trim();
"""


def type_keys(text, delay_ms=100):
    """Types `text` on the screen's real keyboard, a key every `delay_ms`."""
    subprocess.run(["xdotool", "key", "--delay", str(delay_ms),
                    *[KEYSYMS.get(c, c) for c in text]], check=True, timeout=60)


def wait_or_none(s, script, *args, timeout=20):
    """What s.wait_for answers, or None once it timed out: the test goes on to its next case."""
    try:
        return s.wait_for(script, *args, timeout=timeout)
    except WebDriverError as error:
        if "timed out" not in str(error):
            raise
        return None


def note_text(s):
    return s.execute(NOTE_TEXT, EDITOR)


def box_of(s, selector):
    return s.execute("const b = document.querySelector(arguments[0]).getBoundingClientRect();"
                     "return [b.left, b.top, b.right, b.bottom];", selector)


def visible_windows():
    return set(subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""],
                              capture_output=True, text=True, timeout=20).stdout.split())


def open_menu_at(point, timeout=20):
    """Right-clicks at `point` on the screen and waits for the menu's window to show."""
    before = visible_windows()
    subprocess.run(["xdotool", "mousemove", *map(str, point), "click", "3"], check=True)
    deadline = time.monotonic() + timeout
    while not visible_windows() - before:
        if time.monotonic() > deadline:
            raise AssertionError("no menu showed at the right click")
        time.sleep(0.1)


def main():
    tessel = os.path.abspath(sys.argv[1])
    probe = os.path.abspath(sys.argv[2])
    with work_folder("tessel-desktop-drops-e2e-", check) as work:
        home = os.path.join(work, "home")
        os.makedirs(home)
        files = os.path.join(work, "files")
        os.makedirs(files)
        picture = png(24, 16, (200, 40, 90))
        with open(os.path.join(files, "plan.png"), "wb") as out:
            out.write(picture)
        for name in ("under.txt", "on-add.txt"):
            with open(os.path.join(files, name), "w") as out:
                out.write(f"{name} dropped\n")

        no_key_repeat()
        driver = Driver(launcher_env(home), os.path.join(work, "webdriver.log"))
        try:
            s, project, page = open_new_page(driver, tessel, "Drops", "Timber")
            origin = page_origin(s)

            # A picture pasted mid-sentence, the sentence typed on while it is stored.
            focus_editor(s, EDITOR)
            box = box_of(s, EDITOR)
            pointer_at = (int(origin[0] + box[0] + 40), int(origin[1] + box[1] + 12))
            subprocess.run(["xdotool", "mousemove", *map(str, pointer_at)], check=True)
            type_keys("See plan ")
            source = Probe(probe, "picture", os.path.join(files, "plan.png"))
            try:
                subprocess.run(["xdotool", "key", "ctrl+v"], check=True)
                type_keys("then order timber")
                wait_for_count(s, project, 1)
                s.wait_for("return document.querySelectorAll(arguments[0] + "
                           "' .attachment-image').length === 1", EDITOR, timeout=30)
            finally:
                source.end()
            # The keys may still be on their way through a busy machine's queues.
            text = wait_or_none(s, "const t = (() => {" + NOTE_TEXT + "})(); "
                                "return t.endsWith('timber') && t;", EDITOR) or note_text(s)
            check(text == "See plan [file]then order timber",
                  f"a pasted picture lands where it was pasted, the words typed after it stay "
                  f"after it ({text!r})")

            # A file dropped on the note's pane 200 px under its last line.
            editor = box_of(s, EDITOR)
            pane = box_of(s, ".wiki-page")
            under = (int(origin[0] + editor[0] + 60),
                     int(origin[1] + min(editor[3] + 200, pane[3] - 10)))
            source = Probe(probe, "drag", 1100, 860, os.path.join(files, "under.txt"))
            try:
                time.sleep(0.5)
                drag((1150, 900), under, (s, origin))
                stored = wait_for_count(s, project, 2, timeout=20)
            finally:
                source.end()
            names = sorted(a["filename"] for a in stored)
            check("under.txt" in names, f"a file dropped under the last line is stored ({names})")
            text = wait_or_none(s, "const t = (() => {" + NOTE_TEXT + "})(); "
                                "return t.endsWith('[file]') && t.split('[file]').length === 3 "
                                "&& t;", EDITOR)
            check(text == "See plan [file]then order timber[file]"
                  or text == "See plan [file]then order timber\n[file]",
                  f"the file dropped under the last line is attached at the end ({text!r})")

            # A file dropped on "+ Add a block".
            add = box_of(s, ".content-add-menu")
            on_add = (int(origin[0] + (add[0] + add[2]) / 2), int(origin[1] + (add[1] + add[3]) / 2))
            source = Probe(probe, "drag", 1100, 860, os.path.join(files, "on-add.txt"))
            try:
                time.sleep(0.5)
                drag((1150, 900), on_add, (s, origin))
                stored = wait_for_count(s, project, 3, timeout=20)
            finally:
                source.end()
            chips = wait_or_none(s, CHIP_NAMES, EDITOR, 2)
            check(chips == ["under.txt", "on-add.txt"] and note_text(s).endswith("[file][file]"),
                  f"a file dropped on \"+ Add a block\" is attached at the end ({chips})")

            # A web link dragged from a browser's window onto the note's text.
            link = "https://example.org/plans/timber"
            editor = box_of(s, EDITOR)
            on_text = (int(origin[0] + editor[0] + 30), int(origin[1] + editor[1] + 10))
            source = Probe(probe, "link", 1100, 860, link)
            try:
                time.sleep(0.5)
                drag((1150, 900), on_text)
                text = wait_or_none(s, "const t = document.querySelector(arguments[0])"
                                    ".textContent; return t.includes(arguments[1]) && t;",
                                    EDITOR, link)
            finally:
                source.end()
            check(bool(text) and len(attachments(s, project)) == 3,
                  f"a web link dragged from a browser is inserted, nothing attached ({text!r})")

            # The menu's Paste, at the start of the note's text, with copied files.
            menu_file = os.path.join(files, "from-menu.txt")
            with open(menu_file, "w") as out:
                out.write("pasted from the menu\n")
            s.execute(COUNT_PASTE_EVENTS)
            source = Probe(probe, "files", menu_file)
            try:
                open_menu_at(on_text)
                subprocess.run(["xdotool", "key", "p"], check=True)
                stored = wait_for_count(s, project, 4, timeout=20)
            finally:
                source.end()
            chips = wait_or_none(s, CHIP_NAMES, EDITOR, 3)
            pastes = s.execute("return window.__pasteEvents;")
            check(chips and chips[0] == "from-menu.txt" and pastes == 0
                  and "from-menu.txt" in [a["filename"] for a in stored],
                  f"the menu's Paste embeds copied files at the caret, WebKit never reading the "
                  f"list ({chips}, {pastes} paste events)")

            # A copy of 2,000 entries, on a page of its own.
            many = invoke(s, "create_wiki_page",
                          {"projectId": project, "parentPageId": "", "title": "Many"})["id"]
            go(s, f"#/project/{project}/wiki/{many}")
            s.wait_for(f"return !!document.querySelector({EDITOR!r}) && "
                       "!document.querySelector(arguments[0] + ' .attachment-chip')", EDITOR,
                       timeout=30)
            six = os.path.join(files, "six.txt")
            with open(six, "wb") as out:
                out.write(b"six by")
            listing = os.path.join(work, "many.list")
            focus_editor(s, EDITOR)
            pid = tessel_pid(home)
            for count in (2000,):
                with open(listing, "w") as out:
                    out.write((six + "\n") * count)
                with open(f"/proc/{pid}/clear_refs", "w") as refs:
                    refs.write("5")  # the peak starts again from what is resident now
                before = peak_memory(pid)
                source = Probe(probe, "files", "@" + listing)
                try:
                    subprocess.run(["xdotool", "mousemove", *map(str, pointer_at), "key", "ctrl+v"],
                                   check=True)
                    shown = wait_or_none(s, "const n = document.querySelectorAll(arguments[0] + "
                                         "' .attachment-chip').length; return n >= arguments[1] "
                                         "&& n;", EDITOR, count, timeout=240)
                finally:
                    source.end()
                grown = peak_memory(pid) - before
                check(shown == count and grown < 300 * MIB
                      and len(attachments(s, project)) == 5,
                      f"a copy of {count} entries is stored once and embedded {shown} times, the "
                      f"app's peak memory grew by {grown // MIB} MiB")
            s.delete()
        finally:
            driver.stop()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
