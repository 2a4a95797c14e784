"""The messages a person acts on and the reminder's time field, at the smallest window (900x600) in
each theme, through the real window under Xvfb with the X server's keyboard (xdotool):
- a save that fails while the note's folder is read-only (its notice, and its system text opened);
- a folder another program copied, pasted into a note (desktop_source_probe owns the clipboard);
- the time field of a new reminder: a typed form read back, a text it cannot read ("Write the time
  as HH:MM"), and a moment already gone offered for tomorrow.
Each is checked to be in the window, not cut off by what holds it, not covered, and clean under axe
(nothing serious or critical); the screenshots go to the shots folder to be looked at.

    python3 on_screen.py python3 message_shots_test.py PATH/TO/tessel PATH/TO/desktop_source_probe
        PATH/TO/axe.min.js [SHOTS_FOLDER]
"""

import datetime
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_files_test import Probe, page_origin, xdotool  # noqa: E402
from entries_test import (EDITOR as NOTE_EDITOR, ReadOnlyFolder, open_form,  # noqa: E402
                          typed_in_note, until)
from page_accessibility_test import COLOUR_RULES, RUN_AXE, THEMES, paint  # noqa: E402
from page_test import App, go, invoke  # noqa: E402
from typed_keys_test import keyboard, no_key_repeat, run_each, shot  # noqa: E402
from webdriver import Checks, by_role, settle_animations, work_folder  # noqa: E402
from window_sizes_test import MINIMUM, resize  # noqa: E402

check = Checks()

PAGE_EDITOR = ".wiki-page .content-tree:not(.content-loading) .rich-text"

# What keeps the element `arguments[0]` (a selector) from being read whole: lying outside the
# window, text cut off by an element that clips it (its own box or any container's), or another
# element drawn over its text. Answers a list of problems, or null when nothing matches.
FIT_PROBLEMS = r"""
const target = document.querySelector(arguments[0]);
if (!target) return null;
const problems = [];
const box = target.getBoundingClientRect();
if (box.width === 0 || box.height === 0) problems.push("not shown");
if (box.left < -1 || box.top < -1 || box.right > innerWidth + 1 || box.bottom > innerHeight + 1)
  problems.push(`outside the window (${Math.round(box.left)},${Math.round(box.top)} to ${Math.round(box.right)},${Math.round(box.bottom)})`);
const walker = document.createTreeWalker(target, NodeFilter.SHOW_TEXT);
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
  if (!node.textContent.trim()) continue;
  const holder = node.parentElement;
  if (!holder.checkVisibility({ checkOpacity: true, checkVisibilityCSS: true })) continue;
  const range = document.createRange();
  range.selectNodeContents(node);
  for (const line of range.getClientRects()) {
    for (let up = holder; up && up !== document.documentElement; up = up.parentElement) {
      const style = getComputedStyle(up);
      if (style.overflowX === "visible" && style.overflowY === "visible") continue;
      // Text in a scrolling area is reached by scrolling it (which the keyboard can, axe checks).
      if (/auto|scroll/.test(style.overflowY + style.overflowX)) break;
      const frame = up.getBoundingClientRect();
      if (line.left < frame.left - 1 || line.right > frame.right + 1 || line.top < frame.top - 1 || line.bottom > frame.bottom + 1) {
        problems.push(`"${node.textContent.trim().slice(0, 40)}" cut off by ${up.tagName.toLowerCase()}.${String(up.className).split(" ")[0]}`);
        break;
      }
    }
    const x = Math.min(line.left + 2, innerWidth - 1), y = (line.top + line.bottom) / 2;
    const over = document.elementFromPoint(x, y);
    if (over && !holder.contains(over) && !over.contains(holder))
      problems.push(`"${node.textContent.trim().slice(0, 40)}" under ${over.tagName.toLowerCase()}.${String(over.className).split(" ")[0]}`);
  }
}
return [...new Set(problems)];
"""


def look(s, axe_source, shots, name, selector):
    """In each theme: the element `selector` fits and is readable, axe finds nothing serious, and a
    screenshot is kept."""
    s.execute("if (!window.axe) { (0, eval)(arguments[0]); }", axe_source)
    for theme in THEMES:
        paint(s, theme)
        settle_animations(s)
        problems = s.execute(FIT_PROBLEMS, selector)
        check(problems == [], f"{name} in {theme} at {MINIMUM[0]}x{MINIMUM[1]}: shown whole, not cut off or "
                              f"covered ({'not found' if problems is None else problems})")
        found = s.execute_async(RUN_AXE, None if theme == THEMES[0] else COLOUR_RULES)
        check(not found, f"{name} in {theme}: axe finds nothing serious or critical"
                         + (f" ({json.dumps(found)})" if found else ""))
        shot(s, shots, f"{name.replace(' ', '-')}-{theme}")
    paint(s, THEMES[0])


def close_errors(s):
    s.execute("document.querySelectorAll('.toast-error button').forEach((b) => {"
              " if (b.textContent.trim() === 'Dismiss') b.click(); })")


def open_reminders(s):
    if s.execute("return document.querySelector('.bell').getAttribute('aria-expanded')") != "true":
        s.click(s.find(".bell"))


def test_save_failure(app, axe_source, shots, project, note):
    s = app.session
    folder, stored = typed_in_note(app, project, note, check)
    with ReadOnlyFolder(folder):
        keyboard(" Bring boots.")
        by_role(s, "button", "Retry", timeout=15)
        s.wait_for("const e = document.getElementById('error'); return !!e && !e.hidden")
        look(s, axe_source, shots, "save failure", "#error")
        s.execute("const d = document.querySelector('#error details'); if (d) d.open = true;")
        look(s, axe_source, shots, "save failure with its system text", "#error")
    s.execute(f"document.querySelector({NOTE_EDITOR!r}).focus()")
    keyboard(" Gloves.")
    check(until(lambda: "Gloves." in stored(), timeout=10), "once writable again the note is stored")
    close_errors(s)


def test_pasted_folder(app, axe_source, shots, project, page, probe, files):
    s = app.session
    go(s, f"#/project/{project}/wiki/{page}")
    s.wait_for(f"return !!document.querySelector({PAGE_EDITOR!r})", timeout=30)
    origin = page_origin(s)
    box = s.execute("const b = document.querySelector(arguments[0]).getBoundingClientRect();"
                    "return [b.left, b.top];", PAGE_EDITOR)
    s.execute(f"document.querySelector({PAGE_EDITOR!r}).focus()")
    source = Probe(probe, "files", os.path.join(files, "album"))
    try:
        xdotool("mousemove", int(origin[0] + box[0] + 40), int(origin[1] + box[1] + 12), "key", "ctrl+v")
        s.wait_for("return [...document.querySelectorAll('#error .toast-text')]"
                   ".some((n) => n.textContent.includes('album'))", timeout=30)
    finally:
        source.end()
    look(s, axe_source, shots, "pasted folder", "#error")
    close_errors(s)


TIME_INPUT = "form.reminder-form .time-field input"


def test_time_field(app, axe_source, shots, project):
    s = app.session
    go(s, f"#/project/{project}/home")
    s.wait_for("return !!document.querySelector('.project-home')", timeout=20)
    open_reminders(s)
    tomorrow = (datetime.date.today() + datetime.timedelta(days=1)).isoformat()
    open_form(s)
    keyboard("Call the glazier", "<Tab>", "<ctrl+a>", tomorrow, "<Tab>", "<Tab>", "<ctrl+a>", "9:30 pm")
    s.wait_for(f"return document.querySelector({TIME_INPUT!r}).value === '9:30 pm'")
    look(s, axe_source, shots, "time field read back", ".reminder-form .time-field")
    keyboard("<ctrl+a>", "half nine")
    hint = s.wait_for(f"const f = document.querySelector({TIME_INPUT!r});"
                      "const h = document.getElementById(f.getAttribute('aria-describedby').split(' ')[0]);"
                      "return f.value === 'half nine' && h && h.textContent;")
    check(hint.startswith("Write the time as HH:MM"), f"a text it cannot read is refused with the reason ({hint!r})")
    look(s, axe_source, shots, "time field refused", ".reminder-form .time-field")
    keyboard("<Escape>")
    s.wait_for("return !document.querySelector('form.reminder-form')")

    now = datetime.datetime.now()
    if now.hour == 0 and now.minute < 2:
        time.sleep(120)
        now = datetime.datetime.now()
    gone = (now - datetime.timedelta(minutes=1)).strftime("%H:%M")
    open_reminders(s)
    open_form(s)
    keyboard("gone", "<Tab>", "<ctrl+a>", now.date().isoformat(), "<Tab>", "<Tab>", "<ctrl+a>",
             gone.replace(":", ""), "<Return>")
    s.wait_for("return !!document.querySelector('form.reminder-form .reminder-passed')", timeout=10)
    look(s, axe_source, shots, "time passed", ".reminder-form .field-pair")
    look(s, axe_source, shots, "time passed offer", ".reminder-form .reminder-passed")
    keyboard("<Escape>")


def main():
    tessel, probe, axe_path = (os.path.abspath(argument) for argument in sys.argv[1:4])
    with open(axe_path) as file:
        axe_source = file.read()
    no_key_repeat()
    with work_folder("tessel-message-shots-", check) as work:
        shots = sys.argv[4] if len(sys.argv) > 4 else work
        os.makedirs(shots, exist_ok=True)
        files = os.path.join(work, "files")
        os.makedirs(os.path.join(files, "album"))
        app = App(tessel, work, "home")
        s = app.session
        try:
            invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
            project = invoke(s, "create_project", {"name": "Site works"})["id"]
            invoke(s, "set_project_sections", {"id": project, "sections": ["wiki", "meetings"]})
            page = invoke(s, "create_wiki_page", {"projectId": project, "parentPageId": "", "title": "Plans"})["id"]
            note = invoke(s, "create_meeting", {"projectId": project, "title": "Site visit",
                                                "dateIso": "2026-01-05"})["id"]
            s.reload()
            resize(s, *MINIMUM)
            run_each(s, work, check, (
                (test_save_failure, (app, axe_source, shots, project, note)),
                (test_pasted_folder, (app, axe_source, shots, project, page, probe, files)),
                (test_time_field, (app, axe_source, shots, project))))
        finally:
            app.close()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
