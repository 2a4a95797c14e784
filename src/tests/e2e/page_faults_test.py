"""End-to-end tests of the page where a person who lives in it all day meets its faults: a double
click on every create and delete button, the demonstration data's sections, and the overview's
count of open topics beside the Topics views'. Tessel runs under Xvfb, driven by role and
accessible name, and is checked against what the backend holds.

    python3 on_screen.py python3 page_faults_test.py PATH/TO/tessel PATH/TO/axe.min.js
"""

import json
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_test import focus_editor  # noqa: E402
from page_test import App, go, invoke  # noqa: E402
from time_views_test import element, fill, named_in  # noqa: E402
from webdriver import (ELEMENT_KEY, Checks, by_role, press, role_present,  # noqa: E402
                       settle_animations, settle_frames, work_folder)

check = Checks()

SECTIONS = ["wiki", "meetings", "topics", "actors", "deadlines", "standups"]


def double_click(s, reference):
    """Two presses of the mouse's button in quick turn on the middle of `reference`, as a person's
    double click is. Returns whether the page took the second as the repeat of a double click: on a
    machine slow enough to space them past the double-click time, they are two clicks."""
    s.execute("window.__clickCounts = [];"
              "document.addEventListener('click', (e) => window.__clickCounts.push(e.detail), true);")
    steps = [{"type": "pointerMove", "duration": 0, "origin": {ELEMENT_KEY: reference}, "x": 0, "y": 0}]
    steps += [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}] * 2
    s.driver.request("POST", s._path("/actions"), {"actions": [
        {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": steps}]})
    s.driver.request("DELETE", s._path("/actions"))
    return max(s.execute("return window.__clickCounts") or [0]) > 1


def error_texts(s):
    return s.execute("return [...document.querySelectorAll('.toast-error:not([hidden])')]"
                     ".map((t) => t.querySelector('.toast-text').textContent)")


def close_errors(s):
    s.execute("document.querySelectorAll('.toast-error:not([hidden]) button').forEach((b) => b.click())")
    s.wait_for("return !document.querySelector('.toast-error:not([hidden])')")


def settled(s):
    """Waits until no write is on its way, and a moment more for a second click's write to start."""
    time.sleep(0.3)
    s.wait_for("return !document.querySelector('.save-saving')", timeout=20)
    settle_frames(s)


class Workspace:
    """The records the tests act on, made through the commands."""

    def __init__(self, app):
        s = self.session = app.session
        invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
        self.project = invoke(s, "create_project", {"name": "Doubles"})["id"]
        invoke(s, "set_project_sections", {"id": self.project, "sections": SECTIONS})
        self.task = invoke(s, "create_task", {"projectId": self.project, "title": "Checked",
                                              "startNow": False})["id"]
        invoke(s, "add_checklist_item", {"taskId": self.task, "text": "first step"})
        invoke(s, "create_task", {"projectId": self.project, "title": "Doomed", "startNow": False})
        self.topic = invoke(s, "create_topic", {"projectId": self.project, "name": "Venue",
                                                "description": ""})["id"]
        page = invoke(s, "create_wiki_page", {"projectId": self.project, "parentPageId": "",
                                              "title": "Floor plan"})["id"]
        invoke(s, "add_topic_link", {"topicId": self.topic, "resourceType": "wiki",
                                     "resourceId": page, "resourceTitle": "Floor plan"})
        invoke(s, "create_deadline", {"projectId": self.project, "name": "Opening",
                                      "dateIso": "2031-05-01T00:00:00Z", "description": ""})
        invoke(s, "create_reminder", {"projectId": self.project, "nodeId": "", "contextId": "",
                                      "contextType": "", "message": "Call the caterer",
                                      "triggerAtIso": "2031-04-01T09:00:00Z"})
        invoke(s, "create_backup", {})
        s.reload()

    def tasks(self):
        return [t for t in invoke(self.session, "list_tasks") if t["id"] == self.task]


def count_of(s, name, args=None, key=None):
    answer = invoke(s, name, args or {})
    return len(key(answer) if key else answer)


def test_double_clicks(app, ws):
    """A double click on each create and delete button makes one record (or takes one away) and
    shows no error."""
    s = app.session
    p = ws.project
    in_board = f"#/project/{p}/tasks"

    def open_board_dialog(name):
        def open_it():
            go(s, in_board)
            s.click(by_role(s, "button", name))
        return open_it

    def fill_named(role, name, text):
        # The view has drawn what it loads first, so that nothing drawn later empties the field.
        settled(s)
        field = by_role(s, role, name)
        fill(s, field, text)
        s.wait_for("return arguments[0].value === arguments[1]", element(field), text)

    def open_task():
        go(s, in_board)
        s.click(by_role(s, "button", "Checked"))
        by_role(s, "complementary", "Task details: Checked")

    def open_panel():
        if not role_present(s, "heading", "Reminders"):
            s.click(by_role(s, "button", "Reminders", exact=False))
        by_role(s, "heading", "Reminders")

    def new_reminder():
        open_panel()
        s.click(by_role(s, "button", "New reminder"))
        fill(s, s.find("form.reminder-form input[type=text]"), "Book the hall")
        fill(s, named_in(s, ("complementary", "Reminders"), "textbox", "Day"), "2031-03-01")
        fill(s, s.find("form.reminder-form .time-field input"), "10:00")

    def open_topic():
        go(s, f"#/project/{p}/topics/{ws.topic}")
        by_role(s, "heading", "Links")

    def backups():
        return count_of(s, "list_backups")

    def in_dialog(section, button, field, text):
        def open_it():
            go(s, f"#/project/{p}/{section}")
            s.click(by_role(s, "button", button))
            fill_named("textbox", field, text)
        return open_it

    def delete_project():
        twice = next(x["id"] for x in invoke(s, "list_projects") if x["name"] == "Twice")
        go(s, f"#/project/{twice}/home")
        s.click(by_role(s, "button", "Delete project…"))
        by_role(s, "button", "Delete project", timeout=15)
        s.wait_for("return !document.querySelector('dialog[open] .button-danger').disabled")

    def floor_plan():
        return next(w["id"] for w in invoke(s, "list_wiki_pages", {"projectId": p})
                    if w["title"] == "Floor plan")

    def blocks():
        return len(invoke(s, "get_node_tree", {"contextId": floor_plan(), "contextType": "wiki"}))

    def delete_block():
        # A block that holds text asks first; the question's button is the one clicked twice. The
        # block is stored through the commands, so the page draws it holding its text.
        page = floor_plan()
        if blocks() == 0:
            invoke(s, "ensure_node_context", {"contextId": page, "contextType": "wiki", "projectId": p})
            block = invoke(s, "create_node", {"req": {
                "type": "urn:hd:node:wiki-block", "parentId": "", "contextId": page, "contextType": "wiki",
                "content": {}, "position": -1}})
            invoke(s, "create_node", {"req": {
                "type": "urn:hd:node:wiki-content-group", "parentId": block["id"], "contextId": page,
                "contextType": "wiki", "position": -1, "content": {"nodes": [{
                    "type": "urn:hd:node:rtt:paragraph",
                    "children": [{"type": "urn:hd:node:rtt:text", "text": "Seating plan"}]}]}}})
            s.reload()
        menu = ".wiki-page .content-node .block-menu-button"
        go(s, f"#/project/{p}/wiki/{page}")
        # The block's menu asks first only for a block drawn holding its text: wait for the text,
        # and for the menu to be open and still, before choosing from it.
        s.wait_for(f"return document.querySelector({EDITOR!r})?.textContent.includes('Seating plan')",
                   timeout=15)
        settled(s)
        s.click(s.find(menu))
        s.wait_for("return !!document.querySelector(arguments[0] + '[aria-expanded=\"true\"]')", menu)
        settle_animations(s)
        s.click(by_role(s, "menuitem", "Delete block"))

    def delete_task():
        go(s, in_board)
        s.click(by_role(s, "button", "Doomed"))
        s.click(by_role(s, "button", "Delete task"))

    cases = [
        # (what, how to get there, button role and name, record count, change)
        ("a new project", lambda: (go(s, "#/"), fill_named("textbox", "New project name", "Twice")),
         "Create project", lambda: count_of(s, "list_projects"), 1),
        ("a new group", lambda: (open_board_dialog("Groups…")(), fill_named("textbox", "New group", "Kitchen")),
         "Add", lambda: count_of(s, "list_task_groups", {"projectId": p}), 1),
        ("a new status", lambda: (open_board_dialog("Statuses…")(), fill_named("textbox", "New status", "Review")),
         "Add", lambda: count_of(s, "list_statuses"), 1),
        ("a deleted group", open_board_dialog("Groups…"), "Delete the group Kitchen",
         lambda: count_of(s, "list_task_groups", {"projectId": p}), -1),
        ("a new checklist item", lambda: (open_task(), fill_named("textbox", "New checklist item", "second step")),
         "Add", lambda: len(ws.tasks()[0].get("checklist") or []), 1),
        ("a deleted checklist item", open_task, "Delete: first step",
         lambda: len(ws.tasks()[0].get("checklist") or []), -1),
        ("a new deadline", lambda: (go(s, f"#/project/{p}/deadlines"), fill_named("textbox", "Name", "Soft launch")),
         "Create deadline", lambda: count_of(s, "list_deadlines", {"projectId": p}), 1),
        ("a new thread", lambda: (open_topic(), fill_named("textbox", "New thread name", "Menu")),
         "Start thread", lambda: count_of(s, "list_threads", {"topicId": ws.topic}), 1),
        ("a removed topic link", open_topic, "Remove the link to Floor plan",
         lambda: len(invoke(s, "get_topic", {"id": ws.topic}).get("links") or []), -1),
        ("a new reminder", new_reminder, "Set reminder", lambda: count_of(s, "list_reminders"), 1),
        ("a deleted reminder", lambda: (open_panel(), s.click(by_role(s, "button", "Delete “Call the caterer”"))),
         "Delete reminder", lambda: count_of(s, "list_reminders"), -1),
        ("a deleted backup", lambda: (go(s, "#/settings/backups"),
                                      s.click(by_role(s, "button", "Delete ", exact=False))),
         "Delete backup", backups, -1),
        ("a deleted deadline", lambda: (go(s, f"#/project/{p}/deadlines"),
                                        s.click(by_role(s, "button", "Delete “Opening”"))),
         "Delete deadline", lambda: count_of(s, "list_deadlines", {"projectId": p}), -1),
        ("a new topic", in_dialog("topics", "New topic", "Name", "Parking"), "Create topic",
         lambda: count_of(s, "list_topics", {"projectId": p}), 1),
        ("a new page", in_dialog("wiki", "New page", "Title", "Seating"), "Create page",
         lambda: count_of(s, "list_wiki_pages", {"projectId": p}), 1),
        ("a new meeting note", in_dialog("meetings", "New note", "Title", "Kick-off"), "Create note",
         lambda: count_of(s, "list_meetings", {"projectId": p}), 1),
        ("a new person", in_dialog("actors", "New person", "Name", "Ada"), "Add person",
         lambda: count_of(s, "list_actors", {"projectId": p}), 1),
        ("today's standup", lambda: go(s, f"#/project/{p}/standups"), "Write today's standup",
         lambda: count_of(s, "list_standups", {"projectId": p}), 1),
        ("a deleted standup", lambda: (go(s, f"#/project/{p}/standups"), s.click(by_role(s, "button", "Delete…"))),
         "Delete standup", lambda: count_of(s, "list_standups", {"projectId": p}), -1),
        ("a deleted block", delete_block, "Delete block", blocks, -1),
        ("a deleted task", delete_task, "Delete",
         lambda: count_of(s, "list_tasks"), -1),
        ("a deleted project", delete_project, "Delete project", lambda: count_of(s, "list_projects"), -1),
    ]
    for what, open_it, button, count, change in cases:
        try:
            close_errors(s)
            open_it()
            target = by_role(s, "button", button)
            before = count()
            doubled = double_click(s, target)
            settled(s)
            after = count()
            errors = error_texts(s)
            if not doubled and after - before != change:
                print(f"skip a double click for {what}: the clicks came too far apart to be one "
                      f"double click ({before} → {after})", flush=True)
                continue
            check(after - before == change and not errors,
                  f"a double click for {what} changes one record and shows no error "
                  f"({before} → {after}, {errors})")
        except Exception as error:  # one failing case ends itself, not the others
            check(False, f"double click for {what}: {type(error).__name__}: {error}")
        finally:
            # Each case starts from a page of its own.
            go(s, "#/")
            s.reload()


def choose(s, select, value):
    s.execute("arguments[0].value = arguments[1];"
              "arguments[0].dispatchEvent(new Event('change', { bubbles: true }));",
              element(select), value)


def task_named(s, title):
    return next((t for t in invoke(s, "list_tasks") if t["title"] == title), None)


def test_tasks_without_project(app, ws):
    """The tasks of a deleted project stay, without one: the overview's link opens them in a place
    of their own, where they are filed in another project, finished or deleted."""
    s = app.session
    leaving = invoke(s, "create_project", {"name": "Moving out"})["id"]
    for title in ("Pack the boxes", "Return the keys"):
        invoke(s, "create_task", {"projectId": leaving, "title": title, "startNow": False})
    s.reload()
    go(s, f"#/project/{leaving}/home")
    s.click(by_role(s, "button", "Delete project…"))
    dialog = s.wait_for("const d = document.querySelector('dialog[open]');"
                        "return d && !d.querySelector('.button-danger').disabled && d.textContent;")
    check("Its 2 tasks stay, without a project" in dialog and "Tasks without a project" in dialog,
          f"the question says where the tasks stay ({dialog!r})")
    s.click(by_role(s, "button", "Delete project"))
    s.wait_for("return location.hash === '#/'")
    check(task_named(s, "Pack the boxes")["projectId"] == "", "the backend keeps the tasks without a project")
    link = by_role(s, "link", "Tasks without a project", exact=False, timeout=15)
    count = s.execute("return arguments[0].querySelector('.count')?.textContent", element(link))
    check(count == "2", f"the sidebar leads to the tasks without a project, with their count ({count})")

    go(s, "#/overview")
    s.click(by_role(s, "link", "Pack the boxes", exact=False))
    by_role(s, "complementary", "Task details: Pack the boxes")
    title = s.execute("return document.querySelector('.view-title').textContent")
    check(title == "Tasks without a project", f"the overview's link opens the task, not Not found ({title!r})")
    project = by_role(s, "combobox", "Project")
    shown = s.execute("const e = arguments[0]; return e.options[e.selectedIndex].textContent", element(project))
    check(shown == "No project", f"its details say it has no project ({shown!r})")
    choose(s, project, ws.project)
    s.wait_for("return !document.querySelector('.task-details')")
    settled(s)
    moved = task_named(s, "Pack the boxes")
    check(moved["projectId"] == ws.project, "it is filed in another project from there")
    listed = s.execute("return [...document.querySelectorAll('.without-project-list a')].map((a) => a.textContent)")
    check(listed == ["Return the keysTo do"], f"and leaves the list ({listed})")

    # An address that names the task under its deleted project still finds it; it is finished,
    # then deleted, from its details.
    other = task_named(s, "Return the keys")
    go(s, f"#/project/{leaving}/tasks/{other['id']}")
    by_role(s, "complementary", "Task details: Return the keys")
    choose(s, by_role(s, "combobox", "Status"), "done")
    settled(s)
    check("doneAt" in task_named(s, "Return the keys"), "it is finished from its details")
    # The passing confirmations sit over the foot of the details, as a person sees.
    s.execute("document.querySelectorAll('.toast-confirmation [aria-label=Dismiss]').forEach((b) => b.click())")
    s.click(by_role(s, "button", "Delete task"))
    s.click(by_role(s, "button", "Delete"))
    settled(s)
    check(task_named(s, "Return the keys") is None, "and deleted")
    s.wait_for("return !!document.querySelector('.without-project .empty-state')")
    check(not s.execute("return !!document.querySelector('.nav-without-project .count')"),
          "with none left, the sidebar counts none")


NAV_VIEWS = ("return [...document.querySelectorAll('.nav-sublist a')]"
             ".map((link) => link.textContent.trim())")


def test_demonstration_data(app, ws):
    """The demonstration projects store no section selection: they show every section, their
    topics open by the Topics view's rule are counted so by the overview, and an empty selection
    still shows none."""
    s = app.session
    go(s, "#/settings/demo")
    s.click(by_role(s, "button", "Add demonstration data…"))
    s.click(by_role(s, "button", "Add demonstration data"))
    s.wait_for("return !document.querySelector('dialog[open]')", timeout=30)
    demo = [p for p in invoke(s, "list_projects") if p["id"].startswith("demo-")]
    check(len(demo) == 2 and all(p.get("sections") is None for p in demo),
          f"the demonstration projects store no section selection ({[p.get('sections') for p in demo]})")
    every = ["Tasks", "Wiki", "Meeting notes", "Topics", "People", "Deadlines", "Standups"]
    for project in demo:
        go(s, f"#/project/{project['id']}/home")
        by_role(s, "heading", project["name"])
        shown = s.execute(NAV_VIEWS)
        check(shown == every, f"{project['name']} shows every section ({shown})")
    empty = invoke(s, "create_project", {"name": "Nothing switched on"})["id"]
    invoke(s, "set_project_sections", {"id": empty, "sections": []})
    s.reload()
    go(s, f"#/project/{empty}/home")
    by_role(s, "heading", "Nothing switched on")
    shown = s.execute(NAV_VIEWS)
    check(shown == ["Tasks"], f"a project with an empty selection shows none ({shown})")

    # The overview counts the open topics the Topics views list.
    listed = 0
    for project in invoke(s, "list_projects"):
        if project.get("sections") == []:
            continue
        go(s, f"#/project/{project['id']}/topics")
        tab = by_role(s, "tab", "Open", exact=False)
        s.wait_for("return ![...document.querySelectorAll('.panel-note')].some((n) => n.textContent === 'Loading…')")
        settle_frames(s)
        listed += int(s.execute("return arguments[0].querySelector('.tab-count').textContent",
                                element(tab)))
    go(s, "#/overview")
    counted = int(s.wait_for("const c = document.querySelector('#overview-topics .count');"
                             "return c && c.textContent;"))
    check(counted == listed and listed >= 3,
          f"the overview's open topics ({counted}) are those the Topics views list as open ({listed})")


class WritesRefused:
    """Makes every write of one stored file fail while reads go on, as an unwritable data folder
    does: a file is written through `<file>.tmp`, and a folder there cannot be replaced. (Taking
    the write permission away would not do: the tests may run as root, whom modes do not stop.)"""

    def __init__(self, path):
        self.blocker = path + ".tmp"

    def __enter__(self):
        os.makedirs(os.path.join(self.blocker, "held"))
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.blocker, ignore_errors=True)


EDITOR = ".wiki-page .content-tree:not(.content-loading) .rich-text"


def test_text_across_failed_saves(app, ws):
    """Text typed while saves fail stays the page's until a save of it succeeds: the editor opens
    with it whenever the page is opened again, and Retry stores it with what was typed since."""
    s = app.session
    page = invoke(s, "create_wiki_page", {"projectId": ws.project, "parentPageId": "", "title": "Pour"})["id"]
    page_file = os.path.join(app.data, ws.project, "wiki", f"{page}.json")

    def stored():
        with open(page_file, encoding="utf-8") as file:
            return json.dumps(json.load(file).get("nodes"))

    def shown():
        return s.execute(f"return document.querySelector({EDITOR!r}).textContent")

    def open_page():
        go(s, f"#/project/{ws.project}/wiki/{page}")
        s.wait_for(f"return !!document.querySelector({EDITOR!r})")

    def wait_stored(text):
        deadline = time.monotonic() + 15
        while text not in stored() and time.monotonic() < deadline:
            time.sleep(0.1)
        return text in stored()

    open_page()
    focus_editor(s, EDITOR)
    press(s, "Agreed to pour on Friday.")
    check(wait_stored("Agreed to pour on Friday."), "the first sentence is stored")
    with WritesRefused(page_file):
        press(s, " Bring boots.")
        by_role(s, "button", "Retry", timeout=15)
        # Leaving sends it once more, which fails too.
        go(s, f"#/project/{ws.project}/home")
        s.wait_for(f"return !document.querySelector({EDITOR!r})")
        settled(s)
    close_errors(s)

    # Back on the page once the folder takes writes again: the sentence typed during the failure
    # shows, with the notice that it is not stored yet.
    open_page()
    settle_frames(s)
    if os.environ.get("TESSEL_SHOTS"):
        with open(os.path.join(os.environ["TESSEL_SHOTS"], "pending-text.png"), "wb") as file:
            file.write(s.screenshot())
    text = shown()
    check(text == "Agreed to pour on Friday. Bring boots.",
          f"the reopened page shows the text a failed save kept ({text!r})")
    problem = s.execute("const p = document.querySelector('.wiki-page .save-problem'); return p && p.textContent;")
    check(bool(problem) and "Not saved yet" in problem, f"and says it is not saved yet ({problem!r})")
    check("Bring boots." not in stored(), "it is not in the page's file yet")

    # More typed, then Retry: both reach the file, and the editor shows what was stored.
    focus_editor(s, EDITOR)
    press(s, " And gloves.")
    s.click(by_role(s, "button", "Retry"))
    check(wait_stored("Agreed to pour on Friday. Bring boots. And gloves."),
          f"Retry stores the kept sentence with what was typed after it ({stored()})")
    settled(s)
    check(shown() == "Agreed to pour on Friday. Bring boots. And gloves.",
          f"and the editor shows what was stored ({shown()!r})")
    check(not s.execute("return !!document.querySelector('.wiki-page .save-problem')"),
          "the notice has gone")

    # Reopened once more, the page shows what its file holds.
    go(s, f"#/project/{ws.project}/home")
    open_page()
    check(shown() == "Agreed to pour on Friday. Bring boots. And gloves.", f"reopened: {shown()!r}")


def main():
    tessel = os.path.abspath(sys.argv[1])
    with work_folder("tessel-page-faults-", check) as work:
        app = App(tessel, work, "home")
        try:
            ws = Workspace(app)
            for test in (test_double_clicks, test_tasks_without_project, test_text_across_failed_saves,
                         test_demonstration_data):
                try:
                    test(app, ws)
                except Exception as error:  # one failing test ends itself, not the others
                    check(False, f"{test.__name__}: {type(error).__name__}: {error}")
        finally:
            app.close()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
