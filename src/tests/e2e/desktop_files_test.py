"""Pictures and files from other programs, through the real window under Xvfb: another X client
(desktop_source_probe) owns the clipboard or drags from a window of its own, and the keys and the
pointer are a person's (xdotool).
- Ctrl+V of a picture another program copied (image/png) stores it and shows it in the wiki page,
  byte for byte; so for a file manager's copy of two files, each shown where the caret is in the
  text, taken at the key: the page sees no paste event, so WebKit never read the list;
- a copied file over the attachments' bound and a copied folder are refused with notices naming
  them, the big file never read (the app's peak memory does not grow by its size);
- text copied in another program still pastes as today: a word as text, a Jira link as its
  preview card; a file manager's copy of a location that is no local file as its link; and into a
  text field, a word and (copied files on the clipboard) their paths;
- a real drag of a file from the other program's window onto the note attaches it at the drop
  point; the same drag onto the board changes nothing, and WebKit never takes the path;
- the "Add a block" menu's "Image or file…" stores the file chosen in the file chooser and embeds
  it in the page's text;
- a file manager's copy of 2,000 entries is embedded whole and in order, and one of 20,001 (over
  the bound) is refused whole with a notice naming the bound.
With --many N, only the last, with N entries (the CTest label "slow" runs it with 20,000).

    python3 on_screen.py python3 desktop_files_test.py PATH/TO/tessel PATH/TO/desktop_source_probe
        [--many N]

With DESKTOP_FILES_SHOTS set to a folder, the screenshots of the note are kept there.
"""

import base64
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_test import element, focus_editor, png  # noqa: E402
from page_test import go, invoke  # noqa: E402
from webdriver import (Checks, Driver, Session, by_role, launcher_env,  # noqa: E402
                       work_folder)

check = Checks()
MIB = 1 << 20
EDITOR = ".wiki-page .content-tree:not(.content-loading) .rich-text"
# The names of the file chips in the editor (arguments[0]) once there are arguments[1] of them.
CHIP_NAMES = ("const c = [...document.querySelectorAll(arguments[0] + ' .attachment-chip-name')]"
              ".map((n) => n.textContent); return c.length === arguments[1] && c;")


class Probe:
    """The other program, until it is ended."""

    def __init__(self, probe, *args):
        self.process = subprocess.Popen([probe, *map(str, args)], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline().strip()
        if line != "ready":
            raise AssertionError(f"the probe did not start: {line!r}")

    def end(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def xdotool(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True, timeout=20)


def tessel_pid(home):
    """The Tessel process running on the test's HOME."""
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as environ:
                if f"HOME={home}".encode() not in environ.read().split(b"\0"):
                    continue
            with open(f"/proc/{name}/comm") as comm:
                if comm.read().strip() == "tessel":
                    return int(name)
        except OSError:
            continue
    raise AssertionError("no Tessel process found")


def peak_memory(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    return 0


def attachments(s, project, timeout=None):
    return invoke(s, "list_attachments", {"projectId": project}, timeout=timeout)


def content_of(s, project, attachment):
    url = invoke(s, "get_attachment_data_url", {"id": attachment["id"], "projectId": project})
    return base64.b64decode(url.split(",", 1)[1])


def wait_for_count(s, project, count, timeout=30):
    deadline = time.monotonic() + timeout
    while True:
        found = attachments(s, project)
        if len(found) >= count or time.monotonic() > deadline:
            return found
        time.sleep(0.2)


# Where the page's point (0, 0) is on the screen, as any pointer event over the page tells it (its
# screen less its page coordinates): on a busy machine the first move the page hears may be an
# older one than the test's last.
CALIBRATE = """
window.__pageOrigin = null;
document.addEventListener("mousemove", (e) => {
  window.__pageOrigin = [e.screenX - e.clientX, e.screenY - e.clientY];
});
"""


def open_new_page(driver, tessel, project_name, title):
    """Starts the app through `driver`, makes a project with a wiki and a page in it through the
    commands, and opens the page's editor; returns the session, the project's id and the page's."""
    s = Session(driver, tessel, ["--automation"])
    s.wait_for_load("return document.readyState === 'complete' && !!window.tessel")
    invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
    project = invoke(s, "create_project", {"name": project_name})["id"]
    invoke(s, "set_project_sections", {"id": project, "sections": ["wiki"]})
    page = invoke(s, "create_wiki_page",
                  {"projectId": project, "parentPageId": "", "title": title})["id"]
    s.reload()
    go(s, f"#/project/{project}/wiki/{page}")
    s.wait_for(f"return !!document.querySelector({EDITOR!r})", timeout=30)
    return s, project, page


def focus_window(name, timeout=30):
    """Gives the keyboard focus to the window named `name` once it is shown: X refuses the focus
    to a window found but not mapped yet, so that is asked again until it is given."""
    deadline = time.monotonic() + timeout
    while True:
        found = subprocess.run(["xdotool", "search", "--sync", "--name", name, "windowfocus",
                                "--sync"], capture_output=True, timeout=20)
        if found.returncode == 0:
            return
        if time.monotonic() > deadline:
            raise AssertionError(f"the window {name!r} never took the focus: {found.stderr!r}")
        time.sleep(0.2)


def page_origin(s):
    s.execute(CALIBRATE)
    xdotool("mousemove", 400, 400)
    xdotool("mousemove", 420, 430)
    deadline = time.monotonic() + 10
    while True:
        origin = s.execute("return window.__pageOrigin;")
        if origin:
            return tuple(origin)
        if time.monotonic() > deadline:
            raise AssertionError("the page never saw the pointer")
        time.sleep(0.1)


# Keeps where the page was last asked whether it takes the files dragged over it (the shell asks it
# at each move of a drag of files), in its own coordinates.
WATCH_FILE_DRAG = """
window.__fileDragAt = null;
if (!window.__watchingFileDrag) {
  window.__watchingFileDrag = true;
  const takes = window.tesselTakesFileDrop;
  window.tesselTakesFileDrop = (x, y) => {
    window.__fileDragAt = [x, y];
    return takes(x, y);
  };
}
"""
FILE_DRAG_AT = """
const at = window.__fileDragAt;
return !!at && Math.abs(at[0] - arguments[0]) <= 3 && Math.abs(at[1] - arguments[1]) <= 3;
"""


def drag(start, end, files_onto=None):
    """Drags with the first button from `start` to `end` on the screen, as a hand would. With
    `files_onto` (a session and its page's top left corner on the screen), for a drag of files
    onto that page: the button is let go once the page has been asked about `end` (within 10 s),
    since on a busy machine the other program starts the drag, and the shell hears where it is,
    well after the pointer got there."""
    if files_onto:
        s, origin = files_onto
        s.execute(WATCH_FILE_DRAG)
    xdotool("mousemove", *start)
    time.sleep(0.2)
    xdotool("mousedown", 1)
    for step in range(1, 21):
        x = start[0] + (end[0] - start[0]) * step // 20
        y = start[1] + (end[1] - start[1]) * step // 20
        xdotool("mousemove", x, y)
        time.sleep(0.05)
    if files_onto:
        # Moves made before the other program took the drag up are lost to it, so the hand stirs
        # at the end, as a person's does, until the page has been asked about it (or a while has
        # gone by: the drop's own checks then say what came of it).
        at = (end[0] - origin[0], end[1] - origin[1])
        deadline = time.monotonic() + 10
        while not s.execute(FILE_DRAG_AT, *at) and time.monotonic() < deadline:
            xdotool("mousemove", end[0] + 1, end[1])
            xdotool("mousemove", *end)
            time.sleep(0.1)
    else:
        time.sleep(0.3)
    xdotool("mouseup", 1)


# Counts the paste events the page is handed from now on.
COUNT_PASTE_EVENTS = """
window.__pasteEvents = 0;
if (!window.__countingPastes) {
  window.__countingPastes = true;
  document.addEventListener("paste", () => { window.__pasteEvents += 1; }, true);
}
"""

# The text of the paragraph that holds the note's first file chip, each chip shown as [name].
CHIPS_IN_TEXT = """
const chip = document.querySelector(arguments[0] + ' .attachment-chip');
const walk = (node) => node.nodeType === Node.TEXT_NODE ? node.textContent
  : node.classList && node.classList.contains('attachment-chip')
    ? '[' + node.querySelector('.attachment-chip-name').textContent + ']'
    : [...node.childNodes].map(walk).join('');
return chip ? walk(chip.closest('p')) : null;
"""


def toast_with(s, text, timeout=30):
    return s.wait_for("return [...document.querySelectorAll('.toast-error .toast-text')]"
                      ".some((n) => n.textContent.includes(arguments[0]))", text, timeout=timeout)


def keep_screenshot(s, work, name):
    data = s.screenshot()
    for folder in (work, os.environ.get("DESKTOP_FILES_SHOTS")):
        if folder:
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)


def copy_many(s, probe, work, project, inside, count, attached):
    """A file manager's copy of `count` entries (three small files in turn) pasted on a new page of
    the project, which holds `attached` attachments: each entry is embedded in order; then a copy
    of one entry over the bound (20,000) is refused whole with a notice naming it, nothing stored."""
    many = invoke(s, "create_wiki_page",
                  {"projectId": project, "parentPageId": "", "title": f"{count} files"})["id"]
    go(s, f"#/project/{project}/wiki/{many}")
    # The new page's editor, not the last one's (which may show files).
    s.wait_for("return !!document.querySelector(arguments[0]) && !document.querySelector("
               "arguments[0] + ' .attachment-chip, ' + arguments[0] + ' .attachment-image')",
               EDITOR, timeout=30)
    focus_editor(s, EDITOR)
    names = ["first.txt", "second.txt", "third.txt"]
    folder = os.path.join(work, "many")
    os.makedirs(folder, exist_ok=True)
    for name in names:
        with open(os.path.join(folder, name), "w") as out:
            out.write(name)
    listing = os.path.join(work, "many.list")

    def copy_entries(entries):
        with open(listing, "w") as out:
            out.writelines(os.path.join(folder, names[i % 3]) + "\n" for i in range(entries))
        return Probe(probe, "files", "@" + listing)

    chips = "return [...document.querySelectorAll(arguments[0] + ' .attachment-chip-name')]"
    source = copy_entries(count)
    try:
        xdotool("mousemove", *inside, "key", "ctrl+v")
        s.wait_for(chips + ".length >= arguments[1]", EDITOR, count, timeout=count / 20 + 60)
    finally:
        source.end()
    shown = s.execute(chips + ".map((n) => n.textContent);", EDITOR)
    # The backend answers once it has stored the page's content, whose save follows the chips: in
    # a sanitized build, reading a content of 20,000 embeds takes about a minute.
    stored = attachments(s, project, timeout=count / 20 + 60)
    check(shown == [names[i % 3] for i in range(count)]
          and len(stored) == attached + 3,
          f"a copy of {count} entries is attached whole and in order ({len(shown)} shown)")

    # What a paste costs in memory and time is measured by bench/paste_bench.py in a release build.
    source = copy_entries(20001)
    try:
        xdotool("mousemove", *inside, "key", "ctrl+v")
        toast_with(s, "Couldn't attach the files: 20001 files at once is more than the 20000 one "
                   "paste or drop can attach", timeout=120)
    finally:
        source.end()
    shown = s.execute(chips + ".length;", EDITOR)
    check(shown == count and len(attachments(s, project)) == attached + 3,
          f"a copy of 20,001 entries is refused whole, nothing stored ({shown} shown)")


def main():
    tessel = os.path.abspath(sys.argv[1])
    probe = os.path.abspath(sys.argv[2])
    if "--many" in sys.argv:
        return many_only(tessel, probe, int(sys.argv[sys.argv.index("--many") + 1]))
    with work_folder("tessel-desktop-files-e2e-", check) as work:
        home = os.path.join(work, "home")
        os.makedirs(home)
        files = os.path.join(work, "files")
        os.makedirs(os.path.join(files, "album"))
        picture = png(24, 16, (200, 40, 90))
        with open(os.path.join(files, "copied.png"), "wb") as out:
            out.write(picture)
        notes = "notes to keep\n".encode() * 40
        with open(os.path.join(files, "notes.txt"), "wb") as out:
            out.write(notes)
        raw = bytes(range(256)) * 9
        with open(os.path.join(files, "raw.bin"), "wb") as out:
            out.write(raw)
        with open(os.path.join(files, "huge.bin"), "wb") as out:
            out.truncate(101 * MIB)
        with open(os.path.join(files, "chosen.txt"), "w") as out:
            out.write("chosen in the file chooser\n")
        dropped = png(40, 30, (30, 140, 200))
        with open(os.path.join(files, "dropped.png"), "wb") as out:
            out.write(dropped)

        driver = Driver(launcher_env(home), os.path.join(work, "webdriver.log"))
        try:
            s, project, page = open_new_page(driver, tessel, "Files", "Pasted")
            origin = page_origin(s)
            box = s.execute("const b = document.querySelector(arguments[0])"
                            ".getBoundingClientRect(); return [b.left, b.top, b.width, b.height];",
                            EDITOR)
            inside = (int(origin[0] + box[0] + 40), int(origin[1] + box[1] + 12))

            # A copied picture.
            focus_editor(s, EDITOR)
            source = Probe(probe, "picture", os.path.join(files, "copied.png"))
            try:
                xdotool("mousemove", *inside, "key", "ctrl+v")
                stored = wait_for_count(s, project, 1)
            finally:
                source.end()
            check(len(stored) == 1 and stored[0]["mimeType"] == "image/png"
                  and content_of(s, project, stored[0]) == picture,
                  f"a picture copied in another program is stored byte for byte ({stored})")
            s.wait_for("return [...document.querySelectorAll(arguments[0] + ' .attachment-image img')]"
                       ".some((img) => img.complete && img.naturalWidth === 24)", EDITOR,
                       timeout=30)
            check(True, "the pasted picture shows in the page")

            # A file manager's copy of two files, pasted after the picture in a line of text, between
            # its words.
            xdotool("key", "End", "Return")
            xdotool("type", "--delay", "30", "before after")
            xdotool("key", *["Left"] * 5)
            s.execute(COUNT_PASTE_EVENTS)
            source = Probe(probe, "files", os.path.join(files, "notes.txt"),
                           os.path.join(files, "raw.bin"))
            try:
                xdotool("mousemove", *inside, "key", "ctrl+v")
                stored = wait_for_count(s, project, 3)
            finally:
                source.end()
            by_name = {a["filename"]: a for a in stored}
            check(set(by_name) == {"pasted image.png", "notes.txt", "raw.bin"}
                  and content_of(s, project, by_name["notes.txt"]) == notes
                  and content_of(s, project, by_name["raw.bin"]) == raw
                  and by_name["notes.txt"]["mimeType"].startswith("text/plain"),
                  f"both copied files are stored byte for byte ({sorted(by_name)})")
            chips = s.wait_for(CHIP_NAMES, EDITOR, 2, timeout=30)
            check(chips == ["notes.txt", "raw.bin"], f"the copied files show in order ({chips})")
            line = s.wait_for(CHIPS_IN_TEXT, EDITOR)
            pastes = s.execute("return window.__pasteEvents;")
            check(line == "before [notes.txt][raw.bin]after" and pastes == 0,
                  f"the copied files land at the caret, taken at the key before WebKit reads the "
                  f"list ({line!r}, {pastes} paste events)")

            # Text from another program pastes as before: a word, then a Jira link's card.
            shown_after = (
                "return document.querySelector(arguments[0]).textContent.includes('plainword')",
                "return !!document.querySelector(arguments[0] + ' .link-card')")
            for copied, shown in zip(("plainword", "https://korvanel.atlassian.net/browse/RID-42"),
                                     shown_after):
                source = Probe(probe, "text", copied)
                try:
                    xdotool("mousemove", *inside, "key", "ctrl+v")
                    s.wait_for(shown, EDITOR, timeout=30)
                finally:
                    source.end()
            text = s.execute("return document.querySelector(arguments[0]).textContent;", EDITOR)
            check("plainword" in text and len(attachments(s, project)) == 3,
                  f"copied text pastes as text and a Jira link as its card ({text[:80]!r})")

            # A file manager's copy of a location that is no local file pastes as the editor would
            # paste its address: a link.
            address = "https://example.org/shared/plans.txt"
            source = Probe(probe, "files", address)
            try:
                xdotool("mousemove", *inside, "key", "ctrl+v")
                chip = s.wait_for("const c = [...document.querySelectorAll(arguments[0] + "
                                  "' .link-chip')].find((n) => n.textContent.includes("
                                  "'example.org')); return c && c.textContent;", EDITOR,
                                  timeout=30)
            finally:
                source.end()
            check(len(attachments(s, project)) == 3,
                  f"a copied location that is no local file pastes as its link ({chip!r})")

            # A text field keeps WebKit's own paste: a copied word, and copied files as their paths.
            s.click(by_role(s, "button", "New page"))
            field = by_role(s, "textbox", "Title")
            s.wait_for("return document.activeElement === arguments[0]", element(field))
            for copied, expected in ((("text", "fieldword"), "fieldword"),
                                     (("files", os.path.join(files, "notes.txt")), "notes.txt")):
                source = Probe(probe, *copied)
                try:
                    xdotool("key", "ctrl+a", "ctrl+v")
                    value = s.wait_for("const v = arguments[0].value;"
                                       "return v.includes(arguments[1]) && v;", element(field),
                                       expected, timeout=30)
                finally:
                    source.end()
                check(len(attachments(s, project)) == 3,
                      f"a paste into a text field pastes the text, nothing stored ({value!r})")
            xdotool("key", "Escape")
            s.wait_for("return !document.querySelector('dialog[open]')")
            focus_editor(s, EDITOR)

            # Over the bound, and a folder: refused by name, the big file never read.
            pid = tessel_pid(home)
            before = peak_memory(pid)
            source = Probe(probe, "files", os.path.join(files, "huge.bin"),
                           os.path.join(files, "album"))
            try:
                xdotool("mousemove", *inside, "key", "ctrl+v")
                toast_with(s, "Couldn't attach huge.bin: attachment is too large (max 100 MB)")
                toast_with(s, "Couldn't attach album: it is a folder; attach the files inside it instead")
            finally:
                source.end()
            grown = peak_memory(pid) - before
            check(len(attachments(s, project)) == 3 and grown < 50 * MIB,
                  f"a copied file over the bound and a folder are refused by name, nothing read "
                  f"(peak memory grew by {grown // MIB} MiB)")

            # A real drag from the other program's window onto the note.
            source = Probe(probe, "drag", 1100, 860, os.path.join(files, "dropped.png"))
            try:
                time.sleep(0.5)
                drag((1150, 900), inside, (s, origin))
                stored = wait_for_count(s, project, 4)
            finally:
                source.end()
            by_name = {a["filename"]: a for a in stored}
            check("dropped.png" in by_name
                  and content_of(s, project, by_name["dropped.png"]) == dropped,
                  f"a file dragged from another program onto the note is stored ({sorted(by_name)})")
            s.wait_for("return [...document.querySelectorAll(arguments[0] + ' .attachment-image img')]"
                       ".some((img) => img.complete && img.naturalWidth === 40)", EDITOR,
                       timeout=30)
            text = s.execute("return document.querySelector(arguments[0]).textContent;", EDITOR)
            check("file://" not in text and "/files/" not in text,
                  f"the dropped file shows in the note and no path is typed ({text[:80]!r})")
            time.sleep(1)
            keep_screenshot(s, work, "note-with-pasted-and-dropped.png")

            # "Add a block" offers the file chooser; the chosen file joins the page's text.
            s.click(by_role(s, "button", "Add a block"))
            s.click(by_role(s, "menuitem", "Image or file…"))
            focus_window("Choose file to attach")
            time.sleep(1.5)
            xdotool("key", "ctrl+l")
            time.sleep(0.5)
            xdotool("type", "--delay", "30", os.path.join(files, "chosen.txt"))
            time.sleep(1)
            xdotool("key", "Return")
            stored = wait_for_count(s, project, 5)
            chips = s.wait_for(CHIP_NAMES, EDITOR, 3, timeout=30)
            check(len(stored) == 5 and chips and chips[-1] == "chosen.txt",
                  f"\"Image or file…\" of the \"Add a block\" menu embeds the chosen file ({chips})")

            # The same drag onto the board: nothing changes, the page stays.
            go(s, f"#/project/{project}/tasks")
            s.wait_for("return !document.querySelector('.wiki-page')", timeout=30)
            time.sleep(1)
            route = s.execute("return location.href;")
            source = Probe(probe, "drag", 1100, 860, os.path.join(files, "notes.txt"))
            try:
                time.sleep(0.5)
                drag((1150, 900), (origin[0] + 500, origin[1] + 300), (s, origin))
                time.sleep(3)
            finally:
                source.end()
            check(len(attachments(s, project)) == 5 and s.execute("return location.href;") == route
                  and "file://" not in s.execute("return document.body.textContent;"),
                  "a file dropped on the board changes nothing and the page stays")

            copy_many(s, probe, work, project, inside, 2000, attached=5)
            s.delete()
        finally:
            driver.stop()
    return check.exit_code()


def many_only(tessel, probe, count):
    """Only the copy of `count` entries and the one over the bound, on a page of their own."""
    with work_folder("tessel-desktop-files-many-e2e-", check) as work:
        home = os.path.join(work, "home")
        os.makedirs(home)
        driver = Driver(launcher_env(home), os.path.join(work, "webdriver.log"))
        try:
            s, project, _ = open_new_page(driver, tessel, "Files", "Pasted")
            origin = page_origin(s)
            box = s.execute("const b = document.querySelector(arguments[0])"
                            ".getBoundingClientRect(); return [b.left, b.top];", EDITOR)
            copy_many(s, probe, work, project,
                      (int(origin[0] + box[0] + 40), int(origin[1] + box[1] + 12)), count, 0)
            s.delete()
        finally:
            driver.stop()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
