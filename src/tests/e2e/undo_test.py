"""Ctrl+Z wherever Undo is offered: outside a text field the key takes back the latest change still
open, whichever view offered it, and the stored file holds what it held before; on the board the
focus stays on the card that was moved back; with nothing left it says so. Tessel runs under Xvfb
through WebDriver, finding controls by role and accessible name.

    python3 on_screen.py python3 undo_test.py PATH/TO/tessel
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_test import card, focus, saved, wait_titles  # noqa: E402
from page_test import go, invoke, run_on_app, wait_for_theme  # noqa: E402
from webdriver import Checks, WebDriverError, by_role, press  # noqa: E402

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
    s.click(by_role(s, "button", "Rename"))
    press(s, "control+a", "Orchard", "enter")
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
    press(s, "control+z")
    check(wait_for_theme(s, "default"), "Ctrl+Z on the theme's radio button takes the theme back")

    # In a text field the key is the field's own: nothing stored changes.
    go(s, f"#/project/{project}/home")
    s.click(by_role(s, "button", "Rename"))
    press(s, "control+a", "Kitchen garden", "enter")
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

    # The rename of the home is still open to undo; once everything is taken back the key says so.
    press(s, "control+z")
    saved(s)
    check(stored_name(app, project) == "Garden", "the next Ctrl+Z takes back the rename made before")
    press(s, "control+z")
    check(wait_live(s, "Nothing to undo"), "with nothing left, Ctrl+Z says there is nothing to undo")


def main():
    return run_on_app(check, "tessel-undo-", test_undo)


if __name__ == "__main__":
    sys.exit(main())
