"""The page's lists hear of each other, through the real window under Xvfb: deleting a project
takes its deadline out of the quick switcher, deleting a deadline takes it off its tasks; a picture
copied from one project's page into another's shows there (it is stored anew in that project);
and the small things of every day: each view opens at its top, a project without deadlines offers
to make one, tasks typed one after another keep their order, a card let go in a column's empty
space lands there, the bell counts right after a restore, the overview shows whole while
reminders are due, the window fits the screen's work area, and the quick switcher draws only the
rows in view of a long list of matches while its keys walk all of them. Tessel runs on a 1366x768 screen
of its own.

    python3 lists_test.py PATH/TO/tessel [SCREENSHOT/FOLDER]

Given a folder, screenshots of a view opened after a long thread at 900x600, of a new project's
home without deadlines and of the quick switcher are written there in each theme, to be looked at.
"""

import base64
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_test import drag, saved, titles, wait_titles  # noqa: E402
from editor_test import PASTE, element, focus_editor, png  # noqa: E402
from page_test import App, go, invoke  # noqa: E402
from webdriver import (CLIP_OUT, ELEMENT_KEY, PASTE_CLIP, Checks, VirtualScreen,  # noqa: E402
                       WebDriverError, by_role, press, role_present, settle_animations,
                       settle_frames, tessel_windows, work_folder)

check = Checks()

SCREEN = (1366, 768)
SECTIONS = ["wiki", "meetings", "topics", "actors", "deadlines", "standups"]
THEMES = ("default", "neon", "paper")

# Whether the content area is at its top with its first heading in sight.
AT_TOP = """
const main = document.querySelector('main.content');
const heading = main && main.querySelector('h2, h3');
if (!heading) return null;
return { scrollTop: main.scrollTop,
         headingShown: heading.getBoundingClientRect().top >= main.getBoundingClientRect().top - 1 };
"""


def resize(s, width, height):
    s.driver.request("POST", s._path("/window/rect"), {"width": width, "height": height})
    s.wait_for("return innerWidth === arguments[0] && innerHeight === arguments[1]", width, height)
    settle_frames(s)


def shoot(s, folder, name):
    if folder:
        settle_frames(s)
        with open(os.path.join(folder, f"{name}.png"), "wb") as file:
            file.write(s.screenshot())


def switcher_labels(s, query):
    """The labels the quick switcher offers for `query`, opened with Ctrl+K and closed again."""
    s.execute("document.activeElement?.blur()")
    press(s, "control+k")
    field = by_role(s, "combobox", "Find a project, page, task or action")
    s.type(field, query)
    s.wait_for("return !document.querySelector('.switcher-reading')", timeout=20)
    settle_frames(s)
    labels = s.execute("return [...document.querySelectorAll('.switcher-list [role=option]')]"
                       ".map((o) => o.textContent)")
    press(s, "escape")
    s.wait_for("return !document.querySelector('dialog.switcher[open]')")
    return labels


# The switcher's chosen row: its place in the matches, and whether it is drawn whole in the list's view.
CHOSEN = """
const field = document.querySelector('.switcher-input');
const row = document.getElementById(field.getAttribute('aria-activedescendant'));
if (!row) return null;
const list = row.closest('[role=listbox]').getBoundingClientRect();
const box = row.getBoundingClientRect();
return { selected: row.getAttribute('aria-selected'), at: Number(row.getAttribute('aria-posinset')),
         of: Number(row.getAttribute('aria-setsize')), text: row.textContent,
         inView: box.top >= list.top - 1 && box.bottom <= list.bottom + 1 };
"""


def test_switcher_long_list(app, shots):
    """Fifty matches: only the rows in view (and a few around them) are drawn, each telling its
    place among all; the keys walk every match, the chosen row always drawn and in view; the
    switcher holds the focus in its field, and a click beside it closes it, giving the focus back."""
    s = app.session
    project = invoke(s, "create_project", {"name": "Harbour"})["id"]
    invoke(s, "set_project_sections", {"id": project, "sections": SECTIONS})
    for index in range(60):
        invoke(s, "create_wiki_page", {"projectId": project, "parentPageId": "", "title": f"Mooring plan {index:02}"})
    s.reload("return !!document.querySelector('#sidebar')")
    settle_frames(s)
    opener = by_role(s, "link", "Overview")
    s.execute("arguments[0].focus()", element(opener))
    press(s, "control+k")
    field = by_role(s, "combobox", "Find a project, page, task or action")
    s.type(field, "mooring plan")
    s.wait_for("return document.getElementById('switcher-list')?.dataset.query === 'mooring plan' &&"
               " !document.querySelector('.switcher-reading')", timeout=20)
    settle_frames(s)
    dialog = s.execute("const d = document.querySelector('dialog.switcher');"
                       "return [d.getAttribute('aria-modal'), d.getAttribute('aria-label')]")
    check(dialog == ["true", "Quick switcher"], f"the switcher is a modal dialog named for what it is ({dialog})")
    drawn = s.execute("return [...document.querySelectorAll('#switcher-list [role=option]')]"
                      ".map((o) => Number(o.getAttribute('aria-setsize')))")
    check(0 < len(drawn) < 30 and set(drawn) == {50},
          f"of 50 matches only the rows in view and a few more are drawn, each telling the list's size ({drawn})")
    first = s.execute(CHOSEN)
    check(first and first["at"] == 1 and first["selected"] == "true" and first["inView"],
          f"the first match is chosen and in view ({first})")
    page_down, page_up = "\ue00f", "\ue00e"
    walk = [(page_down, 9), (page_down, 17), (page_down, 25), (page_down, 33), (page_down, 41), (page_down, 49),
            ("down", 50), ("down", 1), ("up", 50), (page_up, 42)]
    for key, at in walk:
        press(s, key)
        settle_frames(s)
        chosen = s.execute(CHOSEN)
        check(chosen and chosen["at"] == at and chosen["selected"] == "true" and chosen["inView"]
              and "Mooring plan" in chosen["text"],
              f"after {key!r} the match at {at} is chosen, drawn and in view ({chosen})")
    # The focus stays in the field: Tab keeps it, and the page behind cannot take it.
    press(s, "tab")
    s.execute("arguments[0].focus()", element(opener))
    on_field = s.execute("return document.activeElement === arguments[0]", element(field))
    check(on_field, "Tab and the page behind leave the focus in the switcher's field")
    if shots:
        for theme in THEMES:
            s.execute("document.documentElement.dataset.theme = arguments[0]", theme)
            settle_animations(s)
            shoot(s, shots, f"switcher-{theme}")
        s.execute("document.documentElement.dataset.theme = 'default'")
    # A click beside the switcher (on what is shown over the page) closes it.
    s.execute("document.elementFromPoint(8, innerHeight - 8).click()")
    s.wait_for("return !document.querySelector('dialog.switcher')")
    back = s.execute("return document.activeElement === arguments[0]", element(opener))
    check(back, "a click beside the switcher closes it and gives the focus back")


def test_window_fits(app):
    """The window opens within the screen's work area (no panel on this screen: the screen), its
    content and its frame (the toolkit draws one where no window manager does)."""
    rect = app.session.driver.request("GET", app.session._path("/window/rect"))
    check(rect["x"] >= 0 and rect["y"] >= 0 and rect["x"] + rect["width"] <= SCREEN[0] and
          rect["y"] + rect["height"] <= SCREEN[1],
          f"the window's content opens within the {SCREEN[0]}x{SCREEN[1]} screen ({rect})")
    sizes = []
    for window in tessel_windows(dict(os.environ)):
        shown = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True,
                               text=True, timeout=10).stdout
        values = dict(line.split("=", 1) for line in shown.split())
        sizes.append((int(values["WIDTH"]), int(values["HEIGHT"])))
    check(sizes and all(width <= SCREEN[0] and height <= SCREEN[1] for width, height in sizes),
          f"and so does the window with its frame ({sizes})")


def test_deletions(app):
    s = app.session
    doomed = invoke(s, "create_project", {"name": "Doomed"})["id"]
    invoke(s, "create_deadline", {"projectId": doomed, "name": "Doomed launch",
                                  "dateIso": "2030-05-01T00:00:00Z", "description": ""})
    kept = invoke(s, "create_project", {"name": "Kept"})["id"]
    invoke(s, "set_project_sections", {"id": kept, "sections": SECTIONS})
    beta = invoke(s, "create_deadline", {"projectId": kept, "name": "Kept beta",
                                         "dateIso": "2030-06-01T00:00:00Z", "description": ""})["id"]
    task = invoke(s, "create_task", {"projectId": kept, "title": "Tie the boat", "startNow": False})["id"]
    invoke(s, "set_task_deadline", {"id": task, "deadlineId": beta})
    # The switcher's keys are the page's once its frame is drawn and its effects have run.
    s.reload("return !!document.querySelector('#sidebar')")
    settle_frames(s)

    check("Doomed launch" in " ".join(switcher_labels(s, "Doomed launch")),
          "the switcher offers the project's deadline")
    go(s, f"#/project/{doomed}/home")
    s.click(by_role(s, "button", "Delete project…"))
    s.click(by_role(s, "button", "Delete project"))
    s.wait_for("return location.hash === '#/' || location.hash === ''")
    offered = switcher_labels(s, "Doomed launch")
    check(not any("Doomed launch" in label for label in offered),
          f"after the project's delete the switcher no longer offers its deadline ({offered})")

    go(s, f"#/project/{kept}/tasks/{task}")
    s.wait_for("return document.querySelector('#detail-deadline')?.selectedOptions[0]?.textContent"
               " === 'Kept beta'")
    go(s, f"#/project/{kept}/deadlines")
    s.click(by_role(s, "button", "Delete “Kept beta”", timeout=20))
    s.click(by_role(s, "button", "Delete deadline"))
    s.wait_for("return !document.querySelector('dialog[open]')")
    go(s, f"#/project/{kept}/tasks/{task}")
    shown = s.wait_for("return document.querySelector('#detail-deadline')?.selectedOptions[0]?.textContent")
    check(shown == "No deadline", f"the task no longer names the deleted deadline ({shown!r})")


def test_picture_across_projects(app):
    s = app.session
    editors = ".wiki-page .content-tree:not(.content-loading) .rich-text"
    places = []
    for name in ("Pictures", "Elsewhere"):
        project = invoke(s, "create_project", {"name": name})["id"]
        invoke(s, "set_project_sections", {"id": project, "sections": ["wiki"]})
        page = invoke(s, "create_wiki_page", {"projectId": project, "parentPageId": "", "title": name})["id"]
        places.append((project, page))
    s.reload()
    (first, first_page), (second, second_page) = places

    go(s, f"#/project/{first}/wiki/{first_page}")
    s.wait_for(f"return !!document.querySelector({editors!r})", timeout=20)
    editor = focus_editor(s, editors)
    s.execute(PASTE, element(editor), "file", base64.b64encode(png(20, 14, (40, 90, 200))).decode(),
              "blue-swatch.png")
    s.wait_for("const i = document.querySelector('.wiki-page .attachment-image img');"
               "return i && i.complete && i.naturalWidth === 20")
    saved(s)
    original = invoke(s, "list_attachments", {"projectId": first})[0]["id"]
    press(s, "control+a")
    clip = s.execute(CLIP_OUT["copy"], element(s.find(editors)))
    check(original in clip, "the copy carries the picture")

    go(s, f"#/project/{second}/wiki/{second_page}")
    s.wait_for(f"return location.hash.includes({second_page!r}) && !!document.querySelector({editors!r})",
               timeout=20)
    editor = focus_editor(s, editors)
    s.execute(PASTE_CLIP, element(editor))
    try:
        s.wait_for("const i = document.querySelector('.wiki-page .attachment-image img');"
                   "return i && i.complete && i.naturalWidth === 20", timeout=15)
        shown = True
    except WebDriverError:
        shown = False
    missing = s.execute("return document.querySelector('.wiki-page .attachment-missing')?.textContent ?? ''")
    check(shown and not missing, f"the pasted picture shows in the other project ({missing!r})")
    saved(s)
    stored = invoke(s, "list_attachments", {"projectId": second})
    deadline = time.monotonic() + 15
    while True:  # the page's save follows a short pause after the paste
        tree = json.dumps(invoke(s, "get_node_tree", {"contextId": second_page, "contextType": "wiki"}))
        if (stored and stored[0]["id"] in tree) or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    check(len(stored) == 1 and stored[0]["filename"] == "blue-swatch.png" and stored[0]["id"] in tree and
          original not in tree,
          "it is stored in that project, and the page there embeds the copy")


def test_views_open_at_top(app, shots):
    s = app.session
    project = invoke(s, "create_project", {"name": "Harbour"})["id"]
    invoke(s, "set_project_sections", {"id": project, "sections": SECTIONS})
    # Both views are longer than the window, so neither starts at its top by itself.
    for number in range(16):
        invoke(s, "create_actor", {"projectId": project, "name": f"Mira {number:02}", "lastName": "Holt"})
        invoke(s, "create_deadline", {"projectId": project, "name": f"Sea trial {number:02}",
                                      "dateIso": f"2030-07-{number + 1:02}T00:00:00Z", "description": ""})
    topic = invoke(s, "create_topic", {"projectId": project, "name": "Moorings", "description": ""})["id"]
    thread = invoke(s, "create_thread", {"topicId": topic, "name": "Winter berths"})["id"]
    for number in range(30):
        invoke(s, "add_message", {"threadId": thread, "author": "",
                                  "body": f"Message {number}: the berths on the east pier need new fenders "
                                          "before the storms, and the chain wants checking too."})
    s.reload()
    resize(s, 900, 600)
    for theme in THEMES:
        s.execute("document.documentElement.dataset.theme = arguments[0]", theme)
        for section, label in (("actors", "People"), ("deadlines", "Deadlines")):
            go(s, f"#/project/{project}/topics/{topic}/{thread}")
            s.wait_for("return document.querySelectorAll('.message-list li').length >= 30 &&"
                       " document.querySelector('main.content').scrollTop > 0", timeout=20)
            s.click(by_role(s, "link", label))
            place = s.wait_for(f"return location.hash.endsWith('/{section}') && (() => {{{AT_TOP}}})()")
            check(place["scrollTop"] == 0 and place["headingShown"],
                  f"{label} opens at its top after a long thread ({theme}: {place})")
            shoot(s, shots, f"{section}-after-thread-900x600-{theme}")


def test_first_deadline(app, shots):
    s = app.session
    project = invoke(s, "create_project", {"name": "Fresh start"})["id"]
    s.reload()
    go(s, f"#/project/{project}/home")
    s.wait_for("return document.querySelector('.project-home')?.textContent"
               ".includes('This project has no deadlines yet.')")
    for theme in THEMES:
        s.execute("document.documentElement.dataset.theme = arguments[0]", theme)
        shoot(s, shots, f"home-without-deadlines-900x600-{theme}")
    s.click(by_role(s, "button", "Create a deadline…"))
    field = by_role(s, "textbox", "Name")
    s.type(field, "Opening day")
    s.click(by_role(s, "button", "Create deadline"))
    chosen = s.wait_for("const c = document.activeElement;"
                        "return c?.tagName === 'SELECT' && c.selectedOptions[0]?.textContent;")
    stored = next(p for p in invoke(s, "list_projects") if p["id"] == project)
    deadlines = invoke(s, "list_deadlines", {"projectId": project})
    check(chosen.startswith("Opening day") and len(deadlines) == 1 and
          stored.get("deadlineId") == deadlines[0]["id"],
          f"the home's control makes the first deadline the main one, and its choice has the focus ({chosen!r})")


def test_board_order_and_drop(app):
    s = app.session
    resize(s, 1280, 720)
    project = invoke(s, "create_project", {"name": "Typing"})["id"]
    s.reload()
    go(s, f"#/project/{project}/tasks")
    s.click(by_role(s, "button", "Add a task to To do"))
    s.wait_for("return document.activeElement?.getAttribute('aria-label') === 'New task in To do'")
    press(s, "First", "enter", "Second", "enter", "Third", "enter", "escape")
    shown = wait_titles(s, "To do", ["First", "Second", "Third"])
    check(shown == ["First", "Second", "Third"], f"tasks typed one after another keep their order ({shown})")
    saved(s)
    s.reload()
    shown = wait_titles(s, "To do", ["First", "Second", "Third"])
    check(shown == ["First", "Second", "Third"], "and keep it once stored")

    # Below Done's empty cell lies the column's empty space.
    card = s.execute("return [...document.querySelectorAll('.card')].find((c) => "
                     "c.querySelector('.card-title')?.textContent === 'Second')")[ELEMENT_KEY]
    space = s.execute("const cells = document.querySelectorAll('.board-cell[data-row=\"0\"]');"
                      "const done = cells[cells.length - 1].getBoundingClientRect();"
                      "const scroller = document.querySelector('.board-scroller').getBoundingClientRect();"
                      "return { x: Math.round((done.left + done.right) / 2),"
                      " y: Math.round(Math.min(done.bottom + 120, scroller.bottom - 10)), below: done.bottom };")
    steps = [{"type": "pointerMove", "duration": 0, "origin": {ELEMENT_KEY: card}, "x": 0, "y": 0},
             {"type": "pointerDown", "button": 0},
             {"type": "pointerMove", "duration": 50, "origin": "pointer", "x": 8, "y": 8}]
    steps += [{"type": "pointerMove", "duration": 60, "origin": "viewport", "x": space["x"], "y": space["y"]}] * 3
    steps += [{"type": "pointerUp", "button": 0}]
    s.driver.request("POST", s._path("/actions"), {"actions": [
        {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": steps}]})
    s.driver.request("DELETE", s._path("/actions"))
    check(space["y"] > space["below"], "the pointer is let go below the Done column's cell")
    try:
        wait_titles(s, "Done", ["Second"])
    except (WebDriverError, AssertionError):
        pass
    check(titles(s, "Done") == ["Second"] and titles(s, "To do") == ["First", "Third"],
          f"a card let go in a column's empty space lands there ({titles(s, 'Done')})")
    saved(s)


def test_bell_after_restore(app):
    s = app.session
    project = invoke(s, "create_project", {"name": "Tides"})["id"]
    invoke(s, "create_reminder", {"projectId": project, "nodeId": "", "contextId": "", "contextType": "",
                                  "message": "Check the lines", "triggerAtIso": "2024-01-01T09:00:00Z"})
    backup = invoke(s, "create_backup")
    s.reload()
    bell = "return document.querySelector('.bell')?.getAttribute('aria-label')"
    s.wait_for(f"{bell} === 'Reminders, 1 due'")
    go(s, "#/settings/backups")
    s.click(by_role(s, "button", f"Restore {os.path.basename(backup)}"))
    s.click(by_role(s, "button", "Restore", exact=True))
    s.wait_for("return !document.querySelector('dialog[open]') && !!document.querySelector('.bell')", timeout=30)
    try:
        label = s.wait_for(f"return {bell} === 'Reminders, 1 due' && {bell}", timeout=10)
    except WebDriverError:
        label = s.execute(bell)
    check(label == "Reminders, 1 due", f"the bell's count stays right after a restore ({label!r})")


def test_overview_with_reminders(app, shots):
    s = app.session
    resize(s, 900, 600)
    soon = s.execute("return new Date(Date.now() + 3000).toISOString().replace(/\\.\\d+Z$/, 'Z')")
    project = invoke(s, "list_projects")[0]["id"]
    invoke(s, "create_reminder", {"projectId": project, "nodeId": "", "contextId": "", "contextType": "",
                                  "message": "Bring in the nets", "triggerAtIso": soon})
    s.reload()
    go(s, "#/overview")
    s.wait_for("return !!document.querySelector('.raised-reminder')", timeout=20)
    s.wait_for("return !!document.querySelector('.overview-section')", timeout=20)
    s.wait_for("return !document.querySelector('[aria-busy=\"true\"]')", timeout=20)
    settle_frames(s)
    s.execute("document.querySelector('main.content').scrollTo(0, 0)")
    settle_frames(s)
    cut = s.execute("""
        const covering = [...document.querySelectorAll('.raised-reminder')].map((r) => r.getBoundingClientRect());
        return [...document.querySelectorAll('.overview :is(h2, label, input, select, button, a)')]
          .filter((e) => { const b = e.getBoundingClientRect();
            return b.width > 0 && covering.some((c) => c.left < b.right && b.left < c.right && c.top < b.bottom && b.top < c.bottom); })
          .map((e) => (e.getAttribute('aria-label') || e.textContent).trim().slice(0, 30));""")
    check(not cut, f"the overview shows whole while a reminder's notice is raised ({cut})")
    for theme in THEMES:
        s.execute("document.documentElement.dataset.theme = arguments[0]", theme)
        shoot(s, shots, f"overview-reminders-due-900x600-{theme}")
    s.execute("document.documentElement.dataset.theme = 'default'")


def main():
    tessel = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    if shots:
        os.makedirs(shots, exist_ok=True)
    screen = VirtualScreen(width=SCREEN[0], height=SCREEN[1])
    try:
        os.environ["DISPLAY"] = screen.display
        os.environ.pop("XAUTHORITY", None)
        with work_folder("tessel-lists-", check) as work:
            app = App(tessel, work, "home")
            try:
                invoke(app.session, "run_migration", {"onEvent": "__CHANNEL__:0"})
                tests = [test_window_fits, test_deletions, test_picture_across_projects,
                         lambda a: test_views_open_at_top(a, shots), lambda a: test_first_deadline(a, shots),
                         test_board_order_and_drop, test_bell_after_restore,
                         lambda a: test_overview_with_reminders(a, shots),
                         lambda a: test_switcher_long_list(a, shots)]
                for test in tests:
                    try:
                        test(app)
                    except (WebDriverError, AssertionError, StopIteration, KeyError) as error:
                        check(False, f"{getattr(test, '__name__', 'test')}: {type(error).__name__}: {error}")
                        with open(os.path.join(work, f"failed-{tests.index(test)}.png"), "wb") as file:
                            file.write(app.session.screenshot())
            finally:
                app.close()
    finally:
        screen.stop()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
