"""Every kind of chip and label the page draws, read in each theme: axe-core's colour rules over
views made to hold them all (a board with cards of every priority and every chip, a task's details,
the deadlines with every badge, the project's home, the overview, topics open and closed, a topic's
links, a message's link chip, mentions in content from the demonstration data). Tessel runs under Xvfb through
WebDriver; every other rule runs in the tests of each view.

    python3 on_screen.py python3 labels_test.py PATH/TO/tessel PATH/TO/axe.min.js
"""

import datetime
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_accessibility_test import COLOUR_RULES, THEMES, paint  # noqa: E402
from page_test import go, invoke, run_on_app  # noqa: E402
from webdriver import Checks, by_role, settle_animations  # noqa: E402

check = Checks()

PRIORITIES = ("urgent", "high", "normal", "low", "none")

# The serious and critical findings of the colour rules, and text drawn in its own background's
# colour, which axe-core leaves undecided (it may be meant to be hidden) but a label never is.
RUN_AXE = """
const [rules, done] = arguments;
axe.run(document, { resultTypes: ["violations", "incomplete"], runOnly: { type: "rule", values: rules } }).then(
  (results) => done([
    ...results.violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => ({ id: v.id, targets: v.nodes.map((n) => n.target.join(" ")) })),
    ...results.incomplete
      .map((v) => ({ id: `${v.id} (text in its background's colour)`, targets: v.nodes
        .filter((n) => n.any.some((c) => c.data && c.data.messageKey === "equalRatio"))
        .map((n) => n.target.join(" ")) }))
      .filter((v) => v.targets.length > 0)]),
  (error) => done([{ id: "axe failed", targets: [String(error)] }]));
"""

# A message holding a link chip, a file chip and a mention, as the editor stores one.
MESSAGE = json.dumps({"type": "doc", "content": [{"type": "paragraph", "content": [
    {"type": "text", "text": "The brief "},
    {"type": "linkChip", "attrs": {"url": "https://example.com/brief"}},
    {"type": "text", "text": " and "},
    {"type": "markdownFile", "attrs": {"path": "notes/terms.md"}},
    {"type": "text", "text": " before "},
    {"type": "deadlineMention", "attrs": {"id": "demo-dl-aso-copy", "name": "ASO copy"}}]}]})


def day(offset):
    """Midnight UTC `offset` days from today, as the deadline commands take it."""
    when = datetime.datetime.now(datetime.timezone.utc).date() + datetime.timedelta(days=offset)
    return f"{when.isoformat()}T12:00:00Z"


def labelled_project(s):
    """A project whose views hold every chip and label: cards of each priority, checklists done
    and not, a blocked card, deadlines overdue, soon, later and done, topics open and closed."""
    project = invoke(s, "create_project", {"name": "Labels"})["id"]
    invoke(s, "set_project_sections", {"id": project, "sections": ["topics", "deadlines"]})

    def task(title, priority):
        made = invoke(s, "create_task", {"projectId": project, "title": title, "startNow": False})["id"]
        invoke(s, "set_task_priority", {"id": made, "priority": priority})
        return made

    for priority in PRIORITIES:
        task(f"{priority.capitalize()} priority", priority)
    done = task("Checklist done", "high")
    half = task("Checklist half", "low")
    for target, ticked in ((done, (True, True)), (half, (True, False))):
        for number, tick in enumerate(ticked):
            item = invoke(s, "add_checklist_item", {"taskId": target, "text": f"step {number}"})["id"]
            if tick:
                invoke(s, "set_checklist_item_done", {"taskId": target, "itemId": item, "done": True})
    blocked = task("Blocked card", "urgent")
    invoke(s, "add_task_dependency", {"id": blocked, "blockerId": done})
    deadlines = {}
    for name, offset in (("Overdue", -3), ("Soon", 2), ("Later", 40), ("Finished", 5)):
        deadlines[name] = invoke(s, "create_deadline", {"projectId": project, "name": name,
                                                        "dateIso": day(offset), "description": ""})["id"]
    invoke(s, "set_deadline_done", {"id": deadlines["Finished"], "done": True})
    invoke(s, "set_project_deadline", {"id": project, "deadlineId": deadlines["Overdue"]})
    invoke(s, "set_task_deadline", {"id": blocked, "deadlineId": deadlines["Overdue"]})
    invoke(s, "set_task_deadline", {"id": half, "deadlineId": deadlines["Soon"]})
    invoke(s, "set_task_deadline", {"id": done, "deadlineId": deadlines["Later"]})
    invoke(s, "create_topic", {"projectId": project, "name": "Still open", "description": ""})
    closed = invoke(s, "create_topic", {"projectId": project, "name": "Settled", "description": ""})["id"]
    invoke(s, "close_topic", {"id": closed, "resolution": "Agreed"})
    return project, blocked, closed


def audit_colours(s, axe_source, what):
    """axe-core's colour rules in each theme, once the page's colour transitions are over."""
    s.execute("if (!window.axe) { (0, eval)(arguments[0]); }", axe_source)
    for theme in THEMES:
        paint(s, theme)
        settle_animations(s)
        found = s.execute_async(RUN_AXE, COLOUR_RULES)
        check(not found, f"{what} in {theme}: every label readable" + (f" ({json.dumps(found)})" if found else ""))
    paint(s, THEMES[0])


def test_labels(app, axe_source):
    s = app.session
    invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
    project, blocked, closed = labelled_project(s)
    invoke(s, "seed_demo_data")
    demo = next(t["projectId"] for t in invoke(s, "list_tasks") if t["id"] == "demo-task-aso-copy")
    thread = invoke(s, "create_thread", {"topicId": "demo-topic-influencer-terms", "name": "Brief"})["id"]
    invoke(s, "add_message", {"threadId": thread, "body": MESSAGE,
                              "author": "Dana Quillon"})
    s.reload()
    s.wait_for("return !!window.tessel && !!document.querySelector('#project-list .project')", timeout=30)

    views = [
        ("a board with cards of every priority and chip", f"#/project/{project}/tasks",
         "return document.querySelectorAll('.card-priority').length === 7"
         " && document.querySelectorAll('.card-chip').length >= 6"),
        ("a blocked, overdue task's details", f"#/project/{project}/tasks/{blocked}",
         "return !!document.querySelector('.task-details')"),
        ("deadlines overdue, soon, later and done", f"#/project/{project}/deadlines",
         "return document.querySelectorAll('.deadline .badge').length === 4"),
        ("a project's home with its deadline", f"#/project/{project}/home",
         "return !!document.querySelector('.badge-overdue')"),
        ("the overview", "#/overview", "return !!document.querySelector('.overview-section .badge')"),
        ("topics open and closed", f"#/project/{project}/topics",
         "return document.querySelectorAll('.tab-count').length >= 2"),
        ("a closed topic", f"#/project/{project}/topics/{closed}",
         "return !!document.querySelector('.state-closed')"),
        ("a topic's links and mentions", f"#/project/{demo}/topics/demo-topic-influencer-terms",
         "return !!document.querySelector('.topic-link') && !!document.querySelector('.topic-description .rich-text')"),
        ("a message's link and file chips and mention", f"#/project/{demo}/topics/demo-topic-influencer-terms/{thread}",
         "return document.querySelectorAll('.message .link-chip').length === 2"),
        ("a task's content with a deadline mention", f"#/project/{demo}/tasks/demo-task-aso-copy",
         "return !!document.querySelector('.task-details .mention')"),
        ("a meeting note with mentions", f"#/project/{demo}/meetings/demo-meet-creative-review",
         "return !!document.querySelector('.content-tree .mention')"),
    ]
    for what, place, ready in views:
        go(s, place)
        s.wait_for(ready, timeout=15)
        audit_colours(s, axe_source, what)


def main():
    with open(os.path.abspath(sys.argv[2])) as file:
        axe_source = file.read()

    def test_every_label(app):
        test_labels(app, axe_source)

    return run_on_app(check, "tessel-labels-", test_every_label)


if __name__ == "__main__":
    sys.exit(main())
