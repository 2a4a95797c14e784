"""What a person enters waits for nothing and goes nowhere else, pressed on the X server's real
keyboard (xdotool) at about 80 words a minute:

- a sentence typed in a meeting note after saves recover (its folder read-only, then writable
  again) is in the note's file after the typing pause, with no Retry; the failure's notice names
  the folder and says what to do in words, the system's own text kept under a disclosure
  (screenshots in each theme go to the shots folder);
- an Undo notice the pointer rests on for 10 s stays, and its Undo works; Ctrl+Z with nothing to
  undo says so on screen;
- after Ctrl+, and after deleting a wiki page or a project the focus is on a control (with its
  ring) where the next step is; Enter twice on a checklist item's Delete removes one item, the
  focus on the next item itself, and Ctrl+Z brings the item back;
- the reminder's time field reads times as people write them ("9.30", "9h30", "9:30am",
  "9:30 pm", "09 30", "9"), reads them back as HH:MM, and a moment already gone today is not set
  but offered for tomorrow (screenshots of the field in each theme).

Tessel runs under Xvfb (DISPLAY), driven by WebDriver for everything but the typing and pointing.

    python3 on_screen.py python3 entries_test.py PATH/TO/tessel [SHOTS_FOLDER]
"""

import datetime
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import App, go, invoke  # noqa: E402
from typed_keys_test import keyboard, no_key_repeat, run_each, shot  # noqa: E402
from webdriver import ELEMENT_KEY, Checks, by_role, settle_frames, work_folder  # noqa: E402

check = Checks()

THEMES = ("default", "neon", "paper")

# What has the focus, and whether it shows its ring.
FOCUSED = r"""
const a = document.activeElement;
if (!a || a === document.body || a === document.documentElement) return { name: "the page's body", ring: false };
const name = a.getAttribute('aria-label') || (a.labels && a.labels[0] && a.labels[0].textContent.trim())
  || (a.textContent || '').replace(/\s+/g, ' ').trim().slice(0, 60);
return { name: `${a.tagName.toLowerCase()} ${name}`, ring: a.matches(':focus-visible') };
"""


def focused(s):
    return s.execute(FOCUSED)


def until(condition, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


def focus_on(s, reference):
    s.execute("arguments[0].focus()", {ELEMENT_KEY: reference})


def point_at(s, reference):
    """Rests the pointer on the element, through WebDriver's pointer (the page sees a real move)."""
    s.driver.request("POST", s._path("/actions"), {"actions": [{
        "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
        "actions": [{"type": "pointerMove", "duration": 0, "origin": {ELEMENT_KEY: reference}, "x": 0, "y": 0}]}]})


def toasts(s):
    return s.execute("return [...document.querySelectorAll('.toast-confirmation .toast-text')].map((t) => t.textContent)")


# ---- saves that recover ----

class ReadOnlyFolder:
    """Makes a folder refuse every new file, root included, as a read-only folder does for its
    owner: the immutable attribute (chattr +i) gives "Operation not permitted"."""

    def __init__(self, path):
        self.path = path

    def __enter__(self):
        subprocess.run(["chattr", "+i", self.path], check=True)
        return self

    def __exit__(self, *exc):
        subprocess.run(["chattr", "-i", self.path], check=True)


EDITOR = ".record-detail .content-tree:not(.content-loading) .rich-text"


def typed_in_note(app, project, note, checks):
    """Opens the meeting note, types a first sentence and waits until it is stored; returns the
    note's folder and a reading of its stored content."""
    s = app.session
    folder = os.path.join(app.data, project, "meetings")
    note_file = os.path.join(folder, f"{note}.json")

    def stored():
        with open(note_file, encoding="utf-8") as file:
            return json.dumps(json.load(file).get("nodes"))

    go(s, f"#/project/{project}/meetings/{note}")
    s.wait_for(f"return !!document.querySelector({EDITOR!r})", timeout=20)
    s.execute(f"document.querySelector({EDITOR!r}).focus()")
    keyboard("Agreed.")
    checks(until(lambda: "Agreed." in stored()), "the first sentence is stored")
    return folder, stored


def test_saves_recover(app, project, shots):
    s = app.session
    note = invoke(s, "create_meeting", {"projectId": project, "title": "Site visit",
                                        "dateIso": "2026-01-05"})["id"]
    folder, stored = typed_in_note(app, project, note, check)
    with ReadOnlyFolder(folder):
        keyboard(" Bring boots.")
        by_role(s, "button", "Retry", timeout=15)
        notice = s.wait_for("const e = document.getElementById('error'); return !e.hidden && {"
                            " shown: e.querySelector('.toast-text').textContent,"
                            " system: document.getElementById('error-text').textContent,"
                            " open: !!e.querySelector('details')?.open };")
        check("“meetings” is read-only" in notice["shown"] and "Make it writable" in notice["shown"]
              and "/" not in notice["shown"],
              f"the failure names the folder and says what to do, without the path ({notice['shown']!r})")
        check(notice["system"].endswith("Operation not permitted (os error 1)") and not notice["open"],
              f"the system's own text is kept under a closed disclosure ({notice['system']!r})")
        for theme in THEMES:
            s.execute("document.documentElement.dataset.theme = arguments[0]", theme)
            shot(s, shots, f"save-failure-{theme}")
        if s.execute("return !!document.querySelector('#error details')"):
            s.execute("document.querySelector('#error details').open = true")
            shot(s, shots, "save-failure-details")
            s.execute("document.querySelector('#error details').open = false")
        s.execute("document.documentElement.dataset.theme = arguments[0]", THEMES[0])
    # Writable again: what is typed next is stored after its pause, with what the failure kept.
    s.execute(f"document.querySelector({EDITOR!r}).focus()")
    keyboard(" And gloves.")
    check(until(lambda: "Agreed. Bring boots. And gloves." in stored(), timeout=8),
          f"after the typing pause both sentences are in the note's file, no Retry pressed ({stored()})")
    status = s.execute("const p = document.querySelector('.record-detail .save-problem'); return p && p.textContent")
    check(status is None, f"and the note no longer says it is not saved ({status!r})")


# ---- an Undo notice pointed at ----

def test_undo_notice_held(app, project):
    s = app.session
    go(s, f"#/project/{project}/home")
    s.click(by_role(s, "button", "Rename", timeout=20))
    keyboard("<ctrl+a>", "Orchard", "<Return>")
    s.wait_for("return [...document.querySelectorAll('.toast-confirmation')]"
               ".some((t) => t.textContent.includes('Orchard') && t.querySelector('button'))", timeout=10)
    undo = s.execute("return [...document.querySelectorAll('.toast-confirmation')]"
                     ".find((t) => t.textContent.includes('Orchard')).querySelector('button')")
    point_at(s, undo[ELEMENT_KEY])
    # The confirmation would go after 6 s: pointed at, it stays (the 10 s are what is tested).
    time.sleep(10)
    shown = toasts(s)
    check(any("Orchard" in text for text in shown), f"pointed at for 10 s, the Undo notice stays ({shown})")
    s.click(undo[ELEMENT_KEY])
    check(until(lambda: [p["name"] for p in invoke(s, "list_projects") if p["id"] == project] == ["Typing"]),
          "its Undo puts the old name back")
    s.driver.request("POST", s._path("/actions"), {"actions": [{
        "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
        "actions": [{"type": "pointerMove", "duration": 0, "origin": "viewport", "x": 5, "y": 5}]}]})
    s.execute("document.activeElement?.blur()")
    keyboard("<ctrl+z>")
    check(until(lambda: any(text == "Nothing to undo" for text in toasts(s))),
          f"Ctrl+Z with nothing to undo says so on screen ({toasts(s)})")


# ---- where the focus goes ----

def test_focus(app, project, page, task, doomed):
    s = app.session

    go(s, f"#/project/{project}/home")
    s.wait_for("return !!document.querySelector('.project-home')", timeout=20)
    s.execute("document.activeElement?.blur()")
    keyboard("<ctrl+comma>")
    check(until(lambda: focused(s)["name"] != "the page's body", 5), "Ctrl+, moves the focus")
    now = focused(s)
    first = s.execute("return document.activeElement === document.querySelector('.settings-body input[name=theme]:checked')")
    check(first and now["ring"], f"after Ctrl+, the focus is on the chosen theme, with its ring ({now})")

    go(s, f"#/project/{project}/wiki/{page}")
    focus_on(s, by_role(s, "button", "Delete page", timeout=20))
    keyboard("<Return>", 0.4)
    s.wait_for("return !!document.querySelector('dialog[open]')")
    s.execute("[...document.querySelectorAll('dialog[open] button')].find((b) => b.textContent === 'Delete page').focus()")
    keyboard("<Return>")
    check(until(lambda: page not in json.dumps(invoke(s, "list_wiki_pages", {"projectId": project}))),
          "the page is deleted")
    check(until(lambda: focused(s)["name"] != "the page's body" and not s.execute(
        "return !!document.querySelector('dialog[open]')"), 5), "the focus stays off the page's body")
    now = focused(s)
    check(now["name"] == "a Other page" and now["ring"],
          f"after deleting a wiki page the focus is on the list of pages, with its ring ({now})")

    go(s, f"#/project/{doomed}/home")
    focus_on(s, by_role(s, "button", "Delete project…", timeout=20))
    keyboard("<Return>", 0.4)
    s.wait_for("const b = [...document.querySelectorAll('dialog[open] button')]"
               ".find((b) => b.textContent === 'Delete project');"
               "if (!b || b.disabled) return false; b.focus(); return true;", timeout=15)
    keyboard("<Return>")
    check(until(lambda: doomed not in json.dumps(invoke(s, "list_projects"))), "the project is deleted")
    check(until(lambda: focused(s)["name"].startswith("a "), 5), "the focus goes to a project's card")
    now = focused(s)
    on_card = s.execute("return !!document.activeElement.closest('#project-list .project')")
    check(on_card and now["ring"], f"after deleting a project the focus is on the list of projects ({now})")

    go(s, f"#/project/{project}/tasks/{task}")
    first = by_role(s, "button", "Delete: first item", timeout=20)
    focus_on(s, first)
    keyboard("<Return>")
    check(until(lambda: checklist(s, task) == ["second item", "third item"], 5), "the first item is deleted")
    s.wait_for("return !document.querySelector('[aria-label=\"Delete: first item\"]')")
    settle_frames(s)
    keyboard("<Return>")
    time.sleep(1)  # a second deletion would have been sent by now
    items = checklist(s, task)
    check(items == ["second item", "third item"], f"Enter twice on Delete removes one item ({items})")
    now = focused(s)
    check(now["name"] == "li second item" and now["ring"],
          f"after the delete the focus is on the next item itself, with its ring ({now})")
    keyboard("<ctrl+z>")
    check(until(lambda: checklist(s, task)
                == ["first item", "second item", "third item"]), "Ctrl+Z brings the deleted item back")


def checklist(s, task):
    found = [t for t in invoke(s, "list_tasks") if t["id"] == task]
    return [item["text"] for item in (found[0].get("checklist") or [])] if found else None


# ---- the time field ----

TIME_FIELD = "document.querySelector('form.reminder-form .time-field input')"


def time_state(s):
    return s.execute(f"const f = {TIME_FIELD}; const hint = document.getElementById(f.getAttribute("
                     "'aria-describedby').split(' ')[0]);"
                     "return { value: f.value, invalid: f.getAttribute('aria-invalid') === 'true',"
                     " hint: hint && hint.textContent };")


def open_form(s):
    s.click(by_role(s, "button", "New reminder"))
    s.wait_for("return document.activeElement === document.querySelector('form.reminder-form input')")


def stored_reminder(s, message):
    found = [r for r in invoke(s, "list_reminders") if r["message"] == message]
    return found[0]["triggerAt"] if len(found) == 1 else f"{len(found)} reminders"


def test_time_field(app, project, shots):
    s = app.session
    go(s, f"#/project/{project}/home")
    s.wait_for("return !!document.querySelector('.project-home')", timeout=20)
    if s.execute("return document.querySelector('.bell').getAttribute('aria-expanded')") != "true":
        s.click(s.find(".bell"))
    tomorrow = (datetime.date.today() + datetime.timedelta(days=1)).isoformat()
    for typed, wanted in (("9.30", "09:30"), ("9h30", "09:30"), ("9:30am", "09:30"), ("9:30 pm", "21:30"),
                          ("09 30", "09:30"), ("9", "09:00")):
        open_form(s)
        # The message, the day (tomorrow, so the moment is ahead), then Tab past Choose day to Time.
        keyboard(f"at {typed}", "<Tab>", "<ctrl+a>", tomorrow, "<Tab>", "<Tab>", "<ctrl+a>", typed)
        state = time_state(s)
        check(not state["invalid"] and state["hint"] == wanted,
              f"typed {typed!r}, the field reads it back as {wanted} ({state})")
        if typed == "9:30 pm":
            for theme in THEMES:
                s.execute("document.documentElement.dataset.theme = arguments[0]", theme)
                shot(s, shots, f"time-field-{theme}")
            s.execute("document.documentElement.dataset.theme = arguments[0]", THEMES[0])
        keyboard("<Return>")
        check(until(lambda: stored_reminder(s, f"at {typed}")[:16] == f"{tomorrow}T{wanted}", 5),
              f"typed {typed!r}, the reminder is stored at {wanted} ({stored_reminder(s, f'at {typed}')})")

    # A moment gone today, the day left as today: not set, but offered for tomorrow.
    now = datetime.datetime.now()
    if now.hour == 0 and now.minute < 2:
        time.sleep(120)
        now = datetime.datetime.now()
    gone = (now - datetime.timedelta(minutes=1)).strftime("%H:%M")
    today = now.date().isoformat()
    open_form(s)
    keyboard("gone", "<Tab>", "<ctrl+a>", today, "<Tab>", "<Tab>", "<ctrl+a>", gone.replace(":", ""), "<Return>")
    time.sleep(1)  # a reminder set by the Enter would be listed by now
    check(stored_reminder(s, "gone") == "0 reminders", f"a moment gone is not set ({stored_reminder(s, 'gone')})")
    said = s.execute("const p = document.querySelector('form.reminder-form .reminder-passed'); return p && p.textContent")
    check(said is not None and f"{gone} today has already passed." in said and f"Tomorrow at {gone}" in said,
          f"the form says the moment has passed and offers tomorrow ({said!r})")
    shot(s, shots, "time-passed")
    s.click(by_role(s, "button", f"Tomorrow at {gone}"))
    day = s.execute("return document.querySelector('form.reminder-form .day-field input').value")
    check(day == tomorrow, f"the offer moves the day to tomorrow ({day})")
    check(until(lambda: focused(s)["name"] == "button Set reminder", 3), f"and Set reminder is next ({focused(s)})")
    keyboard("<Return>")
    check(until(lambda: stored_reminder(s, "gone")[:16] == f"{tomorrow}T{gone}", 5),
          f"set, it is stored for tomorrow at {gone} ({stored_reminder(s, 'gone')})")


def main():
    tessel = os.path.abspath(sys.argv[1])
    no_key_repeat()
    with work_folder("tessel-entries-", check) as work:
        shots = sys.argv[2] if len(sys.argv) > 2 else work
        os.makedirs(shots, exist_ok=True)
        app = App(tessel, work, "home")
        s = app.session
        try:
            invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
            project = invoke(s, "create_project", {"name": "Typing"})["id"]
            doomed = invoke(s, "create_project", {"name": "Short lived"})["id"]
            invoke(s, "set_project_sections", {"id": project, "sections": ["wiki", "meetings"]})
            invoke(s, "create_wiki_page", {"projectId": project, "parentPageId": "", "title": "Other page"})
            page = invoke(s, "create_wiki_page", {"projectId": project, "parentPageId": "", "title": "Zz gone"})["id"]
            task = invoke(s, "create_task", {"projectId": project, "title": "Pour", "startNow": False})["id"]
            for text in ("first item", "second item", "third item"):
                invoke(s, "add_checklist_item", {"taskId": task, "text": text})
            s.reload()
            s.wait_for("return !!document.querySelector('#project-list .project')", timeout=30)
            run_each(s, work, check, ((test_saves_recover, (app, project, shots)),
                                      (test_undo_notice_held, (app, project)),
                                      (test_focus, (app, project, page, task, doomed)),
                                      (test_time_field, (app, project, shots))))
        finally:
            app.close()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
