"""Ctrl+Z wherever Undo is offered: outside a text field the key takes back the latest change still
open, whichever view offered it, and the stored file holds what it held before; on the board the
focus stays on the card that was moved back; with nothing left it says so. Tessel runs under Xvfb
through WebDriver, finding controls by role and accessible name.

    python3 on_screen.py python3 undo_test.py PATH/TO/tessel
"""

import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_test import card, focus, saved, wait_titles  # noqa: E402
from editor_test import element  # noqa: E402
from page_test import go, invoke, run_on_app, wait_for_theme  # noqa: E402
from webdriver import Checks, WebDriverError, by_role, click_and_press, press, settle_frames  # noqa: E402

check = Checks()

FOCUSED = """
const e = document.activeElement;
if (!e || e === document.body) return "the page body";
return `${e.tagName.toLowerCase()} ${JSON.stringify(e.getAttribute("aria-label") || e.textContent.trim().slice(0, 40))}`;
"""

LIVE = "return document.querySelector('[role=status][aria-live]').textContent"


def stored_name(app, project_id):
    with open(os.path.join(app.data, project_id, "project.json"), encoding="utf-8") as file:
        return json.load(file)["name"]


def wait_live(s, text):
    try:
        s.wait_for(f"{LIVE} === arguments[0]", text)
        return True
    except WebDriverError:
        return False


def test_undo(app):
    s = app.session
    invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
    project = invoke(s, "create_project", {"name": "Garden"})["id"]
    for title in ("Sow the peas", "Water the beds"):
        invoke(s, "create_task", {"projectId": project, "title": title, "startNow": False})
    s.reload()

    # A rename on the project's home, taken back with the key once the field has gone.
    go(s, f"#/project/{project}/home")
    click_and_press(s, by_role(s, "button", "Rename"), "control+a", "Orchard", "enter")
    by_role(s, "heading", "Orchard")
    saved(s)
    check(stored_name(app, project) == "Orchard", "the rename is stored")
    s.execute("document.activeElement?.blur()")
    press(s, "control+z")
    by_role(s, "heading", "Garden")
    saved(s)
    check(stored_name(app, project) == "Garden", "Ctrl+Z on the home puts the old name back in project.json")
    check(wait_live(s, "Undone: Project renamed to “Orchard”"), "and says what it took back")

    # A theme chosen on a radio button: the key is the page's there, not the field's.
    go(s, "#/settings/appearance")
    radio = s.find("input[name=theme][value=paper]")
    s.click(radio)
    check(wait_for_theme(s, "paper"), "the theme is changed")
    # The key takes back what the person was offered: the confirmation with Undo shows once stored.
    check(until(lambda: toast_shown(s, "Theme changed to Paper")), "the theme's change offers Undo")
    press(s, "control+z")
    check(wait_for_theme(s, "default"), "Ctrl+Z on the theme's radio button takes the theme back")

    # In a text field the key is the field's own: nothing stored changes.
    go(s, f"#/project/{project}/home")
    click_and_press(s, by_role(s, "button", "Rename"), "control+a", "Kitchen garden", "enter")
    by_role(s, "heading", "Kitchen garden")
    saved(s)
    go(s, f"#/project/{project}/tasks")
    search = by_role(s, "textbox", "Filter by title")
    s.click(search)
    press(s, "control+z")
    saved(s)
    check(stored_name(app, project) == "Kitchen garden", "Ctrl+Z in a text field leaves the stored name")
    s.execute("document.activeElement?.blur()")

    # On the board: a card moved with Alt+Right and taken back keeps the keyboard.
    wait_titles(s, "To do", ["Sow the peas", "Water the beds"])
    focus(s, card(s, "Sow the peas"))
    press(s, "alt+right")
    wait_titles(s, "Doing", ["Sow the peas"])
    saved(s)
    press(s, "control+z")
    wait_titles(s, "To do", ["Sow the peas", "Water the beds"])
    saved(s)
    try:
        s.wait_for("return document.activeElement?.textContent === 'Sow the peas'", timeout=5)
    except WebDriverError:
        pass
    where = s.execute(FOCUSED)
    check(where == 'button "Sow the peas"', f"after Ctrl+Z on the board the focus is on the card ({where})")

    # A card deleted through its question: the question stays until the backend has answered, then
    # the focus goes to the card below; the file is gone and nothing is left to take it back.
    tasks = {t["title"]: t["id"] for t in invoke(s, "list_tasks")}
    press(s, "\ue017")  # the Delete key
    by_role(s, "dialog", "Delete this task?")
    s.click(by_role(s, "button", "Delete"))
    s.wait_for("return !document.querySelector('dialog[open]')")
    wait_titles(s, "To do", ["Water the beds"])
    saved(s)
    where = s.execute(FOCUSED)
    check(where == 'button "Water the beds"', f"after a delete the focus is on the card below ({where})")
    gone = not os.path.exists(os.path.join(app.data, "tasks", f"{tasks['Sow the peas']}.json"))
    check(gone, "the deleted task's file is gone")

    # A delete offers no Undo: the key then takes back nothing, not the rename made before it.
    press(s, "control+z")
    check(wait_live(s, "Nothing to undo"), "after a change without Undo, Ctrl+Z says there is nothing to undo")
    saved(s)
    check(stored_name(app, project) == "Kitchen garden", "and the rename made before it stays")


def until(condition, timeout=15):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)
    return True


def toast_shown(s, text):
    return s.execute("return [...document.querySelectorAll('.toast-confirmation .toast-text')]"
                     ".some((t) => t.textContent === arguments[0])", text)


def question_text(s, button, dialog, keep):
    s.click(by_role(s, "button", button))
    shown = s.execute("return arguments[0].textContent", element(by_role(s, "dialog", dialog)))
    s.click(by_role(s, "button", keep))
    s.wait_for("return !document.querySelector('dialog[open]')")
    return shown


def test_only_what_was_offered(app):
    """Ctrl+Z takes back only the change whose Undo shows, and "Undone" is said only when it was."""
    s = app.session
    project = invoke(s, "create_project", {"name": "Venue"})["id"]
    invoke(s, "set_project_sections", {"id": project, "sections": ["wiki", "meetings", "topics", "deadlines"]})
    task = invoke(s, "create_task", {"projectId": project, "title": "Book the hall", "startNow": False})["id"]
    meeting = invoke(s, "create_meeting", {"projectId": project, "title": "Kick-off", "dateIso": "2031-03-01"})["id"]
    page = invoke(s, "create_wiki_page", {"projectId": project, "parentPageId": "", "title": "Plan"})["id"]
    invoke(s, "create_wiki_page", {"projectId": project, "parentPageId": page, "title": "Floor"})
    topic = invoke(s, "create_topic", {"projectId": project, "name": "Caterer", "description": ""})["id"]
    invoke(s, "create_deadline", {"projectId": project, "name": "d9", "dateIso": "2031-05-01T00:00:00Z",
                                  "description": ""})
    s.reload()

    def priority():
        with open(os.path.join(app.data, "tasks", f"{task}.json"), encoding="utf-8") as file:
            return json.load(file)["priority"]

    # The deletes that cannot be undone say so in their question.
    go(s, f"#/project/{project}/wiki/{page}")
    shown = question_text(s, "Delete page", "Delete “Plan”?", "Keep the page")
    check("This cannot be undone." in shown, f"deleting a page with its subpages says it cannot be undone ({shown!r})")
    go(s, f"#/project/{project}/topics/{topic}")
    shown = question_text(s, "Delete topic", "Delete “Caterer”?", "Keep the topic")
    check("This cannot be undone." in shown, f"deleting a topic says it cannot be undone ({shown!r})")

    # A priority set on the board, then a meeting note deleted (no Undo): Ctrl+Z leaves the task be.
    go(s, f"#/project/{project}/tasks/{task}")
    select = s.find("#detail-priority")
    s.execute("arguments[0].value = 'high';"
              "arguments[0].dispatchEvent(new Event('change', { bubbles: true }));", element(select))
    check(until(lambda: priority() == "high"), "the priority is stored")
    go(s, f"#/project/{project}/meetings/{meeting}")
    shown = question_text(s, "Delete note", "Delete “Kick-off”?", "Keep the note")
    check("This cannot be undone." in shown, f"deleting a meeting note says it cannot be undone ({shown!r})")
    s.click(by_role(s, "button", "Delete note"))
    by_role(s, "dialog", "Delete “Kick-off”?")
    s.click(s.find("dialog[open] .button-danger"))
    s.wait_for("return !document.querySelector('dialog[open]')")
    saved(s)
    s.execute("document.activeElement?.blur()")
    press(s, "control+z")
    check(wait_live(s, "Nothing to undo"), "Ctrl+Z after deleting a meeting note has nothing to undo")
    saved(s)
    check(priority() == "high", f"and the priority set before it stays ({priority()})")

    # Once its confirmation is dismissed, a change is no longer the key's to take back.
    go(s, f"#/project/{project}/home")
    click_and_press(s, by_role(s, "button", "Rename"), "control+a", "Hall", "enter")
    by_role(s, "heading", "Hall")
    saved(s)
    s.execute("for (const toast of document.querySelectorAll('.toast-confirmation'))"
              "  if (toast.querySelector('.toast-text').textContent === arguments[0])"
              "    toast.querySelector('[aria-label=Dismiss]').click();", "Project renamed to “Hall”")
    s.wait_for("return ![...document.querySelectorAll('.toast-confirmation .toast-text')]"
               ".some((t) => t.textContent === arguments[0])", "Project renamed to “Hall”")
    s.execute("document.activeElement?.blur()")
    press(s, "control+z")
    check(wait_live(s, "Nothing to undo"), "Ctrl+Z once the Undo has gone has nothing to undo")
    check(stored_name(app, project) == "Hall", "and the rename stays")

    # An Undo the backend refuses says what went wrong, never "Undone".
    go(s, f"#/project/{project}/deadlines")
    s.click(by_role(s, "checkbox", "d9 done"))
    check(until(lambda: toast_shown(s, "“d9” marked done")), "marking the deadline done offers Undo")
    saved(s)
    folder = os.path.join(app.data, project, "deadlines")
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    s.execute("document.activeElement?.blur()")
    press(s, "control+z")
    error = s.wait_for("const t = document.querySelector('.toast-error:not([hidden]) .toast-text');"
                       "return t && t.textContent;")
    saved(s)
    settle_frames(s)
    live = s.execute(LIVE)
    check(not live.startswith("Undone"), f"a refused undo is not announced as done ({live!r}; error {error!r})")


def main():
    return run_on_app(check, "tessel-undo-", test_undo, test_only_what_was_offered)


if __name__ == "__main__":
    sys.exit(main())
