"""End-to-end test of closing the window with words just typed: the real window on a screen of its
own, where keys are pressed and the title bar's close button clicked as a person would (xdotool),
then Tessel started again on the same folder to see what was kept. Words typed just before Ctrl+Q
(pressed behind them, in one run of keys) or the close button are stored before the app ends with
status 0; a save that fails then keeps the window open and asks whether to close without the words,
naming them, the next close after the fault is mended stores them, and the person may choose to close
without them.

    python3 closing_test.py PATH/TO/tessel
"""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_test import element, focus_editor  # noqa: E402
from page_faults_test import WritesRefused  # noqa: E402
from page_test import go, invoke  # noqa: E402
from webdriver import (Checks, Driver, Session, VirtualScreen, by_role,  # noqa: E402
                       launcher_env, press, status_launcher, wait_for_status, work_folder)

check = Checks()

# Where the title bar's close button is drawn: the window sits at the screen's corner (there is no
# window manager) and is 1280 pixels wide, its header bar drawn by the app itself.
CLOSE_BUTTON = (1262, 27)

EDITOR = ".wiki-page .content-tree:not(.content-loading) .rich-text"


class Run:
    """One start of Tessel on the test's HOME, by a launcher that records how it ends."""

    def __init__(self, tessel, work, screen, name):
        self.work = work
        self.screen = screen
        self.home = os.path.join(work, "home")
        self.data = os.path.join(self.home, "Library", "Application Support", "hearthdesk")
        os.makedirs(self.home, exist_ok=True)
        self.launcher, self.status_file = status_launcher(work, tessel)
        if os.path.exists(self.status_file):
            os.remove(self.status_file)
        env = launcher_env(self.home)
        env["DISPLAY"] = screen.display
        env.pop("XAUTHORITY", None)
        self.driver = Driver(env, os.path.join(work, f"{name}-webdriver.log"))
        self.session = Session(self.driver, self.launcher, ["--automation"])
        self.session.wait_for_load("return document.readyState === 'complete' && !!window.tessel")

    def open_page(self, project, page):
        go(self.session, f"#/project/{project}/wiki/{page}")
        self.session.wait_for(f"return !!document.querySelector({EDITOR!r})")

    def page_file(self, project, page):
        return os.path.join(self.data, project, "wiki", f"{page}.json")

    def status(self, timeout=20):
        return wait_for_status(self.status_file, timeout)

    def keyboard(self, *steps):
        """Types and presses on the screen's real keyboard and pointer, in one quick run, with the
        pointer over the close button (and so over the window, which takes the keys)."""
        subprocess.run(["xdotool", "mousemove", str(CLOSE_BUTTON[0]), str(CLOSE_BUTTON[1]),
                        *steps], env=dict(os.environ, DISPLAY=self.screen.display),
                       check=True, timeout=20)

    def type_then_quit(self, text):
        self.keyboard("key", "--delay", "15", *keys_of(text), "ctrl+q")

    def type_then_close(self, text):
        """Types `text` and, the moment the page shows it, clicks the close button: the page takes
        keys one at a time, and a click is no key to wait behind them."""
        self.keyboard("key", "--delay", "15", *keys_of(text))
        self.session.wait_for(f"return document.querySelector({EDITOR!r}).textContent === arguments[0]",
                              text)
        self.keyboard("click", "1")

    def end(self):
        if not self.driver.log.closed:
            self.driver.stop()


def keys_of(text):
    """The keys that type `text` (letters and spaces)."""
    return ["space" if character == " " else character for character in text]


def page_text(run, project, page):
    try:
        with open(run.page_file(project, page)) as file:
            return json.dumps(json.load(file).get("nodes"))
    except (OSError, ValueError):
        return ""


def shown_text(run, project, page):
    run.open_page(project, page)
    return run.session.execute(f"return document.querySelector({EDITOR!r}).textContent")


def main():
    tessel = os.path.abspath(sys.argv[1])
    with work_folder("tessel-closing-e2e-", check) as work:
        screen = VirtualScreen(work, width=1600, height=1000)
        run = None
        try:
            run = Run(tessel, work, screen, "first")
            s = run.session
            invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
            project = invoke(s, "create_project", {"name": "Closing"})["id"]
            invoke(s, "set_project_sections", {"id": project, "sections": ["wiki"]})
            pages = [invoke(s, "create_wiki_page", {"projectId": project, "parentPageId": "",
                                                    "title": title})["id"]
                     for title in ("Quit", "Close", "Refused")]
            s.reload()

            # Typed, then Ctrl+Q at once: the words are stored before the app ends.
            run.open_page(project, pages[0])
            focus_editor(s, EDITOR)
            # The page is busy for a moment as the keys come, so that they wait for it in turn.
            s.execute("setTimeout(() => { const end = Date.now() + 1500; while (Date.now() < end); }, 50)")
            time.sleep(0.1)
            run.type_then_quit("words before quitting")
            status = run.status()
            check(status == 0, f"Ctrl+Q right after typing ends the app with status 0 ({status})")
            check("words before quitting" in page_text(run, project, pages[0]),
                  "the words typed just before Ctrl+Q are in the page's file")
            run.end()

            # At the next start they are there; typed, then the close button at once: stored too.
            run = Run(tessel, work, screen, "second")
            s = run.session
            shown = shown_text(run, project, pages[0])
            check(shown == "words before quitting", f"the next start shows them ({shown!r})")
            run.open_page(project, pages[1])
            focus_editor(s, EDITOR)
            run.type_then_close("words before closing")
            status = run.status()
            check(status == 0, f"the close button right after typing ends the app ({status})")
            run.end()

            run = Run(tessel, work, screen, "third")
            s = run.session
            shown = shown_text(run, project, pages[1])
            check(shown == "words before closing",
                  f"the words typed before the close button are there at the next start ({shown!r})")

            # Text that cannot be saved as the window closes keeps it open, and the page asks,
            # naming the page and the text.
            run.open_page(project, pages[2])
            focus_editor(s, EDITOR)
            press(s, "kept")
            deadline = time.monotonic() + 15
            while "kept" not in page_text(run, project, pages[2]) and time.monotonic() < deadline:
                time.sleep(0.1)
            with WritesRefused(run.page_file(project, pages[2])):
                run.type_then_quit(" and more")
                question = by_role(s, "dialog", "Close without saving?", timeout=20)
                shown = s.execute("return arguments[0].textContent", element(question))
                check("“Refused”" in shown and "kept and more" in shown and run.status(timeout=1) is None,
                      f"Ctrl+Q while a save fails keeps the window open and asks, naming what would be lost "
                      f"({shown!r})")
                s.click(by_role(s, "button", "Keep Tessel open"))
                s.wait_for("return !document.querySelector('dialog[open]')")
                run.keyboard("click", "1")
                by_role(s, "dialog", "Close without saving?", timeout=20)
                check(run.status(timeout=1) is None, "closed again without an answer, it asks again")
                s.click(by_role(s, "button", "Keep Tessel open"))
            # The fault mended, closing again stores the words and ends the app.
            run.keyboard("click", "1")
            status = run.status()
            check(status == 0 and "kept and more" in page_text(run, project, pages[2]),
                  f"closing again stores what failed and ends the app ({status})")
            run.end()

            # Asked, the person may close without it: the app ends, and the file keeps what it held.
            run = Run(tessel, work, screen, "fourth")
            s = run.session
            run.open_page(project, pages[2])
            focus_editor(s, EDITOR)
            with WritesRefused(run.page_file(project, pages[2])):
                press(s, " lost")
                run.keyboard("click", "1")
                s.click(by_role(s, "button", "Close without saving", timeout=20))
                status = run.status()
            check(status == 0 and "lost" not in page_text(run, project, pages[2]),
                  f"choosing to close without it ends the app ({status})")
            run.end()
        finally:
            if run:
                run.end()
            screen.stop()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
