"""axe-core (a test-only package, never embedded) over every view of the page with the demonstration
data loaded, so that each holds its kinds of chips, labels and records: the overview, the projects,
a project's home, its board and a task's details, wiki page, meeting note, topic and thread, people,
deadlines and standups, the tasks without a project, and the reminders panel over a view. Every
rule runs in the first theme, the colour rules in the others; nothing serious or critical may be
found.

    python3 on_screen.py python3 views_accessibility_test.py PATH/TO/tessel PATH/TO/axe.min.js
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_accessibility_test import COLOUR_RULES, RUN_AXE, THEMES, paint  # noqa: E402
from page_test import App, go, invoke  # noqa: E402
from webdriver import Checks, WebDriverError, settle_animations, work_folder  # noqa: E402

check = Checks()

SECTIONS = ["wiki", "meetings", "topics", "actors", "deadlines", "standups"]


def quiet(s):
    """Waits until the view has loaded and its colour changes are over."""
    s.wait_for("return !document.querySelector('[aria-busy=\"true\"]')", timeout=20)
    settle_animations(s)


def audit(s, axe_source, what):
    s.execute("if (!window.axe) { (0, eval)(arguments[0]); }", axe_source)
    for theme in THEMES:
        paint(s, theme)
        quiet(s)
        found = s.execute_async(RUN_AXE, None if theme == THEMES[0] else COLOUR_RULES)
        check(not found, f"{what} in {theme}: nothing serious or critical" + (f" ({json.dumps(found)})" if found else ""))
    paint(s, THEMES[0])


def views(s):
    invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
    invoke(s, "seed_demo_data")
    projects = invoke(s, "list_projects")
    for project in projects:
        invoke(s, "set_project_sections", {"id": project["id"], "sections": SECTIONS})
    project = next(p["id"] for p in projects if p["name"] == "Korvanel Rider App")
    task = next(t["id"] for t in invoke(s, "list_tasks") if t["projectId"] == project)
    short = invoke(s, "create_project", {"name": "Short-lived"})["id"]
    invoke(s, "create_task", {"projectId": short, "title": "Loose end", "startNow": False})
    invoke(s, "delete_project", {"id": short})
    page = invoke(s, "list_wiki_pages", {"projectId": project})[0]["id"]
    meeting = invoke(s, "list_meetings", {"projectId": project})[0]["id"]
    topic = invoke(s, "list_topics", {"projectId": project})[0]["id"]
    thread = invoke(s, "create_thread", {"topicId": topic, "name": "Venue"})["id"]
    invoke(s, "add_message", {"threadId": thread, "body": '{"type":"doc","content":[]}', "author": "Imre"})
    invoke(s, "create_standup", {"projectId": project, "day": "2026-01-05"})
    base = f"#/project/{project}"
    return [
        ("the overview", "#/overview", ".overview-section"),
        ("the projects", "#/", "#project-list .project"),
        ("a project's home", f"{base}/home", ".project-home"),
        ("a board", f"{base}/tasks", ".board-grid"),
        ("a task's details", f"{base}/tasks/{task}", ".task-details"),
        ("a wiki page", f"{base}/wiki/{page}", ".wiki-page .content-tree"),
        ("a meeting note", f"{base}/meetings/{meeting}", ".record-detail .content-tree"),
        ("a topic", f"{base}/topics/{topic}", ".topic-section"),
        ("a thread", f"{base}/topics/{topic}/{thread}", ".message"),
        ("the people", f"{base}/actors", ".person-form"),
        ("the deadlines", f"{base}/deadlines", ".deadline-list"),
        ("the standups", f"{base}/standups/2026-01-05", ".standup-page .content-tree"),
        ("the tasks without a project", "#/without-project", "main.content > *"),
    ]


def main():
    tessel, axe_path = (os.path.abspath(argument) for argument in sys.argv[1:3])
    with open(axe_path) as file:
        axe_source = file.read()
    with work_folder("tessel-views-axe-", check) as work:
        app = App(tessel, work, "demo")
        s = app.session
        try:
            shown = views(s)
            s.reload()
            s.wait_for("return !!document.querySelector('#project-list .project')", timeout=30)
            for what, route, ready in shown:
                try:
                    go(s, route)
                    s.wait_for(f"return !!document.querySelector({ready!r})", timeout=20)
                    audit(s, axe_source, what)
                except WebDriverError as error:
                    check(False, f"{what}: {error}")
            go(s, shown[3][1])
            s.wait_for("return !!document.querySelector('.board-grid')", timeout=20)
            s.click(s.find("button.bell"))
            s.wait_for("return !!document.querySelector('#side-pane .reminder-list, #side-pane .empty-note')")
            audit(s, axe_source, "the reminders panel over a board")
        finally:
            app.close()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
