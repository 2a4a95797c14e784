"""Accessibility of the page: axe-core (a test-only package, never embedded) run in the real window
over the frame, every settings page and the upgrade screen, in each theme. Nothing serious or
critical may be found. Every rule runs in the first theme; the themes after it change only colours,
so there the contrast rules run.

    python3 on_screen.py python3 page_accessibility_test.py PATH/TO/tessel PATH/TO/axe.min.js FIXTURE
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import App, invoke, older_folder  # noqa: E402
from webdriver import Checks, by_role, settle_animations, work_folder  # noqa: E402

THEMES = ("default", "neon", "paper")
SETTINGS = ("appearance", "data", "integrations", "backups", "demo", "erase")

RUN_AXE = """
const [rules, done] = arguments;
const options = { resultTypes: ["violations"] };
if (rules) options.runOnly = { type: "rule", values: rules };
axe.run(document, options).then(
  (results) => done(results.violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => ({ id: v.id, impact: v.impact, targets: v.nodes.map((n) => n.target.join(" ")) }))),
  (error) => done([{ id: "axe failed", impact: "critical", targets: [String(error)] }]));
"""

check = Checks()


COLOUR_RULES = ["color-contrast", "link-in-text-block"]


def audit(checks, session, axe_source, theme, what):
    """Records in `checks` whether axe finds anything serious or critical on the page as shown:
    every rule in the first theme, the colour rules in the others. Colours are read once the
    page's transitions have ended, never between two themes."""
    session.execute("if (!window.axe) { (0, eval)(arguments[0]); }", axe_source)
    settle_animations(session)
    found = session.execute_async(RUN_AXE, None if theme == THEMES[0] else COLOUR_RULES)
    checks(not found, f"{what} in {theme}: nothing serious or critical" + (f" ({json.dumps(found)})" if found else ""))


def paint(session, theme):
    """Shows the page in `theme` as choosing it in the settings does."""
    session.execute("document.documentElement.dataset.theme = arguments[0]", theme)


def main():
    tessel, axe_path, fixture = (os.path.abspath(argument) for argument in sys.argv[1:4])
    with open(axe_path) as file:
        axe_source = file.read()
    with work_folder("tessel-axe-", check) as work:
        app = App(tessel, work, "workspace")
        try:
            s = app.session
            # Stamped first, as the page does before its first write, so the folder stays current.
            invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
            invoke(s, "create_project", {"name": "Launch plan"})
            s.reload()
            for theme in THEMES:
                paint(s, theme)
                s.execute("location.hash = '#/'")
                s.wait_for("return !!document.querySelector('#project-list .project')")
                audit(check, s, axe_source, theme, "the frame")
                for tab in SETTINGS:
                    s.execute("location.hash = arguments[0]", f"#/settings/{tab}")
                    s.wait_for("return !!document.querySelector('.settings-body .panel')")
                    audit(check, s, axe_source, theme, f"settings {tab}")
        finally:
            app.close()

        app = App(tessel, work, "older", older_folder(fixture, 0))
        try:
            s = app.session
            by_role(s, "button", "Back up and upgrade")
            for theme in THEMES:
                paint(s, theme)
                audit(check, s, axe_source, theme, "the upgrade screen")
        finally:
            app.close()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
