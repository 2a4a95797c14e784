"""What a person types at an everyday speed, pressed on the X server's real keyboard (xdotool) at
about 80 words a minute (150 ms a key, a short pause after Enter), is kept as typed:

- a reminder's time typed as 0930, 930, 9:30 or 1745 is stored as that very time, anything it
  cannot read is refused with the reason beside the field, and Up and Down step it (in the panel's form and in
  "Remind me"); screenshots of the field in each theme go to the work folder;
- the words typed right after Enter in a create dialog go into the new record, with no dialog
  opened again and no second record;
- after each step that used to drop the focus to the page's body (creating a deadline, Escape from
  an empty column's new task, making and restoring a backup, deleting a checklist item, removing a
  topic link) the focus is on what makes sense next, and the theme choices keep their
  ring under the arrow keys.

Tessel runs under Xvfb (DISPLAY), driven by WebDriver for everything but the typing.

    python3 on_screen.py python3 typed_keys_test.py PATH/TO/tessel [SHOTS_FOLDER]
"""

import ctypes
import datetime
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import App, go, invoke  # noqa: E402
from webdriver import ELEMENT_KEY, Checks, by_role, settle_frames, work_folder  # noqa: E402

check = Checks()

THEMES = ("default", "neon", "paper")
KEY = 0.15  # seconds between keys: about 80 words a minute
AFTER_ENTER = 0.1
KEYSYMS = {" ": "space", ":": "colon", ".": "period", ",": "comma", "-": "minus"}

# What has the focus, as a person would name it.
FOCUSED = r"""
const a = document.activeElement;
if (!a || a === document.body || a === document.documentElement) return "the page's body";
const name = a.getAttribute('aria-label') || (a.labels && a.labels[0] && a.labels[0].textContent.trim())
  || (a.textContent || '').replace(/\s+/g, ' ').trim().slice(0, 60);
return `${a.isContentEditable ? 'editor' : a.tagName.toLowerCase()} ${name}`;
"""


def keyboard(*steps):
    """Presses keys on the screen's real keyboard, the pointer resting over the window. Each step
    is text typed key by key, a key name in angle brackets ("<Return>"), or a pause in seconds."""
    command = ["xdotool", "mousemove", "640", "300"]
    for step in steps:
        if isinstance(step, (int, float)):
            command += ["sleep", str(step)]
        elif step.startswith("<") and step.endswith(">"):
            command += ["key", step[1:-1]]
        else:
            command += ["key", "--delay", str(int(KEY * 1000))] + [KEYSYMS.get(c, c) for c in step]
        command += ["sleep", str(KEY)]
    subprocess.run(command, check=True, timeout=120)


def no_key_repeat():
    """Turns the screen's key repeat off: on a loaded machine xdotool can be held up between a key's
    press and its release long enough for the X server to repeat the key, which a person's quick
    press never does."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("no X display")
    x11.XAutoRepeatOff(ctypes.c_void_p(display))
    x11.XCloseDisplay(ctypes.c_void_p(display))


def focused(s):
    return s.execute(FOCUSED)


def focus_on(s, reference):
    s.execute("arguments[0].focus()", {ELEMENT_KEY: reference})


def settle(s, seconds=0.6):
    time.sleep(seconds)
    settle_frames(s)


# ---- the time field ----

TIME_FIELD = "document.querySelector(arguments[0] + ' .time-field input')"


def time_state(s, scope):
    return s.execute(f"const f = {TIME_FIELD}; const hint = document.getElementById(f.getAttribute("
                     "'aria-describedby').split(' ')[0]);"
                     "return { value: f.value, invalid: f.getAttribute('aria-invalid') === 'true',"
                     " hint: hint && hint.textContent };", scope)


def type_time(s, *steps):
    """Types over the whole of the time field, which has the focus."""
    keyboard("<ctrl+a>", *steps)
    settle(s, 0.2)


def open_form(s):
    """Opens the panel's New reminder form, its message focused."""
    s.click(by_role(s, "button", "New reminder"))
    s.wait_for("return document.activeElement === document.querySelector('form.reminder-form input')")
    settle(s, 0.3)


def stored_time(s, message):
    found = [r for r in invoke(s, "list_reminders") if r["message"] == message]
    return found[0]["triggerAt"][11:16] if len(found) == 1 else f"{len(found)} reminders"


def test_time_field(app, project, page, shots):
    s = app.session
    go(s, f"#/project/{project}/home")
    s.wait_for("return !!document.querySelector('.project-home')", timeout=20)
    if s.execute("return document.querySelector('.bell').getAttribute('aria-expanded')") != "true":
        s.click(s.find(".bell"))
    form = "form.reminder-form"
    # Tomorrow, so that each moment is ahead whatever the hour (a moment gone is not set).
    tomorrow = (datetime.date.today() + datetime.timedelta(days=1)).isoformat()
    for typed, wanted in (("0930", "09:30"), ("930", "09:30"), ("9:30", "09:30"), ("1745", "17:45"),
                          ("0915", "09:15"), ("07:05", "07:05")):
        open_form(s)
        # The message, the day, then Tab past Choose day to Time, as a person goes.
        keyboard(f"at {typed}", "<Tab>", "<ctrl+a>", tomorrow, "<Tab>", "<Tab>")
        type_time(s, typed, "<Return>")
        deadline = time.monotonic() + 5
        while stored_time(s, f"at {typed}") != wanted and time.monotonic() < deadline:
            time.sleep(0.1)
        check(stored_time(s, f"at {typed}") == wanted,
              f"typed {typed!r}, the reminder is stored at {wanted} ({stored_time(s, f'at {typed}')})")

    open_form(s)
    keyboard("refused", "<Tab>", "<Tab>", "<Tab>")
    for typed, reason in (("2460", "The hour goes from 00 to 23."), ("0975", "The minutes go from 00 to 59."),
                          ("9,30", "Write the time as HH:MM, such as 09:30."),
                          ("93", "The hour goes from 00 to 23.")):
        type_time(s, typed)
        state = time_state(s, form)
        check(state["invalid"] and state["hint"] == reason,
              f"typed {typed!r}, the field is refused with {reason!r} beside it ({state})")
        if typed == "2460":
            shot(s, shots, "time-field-refused")
    disabled = s.execute("return document.querySelector('form.reminder-form button[type=submit]').disabled")
    check(disabled, "no reminder can be set with a refused time")

    type_time(s, "0930", "<Up>", "<Up>", "<Home>", "<Up>")
    state = time_state(s, form)
    check(state["value"] == "10:32" and not state["invalid"],
          f"Up steps the minute at the caret's end, then the hour at its start ({state['value']!r})")
    type_time(s, "0005", "<Down>", "<Down>", "<Down>", "<Down>", "<Down>", "<Down>")
    check(time_state(s, form)["value"] == "23:59", f"Down steps around midnight ({time_state(s, form)['value']!r})")
    for theme in THEMES:
        s.execute("document.documentElement.dataset.theme = arguments[0]", theme)
        type_time(s, "0930")
        shot(s, shots, f"time-field-{theme}")
    s.execute("document.documentElement.dataset.theme = arguments[0]", THEMES[0])
    s.click(by_role(s, "button", "Cancel"))

    # The same field in Remind me, over a block of a wiki page.
    go(s, f"#/project/{project}/wiki/{page}")
    s.wait_for("return !!document.querySelector('.wiki-page .rich-text[contenteditable=true]')", timeout=20)
    s.execute("document.querySelector('.wiki-page .rich-text').focus()")
    keyboard("notes")
    settle(s)
    s.wait_for("return !!document.querySelector('.wiki-page .content-node .block-menu-button')", timeout=20)
    s.click(s.find(".wiki-page .content-node .block-menu-button"))
    s.click(by_role(s, "menuitem", "Remind me…"))
    s.wait_for(f"return !!{TIME_FIELD}", "dialog[open]")
    settle(s, 0.3)
    keyboard("in the dialog", "<Tab>", "<ctrl+a>", tomorrow, "<Tab>", "<Tab>")
    type_time(s, "1745", "<Return>")
    s.wait_for("return !document.querySelector('dialog[open]')", timeout=10)
    check(stored_time(s, "in the dialog") == "17:45",
          f"Remind me stores a typed 1745 as 17:45 ({stored_time(s, 'in the dialog')})")


def shot(s, folder, name):
    settle_frames(s)
    with open(os.path.join(folder, f"{name}.png"), "wb") as file:
        file.write(s.screenshot())


def run_each(s, work, checks, runs):
    """Runs each (test, args) of `runs` in turn: one that fails is a failed check with a screenshot
    in `work`, and Escape closes what it left open, so the next starts from the page."""
    for test, args in runs:
        try:
            test(*args)
        except Exception as error:
            checks(False, f"{test.__name__}: {type(error).__name__}: {error}")
            shot(s, work, test.__name__)
            keyboard("<Escape>")


# ---- words right after a create dialog ----

WORDS = "agreed to pour on friday"


def test_create_dialogs(app, project):
    s = app.session
    made = (
        ("wiki", "New page", "site map", "list_wiki_pages", "title", ".wiki-page[data-page]", "editor"),
        ("meetings", "New note", "retro", "list_meetings", "title", ".record-detail[data-meeting]", "editor"),
        ("topics", "New topic", "pouring", "list_topics", "name", ".record-detail[data-topic]", "editor"),
        ("actors", "New person", "imre", "list_actors", "name", ".person-form[data-person]", "input"),
    )
    for section, opener, title, lister, key, scope, kind in made:
        go(s, f"#/project/{project}/{section}")
        button = by_role(s, "button", opener)
        settle(s, 0.3)
        focus_on(s, button)
        # Whether the New button holds the focus, where a key could reach it, once its dialog is open.
        s.execute("const [button] = arguments; window.backToOpener = false;"
                  "document.addEventListener('focusin', (e) => {"
                  " if (e.target !== button || !document.querySelector('dialog')) return;"
                  " setTimeout(() => { if (document.activeElement === button) window.backToOpener = true; }, 0);"
                  "}, true);",
                  {ELEMENT_KEY: button})
        keyboard("<Return>", 0.4, title, "<Return>", AFTER_ENTER, WORDS)
        settle(s, 1.5)
        records = [r for r in invoke(s, lister, {"projectId": project}) if r[key].startswith(title)]
        dialog = s.execute("const d = document.querySelector('dialog[open]'); return d && d.textContent.slice(0, 80);")
        state = s.execute("const [scope] = arguments; const a = document.activeElement;"
                          "const inside = a && a.closest(scope);"
                          "return { inside: !!inside, text: a && (a.isContentEditable ? a.textContent : a.value) };",
                          scope)
        text = (state["text"] or "").strip()
        back = s.execute("return window.backToOpener")
        check(not back, f"{opener}: the focus never goes back to {opener} between Enter and the new record")
        ok = (len(records) == 1 and dialog is None and state["inside"]
              and (text == WORDS if kind == "editor" else text == f"{title}{WORDS}"))
        check(ok, f"{opener}: Enter, then words at 80 wpm go into the new record "
                  f"({len(records)} made, dialog {dialog!r}, focus {focused(s)!r}, text {text!r})")
        if dialog:
            keyboard("<Escape>")
            settle(s)


# ---- the focus never falls to the page ----

def test_focus_kept(app, project, task, topic):
    s = app.session

    go(s, f"#/project/{project}/deadlines")
    day = by_role(s, "textbox", "Day")
    name = by_role(s, "textbox", "Name")
    focus_on(s, name)
    keyboard("beta release")
    focus_on(s, day)
    presses = 0
    for presses in range(1, 20):
        keyboard("<Tab>")
        if focused(s) == "button Create deadline":
            break
    check(focused(s) == "button Create deadline" and presses <= 3,
          f"Create deadline is {presses} Tab presses after the Day field ({focused(s)})")
    keyboard("<Return>", AFTER_ENTER)
    settle(s, 1)
    made = [d for d in invoke(s, "list_deadlines", {"projectId": project}) if d["name"] == "beta release"]
    check(len(made) == 1 and focused(s) == "input Name",
          f"after Enter on Create deadline the focus is in Name, for the next ({len(made)} made, {focused(s)})")

    go(s, f"#/project/{project}/tasks")
    adds = s.wait_for("return [...document.querySelectorAll('.board-column-head button')];", timeout=20)
    focus_on(s, adds[-1][ELEMENT_KEY])
    label = focused(s)
    keyboard("<Return>", 0.3, "<Escape>")
    settle(s)
    check(focused(s) == label, f"Escape from an empty column's new task goes back to its Add button ({focused(s)})")

    go(s, "#/settings/backups")
    create = by_role(s, "button", "Create a backup")
    focus_on(s, create)
    keyboard("<Return>")
    s.wait_for("return document.querySelectorAll('.backup-name').length === 1", timeout=30)
    settle(s)
    check(focused(s) == "button Create a backup", f"after Create a backup the focus stays on it ({focused(s)})")
    backup = s.execute("return document.querySelector('.backup-name').textContent")
    focus_on(s, by_role(s, "button", f"Restore {backup}"))
    keyboard("<Return>", 0.5)
    s.wait_for("return !!document.querySelector('dialog[open]')")
    s.execute("[...document.querySelectorAll('dialog[open] button')].find((b) => b.textContent === 'Restore').focus()")
    keyboard("<Return>")
    s.wait_for("return !document.querySelector('dialog[open]') && document.querySelectorAll('.backup-name').length === 2",
               timeout=60)
    settle(s, 1.5)
    now = focused(s)
    check(now in (f"button Restore {backup}", "button Create a backup"),
          f"after Restore the focus is on the backups' controls ({now})")

    go(s, f"#/project/{project}/tasks/{task}")
    first = by_role(s, "button", "Delete: first item", timeout=20)
    focus_on(s, first)
    keyboard("<Return>")
    settle(s, 1)
    check(focused(s) == "li second item",
          f"after deleting a checklist item the focus is on the next item itself ({focused(s)})")
    focus_on(s, by_role(s, "button", "Delete: second item"))
    keyboard("<Return>")
    settle(s, 1)
    check(focused(s) == "h3 Checklist",
          f"after deleting the last item the focus is on the checklist's heading ({focused(s)})")

    go(s, f"#/project/{project}/topics/{topic}")
    remove = by_role(s, "button", "Remove the link to site map", timeout=20)
    focus_on(s, remove)
    keyboard("<Return>")
    settle(s, 1)
    check(focused(s) == "button Add link", f"after removing the only topic link the focus is on Add link ({focused(s)})")

    go(s, "#/settings/appearance")
    checked = s.wait_for("return document.querySelector('.theme-choice input:checked');", timeout=10)
    focus_on(s, checked[ELEMENT_KEY])
    rings = []
    for key in ("<Right>", "<Right>", "<Left>"):
        keyboard(key)
        settle(s, 0.3)
        rings.append(s.execute("const a = document.activeElement;"
                               "return a.name === 'theme' ? getComputedStyle(a.nextElementSibling).outlineStyle : 'none';"))
    check(all(ring != "none" for ring in rings), f"the theme choice the arrows are on keeps its ring ({rings})")
    invoke(s, "set_theme", {"name": "default"})


def main():
    tessel = os.path.abspath(sys.argv[1])
    no_key_repeat()
    with work_folder("tessel-typed-keys-", check) as work:
        shots = sys.argv[2] if len(sys.argv) > 2 else work
        os.makedirs(shots, exist_ok=True)
        app = App(tessel, work, "home")
        s = app.session
        try:
            invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
            project = invoke(s, "create_project", {"name": "Typing"})["id"]
            invoke(s, "set_project_sections", {"id": project, "sections": [
                "wiki", "meetings", "topics", "actors", "deadlines"]})
            page = invoke(s, "create_wiki_page", {"projectId": project, "parentPageId": "", "title": "Notes"})["id"]
            task = invoke(s, "create_task", {"projectId": project, "title": "Pour", "startNow": False})["id"]
            for text in ("first item", "second item"):
                invoke(s, "add_checklist_item", {"taskId": task, "text": text})
            topic = invoke(s, "create_topic", {"projectId": project, "name": "Linked", "description": ""})["id"]
            invoke(s, "add_topic_link", {"topicId": topic, "resourceId": page, "resourceType": "wiki",
                                         "resourceTitle": "site map"})
            s.reload()
            s.wait_for("return !!document.querySelector('#project-list .project')", timeout=30)
            run_each(s, work, check, ((test_time_field, (app, project, page, shots)),
                                      (test_create_dialogs, (app, project)),
                                      (test_focus_kept, (app, project, task, topic))))
        finally:
            app.close()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
