"""Accessibility of the page: axe-core (a test-only package, never embedded) run in the real window
over the frame, every settings page and the upgrade screen, in each theme. Nothing serious or
critical may be found.

    xvfb-run -a python3 page_accessibility_test.py PATH/TO/tessel PATH/TO/axe.min.js FIXTURE
"""

import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import App, invoke, older_folder  # noqa: E402
from webdriver import by_role  # noqa: E402

THEMES = ("default", "neon", "paper")
SETTINGS = ("appearance", "data", "integrations", "backups", "demo", "erase")

RUN_AXE = """
const done = arguments[0];
axe.run(document, { resultTypes: ["violations"] }).then(
  (results) => done(results.violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => ({ id: v.id, impact: v.impact, targets: v.nodes.map((n) => n.target.join(" ")) }))),
  (error) => done([{ id: "axe failed", impact: "critical", targets: [String(error)] }]));
"""

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def audit(session, axe_source, what):
    session.execute("if (!window.axe) { (0, eval)(arguments[0]); }", axe_source)
    found = session.execute_async(RUN_AXE)
    check(not found, f"{what}: nothing serious or critical" + (f" ({json.dumps(found)})" if found else ""))


def reload_in_theme(session, theme, ready_script):
    invoke(session, "set_theme", {"name": theme})
    session.execute("history.replaceState(null, '', '#/'); location.reload()")
    session.wait_for("return document.readyState === 'complete' && "
                     "document.documentElement.dataset.theme === arguments[0]", theme)
    session.wait_for(ready_script)


def main():
    tessel, axe_path, fixture = (os.path.abspath(argument) for argument in sys.argv[1:4])
    with open(axe_path) as file:
        axe_source = file.read()
    work = tempfile.mkdtemp(prefix="tessel-axe-")
    try:
        app = App(tessel, work, "workspace")
        try:
            s = app.session
            # Stamped first, as the page does before its first write, so the folder stays current.
            invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
            invoke(s, "create_project", {"name": "Launch plan"})
            for theme in THEMES:
                reload_in_theme(s, theme, "return !!document.querySelector('#project-list .project')")
                audit(s, axe_source, f"the frame in {theme}")
                for tab in SETTINGS:
                    s.execute("location.hash = arguments[0]", f"#/settings/{tab}")
                    s.wait_for("return !!document.querySelector('.settings-body .panel')")
                    audit(s, axe_source, f"settings {tab} in {theme}")
        finally:
            app.close()

        app = App(tessel, work, "older", older_folder(fixture, 0))
        try:
            s = app.session
            for theme in THEMES:
                reload_in_theme(s, theme, "return !!document.querySelector('.gate-card button')")
                by_role(s, "button", "Back up and upgrade")
                audit(s, axe_source, f"the upgrade screen in {theme}")
        finally:
            app.close()
    except Exception as error:
        check(False, f"{type(error).__name__}: {error}")
    finally:
        if failures:
            print(f"work folder kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
