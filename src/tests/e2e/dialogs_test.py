"""Every dialog of the page closes on the first Escape and gives the focus back to the control that
opened it: each is opened from its control as a person does (a field in it typed into where it has
one), Escape is pressed once, and the focus is looked at. Tessel runs under Xvfb through WebDriver,
finding controls by role and accessible name.

    python3 on_screen.py python3 dialogs_test.py PATH/TO/tessel
"""

import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_faults_test import Workspace, settled  # noqa: E402
from page_test import go, invoke, run_on_app  # noqa: E402
from time_views_test import element  # noqa: E402
from webdriver import Checks, WebDriverError, by_role, press, role_present  # noqa: E402

check = Checks()

OPEN_DIALOG = "const d = document.querySelector('dialog[open]'); return d && d.getAttribute('aria-labelledby') && " \
              "document.getElementById(d.getAttribute('aria-labelledby'))?.textContent || (d && d.getAttribute('aria-label'));"

FOCUSED = """
const e = document.activeElement;
if (!e || e === document.body) return "the page body";
return `${e.tagName.toLowerCase()} ${JSON.stringify(e.getAttribute("aria-label") || e.textContent.trim().slice(0, 40))}`;
"""


def test_escape_everywhere(app, ws):
    s = app.session
    p = ws.project
    today = datetime.date.today().isoformat()
    invoke(s, "create_standup", {"projectId": p, "day": today})
    page = next(w["id"] for w in invoke(s, "list_wiki_pages", {"projectId": p}) if w["title"] == "Floor plan")
    note = invoke(s, "create_meeting", {"projectId": p, "title": "Kick-off", "dateIso": "2031-03-01"})["id"]
    person = invoke(s, "create_actor", {"projectId": p, "name": "Ada", "lastName": "Byron"})["id"]
    thread = invoke(s, "create_thread", {"topicId": ws.topic, "name": "Menu"})["id"]
    invoke(s, "add_message", {"threadId": thread, "body": "Soup first", "author": "Ada Byron"})
    s.reload()

    def button(route, name, exact=True, then=None):
        def reach():
            go(s, route)
            if then:
                then()
            return by_role(s, "button", name, exact=exact, timeout=15)
        return reach

    def open_task():
        s.click(by_role(s, "button", "Checked"))
        by_role(s, "complementary", "Task details: Checked")

    def open_panel():
        if not role_present(s, "heading", "Reminders"):
            s.click(by_role(s, "button", "Reminders", exact=False))
        by_role(s, "heading", "Reminders")

    def block_menu():
        """A block's menu on the wiki page, once the page holds a block; the dialog is opened from
        one of its entries, and the focus comes back to the menu's button."""
        go(s, f"#/project/{p}/wiki/{page}")
        s.wait_for("return !!document.querySelector('.wiki-page .rich-text')", timeout=15)
        settled(s)
        if not s.execute("return !!document.querySelector('.wiki-page .content-node .block-menu-button')"):
            s.click(s.find(".wiki-page .rich-text"))
            press(s, "Seating plan")
        s.wait_for("return !!document.querySelector('.wiki-page .content-node .block-menu-button')", timeout=15)
        settled(s)
        return s.find(".wiki-page .content-node .block-menu-button")

    def from_menu(entry):
        def open_it(opener):
            s.click(opener)
            s.click(by_role(s, "menuitem", entry))
        return open_it

    def switcher_opener():
        go(s, "#/")
        link = by_role(s, "link", "Overview")
        s.execute("arguments[0].focus()", element(link))
        return link

    board = f"#/project/{p}/tasks"
    topic = f"#/project/{p}/topics/{ws.topic}"
    cases = [
        # (what, how the opener is reached, how it opens the dialog: a click when None, text to type)
        ("Groups", button(board, "Groups…"), None, "Garden"),
        ("Statuses", button(board, "Statuses…"), None, "Review"),
        ("a task's deletion", button(board, "Delete task", then=open_task), None, None),
        ("a reminder's deletion", button("#/", "Delete “Call the caterer”", then=open_panel), None, None),
        ("New page", button(f"#/project/{p}/wiki", "New page"), None, "Seating"),
        ("a page's deletion", button(f"#/project/{p}/wiki/{page}", "Delete page"), None, None),
        ("Remind me on a block", block_menu, from_menu("Remind me…"), "Call"),
        ("a block's deletion", block_menu, from_menu("Delete block"), None),
        ("New topic", button(f"#/project/{p}/topics", "New topic"), None, "Parking"),
        ("Close topic", button(topic, "Close topic…"), None, "Agreed"),
        ("a topic's deletion", button(topic, "Delete topic"), None, None),
        ("Link a record", button(topic, "Add link"), None, "Floor"),
        ("a thread's deletion", button(f"{topic}/{thread}", "Delete thread"), None, None),
        ("a message's deletion", button(f"{topic}/{thread}", "Delete the message from Ada Byron", exact=False),
         None, None),
        ("New meeting note", button(f"#/project/{p}/meetings", "New note"), None, "Retro"),
        ("a meeting note's deletion", button(f"#/project/{p}/meetings/{note}", "Delete note"), None, None),
        ("New person", button(f"#/project/{p}/actors", "New person"), None, "Grace"),
        ("a person's deletion", button(f"#/project/{p}/actors/{person}", "Delete person"), None, None),
        ("a deadline's deletion", button(f"#/project/{p}/deadlines", "Delete “Opening”"), None, None),
        ("a standup's deletion", button(f"#/project/{p}/standups", "Delete…"), None, None),
        ("a project's deletion", button(f"#/project/{p}/home", "Delete project…"), None, None),
        ("a backup's restore", button("#/settings/backups", "Restore backup-", exact=False), None, None),
        ("a backup's deletion", button("#/settings/backups", "Delete backup-", exact=False), None, None),
        ("the demonstration data", button("#/settings/demo", "Add demonstration data…"), None, None),
        ("erasing the data", button("#/settings/erase", "Erase all data…"), None, None),
        ("the shortcut sheet", button("#/", "Shortcuts"), None, None),
        ("the quick switcher", switcher_opener, lambda opener: press(s, "control+k"), "Floor"),
    ]
    for what, reach, open_it, typed in cases:
        try:
            opener = reach()
            settled(s)
            (open_it or s.click)(opener)
            title = s.wait_for(OPEN_DIALOG, timeout=15)
            if typed:
                # What was typed stays in the field that takes Escape before the dialog does.
                s.wait_for("const d = document.querySelector('dialog[open]');"
                           "return d.contains(document.activeElement) && document.activeElement.matches('input, textarea');")
                press(s, typed)
            press(s, "escape")
            try:
                s.wait_for("return !document.querySelector('dialog[open]')", timeout=2)
                closed = True
            except WebDriverError:
                closed = False
            check(closed, f"the first Escape closes {what} ({title!r})")
            if not closed:
                continue
            back = s.execute("return document.activeElement === arguments[0]", element(opener))
            check(back, f"closing {what} gives the focus back to its control (it is on {s.execute(FOCUSED)})")
        except Exception as error:  # one failing case ends itself, not the others
            check(False, f"Escape from {what}: {type(error).__name__}: {error}")
        finally:
            # Each case starts from a page of its own.
            go(s, "#/")
            s.reload()
            s.wait_for("return !!document.querySelector('#project-list .project')", timeout=30)


def main():
    def test_dialogs(app):
        test_escape_everywhere(app, Workspace(app))

    return run_on_app(check, "tessel-dialogs-", test_dialogs)


if __name__ == "__main__":
    sys.exit(main())
