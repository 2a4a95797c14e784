"""What a mention chip is called: a deadline's chip shows its name and its day, and is called by
both, in the editor (a wiki page) and in a message, so axe-core finds no name that leaves out what
is seen. Tessel runs under Xvfb and is driven by role and accessible name.

    python3 on_screen.py python3 mention_names_test.py PATH/TO/tessel PATH/TO/axe.min.js
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import App, go, invoke  # noqa: E402
from webdriver import ELEMENT_KEY, Checks, press, role_present, work_folder  # noqa: E402

check = Checks()

# The day a page shows for "YYYY-MM-DD", in the page's own language.
FORMAT_DAY = """
const [day] = arguments;
return new Intl.DateTimeFormat(undefined, { day: "numeric", month: "long", year: "numeric",
  timeZone: "UTC" }).format(new Date(day + "T00:00:00Z"));
"""

RUN_RULE = """
const [rule, scope, done] = arguments;
axe.run(document.querySelector(scope), { runOnly: { type: "rule", values: [rule] }, resultTypes: ["violations"] }).then(
  (results) => done(results.violations.flatMap((v) => v.nodes.map((n) => n.target.join(" ")))),
  (error) => done([`axe failed: ${error}`]));
"""

# The accessible name and the visible text of every mention chip within `scope`.
CHIPS = """
const [scope] = arguments;
return [...document.querySelectorAll(`${scope} .mention`)].map((chip) => ({
  role: chip.getAttribute("role"), name: chip.getAttribute("aria-label"),
  name_text: chip.querySelector(".mention-name").textContent,
  detail: chip.querySelector(".mention-detail")?.textContent ?? null }));
"""


def audit(session, axe_source, scope, what):
    session.execute("if (!window.axe) { (0, eval)(arguments[0]); }", axe_source)
    found = session.execute_async(RUN_RULE, "label-content-name-mismatch", scope)
    check(not found, f"{what}: every chip's name holds what it shows ({json.dumps(found)})")


def main():
    tessel, axe_path = (os.path.abspath(argument) for argument in sys.argv[1:3])
    with open(axe_path) as file:
        axe_source = file.read()
    with work_folder("tessel-mention-names-", check) as work:
        app = App(tessel, work, "workspace")
        try:
            s = app.session
            invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
            project = invoke(s, "create_project", {"name": "Launch plan"})["id"]
            invoke(s, "set_project_sections", {"id": project, "sections": ["wiki", "topics", "deadlines"]})
            deadline = invoke(s, "create_deadline", {"projectId": project, "name": "Beta release",
                                                     "dateIso": "2025-03-01", "description": ""})["id"]
            topic = invoke(s, "create_topic", {"projectId": project, "name": "Launch", "description": ""})["id"]
            thread = invoke(s, "create_thread", {"topicId": topic, "name": "Dates"})["id"]
            mention = {"type": "deadlineMention", "attrs": {"date": "2025-03-01", "id": deadline, "name": "Beta release"}}
            body = {"type": "doc", "content": [{"type": "paragraph", "content": [{"type": "text", "text": "Due by "}, mention]}]}
            invoke(s, "add_message", {"threadId": thread, "body": json.dumps(body), "author": ""})
            page = invoke(s, "create_wiki_page", {"projectId": project, "parentPageId": "", "title": "Release plan"})["id"]
            s.reload()
            day = s.execute(FORMAT_DAY, "2025-03-01")
            label = f"deadline: Beta release, {day}"

            # In the editor: the chip is made by choosing the deadline from the "+" menu.
            go(s, f"#/project/{project}/wiki/{page}")
            editor = s.wait_for("return document.querySelector('.wiki-page .rich-text')")
            s.click(editor[ELEMENT_KEY])
            press(s, "Due by ", "+", "Beta")
            s.wait_for("return [...document.querySelectorAll('.suggestion-item')].some("
                       "(o) => o.textContent.includes('Beta release'))")
            press(s, "enter")
            s.wait_for("return !!document.querySelector('.wiki-page .mention-deadlineMention .mention-detail')")
            check(role_present(s, "link", label), f"the editor's chip is a link named {label!r}")
            chips = s.execute(CHIPS, ".wiki-page")
            check(chips == [{"role": "link", "name": label, "name_text": "Beta release", "detail": day}],
                  f"the editor's chip shows the name and the day and is called by both ({chips})")
            audit(s, axe_source, ".wiki-page", "the editor")

            # In a message, drawn without an editor.
            go(s, f"#/project/{project}/topics/{topic}/{thread}")
            s.wait_for("return !!document.querySelector('.thread-view .mention-deadlineMention .mention-detail')")
            check(role_present(s, "button", label), f"the message's chip is a button named {label!r}")
            chips = s.execute(CHIPS, ".thread-view")
            check(chips == [{"role": "button", "name": label, "name_text": "Beta release", "detail": day}],
                  f"the message's chip shows the name and the day and is called by both ({chips})")
            audit(s, axe_source, ".thread-view", "a message")
        finally:
            app.close()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
