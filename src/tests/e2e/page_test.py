"""End-to-end tests of the page as a person meets it: Tessel started by WebKitWebDriver under
Xvfb on a fresh HOME, driven by role and accessible name with clicks and the keyboard, and checked
against the files on disk.

    python3 on_screen.py python3 page_test.py PATH/TO/tessel PATH/TO/OLDER/DATA/FOLDER
"""

import json
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import (ELEMENT_KEY, KEYS, Checks, Driver, Session, by_role,  # noqa: E402
                       launcher_env, page_source, png_pixels, press, role_present,
                       settle_frames, snapshot, work_folder)

INVOKE = """
const [name, args, done] = arguments;
window.tessel.invoke(name, args).then(
  (value) => done({ resolved: true, value }),
  (error) => done({ resolved: false, message: error.message }));
"""

check = Checks()


def invoke(session, name, args=None, timeout=None):
    answer = session.execute_async(INVOKE, name, args or {}, timeout=timeout)
    if not answer["resolved"]:
        raise AssertionError(f"{name} was refused: {answer['message']}")
    return answer["value"]


def shown_error(session):
    return session.wait_for(
        "const b = document.getElementById('error');"
        "return b && !b.hidden && document.getElementById('error-text').textContent;")


def dismiss_error(session):
    session.click(session.find("#error-dismiss"))


def project_names(session):
    return session.execute(
        "return [...document.querySelectorAll('#project-list .project-name')]"
        ".map((n) => n.textContent);")


def wait_for_theme(session, theme, timeout=10):
    """Whether get_theme answers `theme` within the time: a change is saved just after it shows."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if invoke(session, "get_theme") == theme:
            return True
        time.sleep(0.05)
    return False


def go(session, hash_route):
    session.execute("location.hash = arguments[0];", hash_route)


class App:
    """One run of Tessel on its own HOME."""

    def __init__(self, tessel, work, name, prepare=None):
        self.home = os.path.join(work, name)
        self.data = os.path.join(self.home, "Library", "Application Support", "hearthdesk")
        os.makedirs(self.home)
        if prepare:
            prepare(self.data)
        self.driver = Driver(launcher_env(self.home), os.path.join(work, f"{name}-webdriver.log"))
        self.session = Session(self.driver, tessel, ["--automation"])
        self.session.wait_for("return document.readyState === 'complete' && !!window.tessel",
                              timeout=60)

    def settings(self):
        with open(os.path.join(self.data, "settings.json")) as file:
            return json.load(file)

    def close(self):
        try:
            self.session.delete()
        finally:
            self.driver.stop()


def run_on_app(checks, prefix, *tests):
    """Runs each of `tests` (given the App) on one Tessel started on a fresh HOME in a work folder
    named from `prefix`, recording into `checks`; PATH/TO/tessel is the first argument. A test that
    fails leaves a screenshot of the window in the kept work folder."""
    tessel = os.path.abspath(sys.argv[1])
    with work_folder(prefix, checks) as work:
        app = App(tessel, work, "home")
        try:
            for test in tests:
                try:
                    test(app)
                except Exception as error:
                    checks(False, f"{test.__name__}: {type(error).__name__}: {error}")
                    with open(os.path.join(work, f"{test.__name__}.png"), "wb") as file:
                        file.write(app.session.screenshot())
        finally:
            app.close()
    return checks.exit_code()

def older_folder(fixture, version):
    def prepare(data):
        shutil.copytree(fixture, data)
        with open(os.path.join(data, "settings.json"), "w") as file:
            json.dump({"dataVersion": version}, file)
    return prepare


def test_upgrade(tessel, work, fixture):
    app = App(tessel, work, "older", older_folder(fixture, 0))
    s = app.session
    try:
        button = by_role(s, "button", "Back up and upgrade")
        before = snapshot(app.home)
        time.sleep(0.5)
        check(snapshot(app.home) == before and not role_present(s, "link", "All projects"),
              "an older folder shows the upgrade screen and no file changes")
        s.click(button)
        by_role(s, "button", "Continue", timeout=30)
        steps = s.execute("return [...document.querySelectorAll('.event')].map((e) => e.textContent)")
        check(any("-backups/before-migration-" in step and step.startswith("Safety backup saved at")
                  for step in steps),
              "the safety archive's path is shown")
        progress = [step for step in steps if step.startswith("Step ")]
        check(len(progress) == 9 and progress[0].startswith("Step 1 of 9: "),
              f"each step is shown ({len(progress)} steps)")
        check(steps[-1] == "Done: the data is at version 13", f"done is shown ({steps[-1]!r})")
        check(app.settings().get("dataVersion") == 13, "the data version is recorded")
        s.click(by_role(s, "button", "Continue"))
        s.wait_for("return document.querySelectorAll('#project-list .project').length === 2")
        check(True, "the projects open after the upgrade")
    finally:
        app.close()

    app = App(tessel, work, "unknown", older_folder(fixture, -1))
    s = app.session
    try:
        refusal = ("Tessel can't tell which version this data is from: dataVersion in settings.json "
                   "is -1, which no version of Tessel writes. Nothing was changed.")
        s.wait_for("return [...document.querySelectorAll('.event')].some("
                   "(e) => e.textContent === arguments[0])", refusal)
        check(not role_present(s, "button", "Back up and upgrade"),
              "a version no Tessel writes shows the refusal and no upgrade button")
        s.click(by_role(s, "link", "Settings"))
        by_role(s, "link", "Backups")
        check(not role_present(s, "link", "Erase all data") and
              not role_present(s, "link", "Demonstration data"),
              "the settings stay reachable, without the pages that change records")
    finally:
        app.close()


def test_workspace(tessel, work):
    app = App(tessel, work, "fresh")
    s = app.session
    try:
        s.wait_for("return document.getElementById('projects-empty')?.hidden === false")

        # Keyboard only: create a project, change the theme, come back.
        s.execute("document.activeElement && document.activeElement.blur()")
        for _ in range(30):
            press(s, "tab")
            if s.execute("return document.activeElement.id === 'new-project-name'"):
                break
        press(s, "Keyboard plan", "enter")
        s.wait_for("return document.querySelectorAll('#project-list .project').length === 1")
        check(project_names(s) == ["Keyboard plan"], "a project is created from the keyboard")
        press(s, "control+,")
        s.wait_for("return location.hash === '#/settings/appearance'")
        for _ in range(30):
            press(s, "tab")
            if s.execute("return document.activeElement.name === 'theme'"):
                break
        press(s, "right")
        s.wait_for("return document.documentElement.dataset.theme === 'neon'")
        check(wait_for_theme(s, "neon"), "the theme is changed from the keyboard")
        s.execute("document.activeElement.blur()")
        press(s, "alt+left")
        s.wait_for("return location.hash === '#/' || location.hash === ''")
        check(project_names(s) == ["Keyboard plan"], "Alt+Left comes back to the projects")

        # Paper recolours the page at once.
        go(s, "#/settings/appearance")
        s.click(by_role(s, "radio", "Paper"))
        s.wait_for("return document.documentElement.dataset.theme === 'paper'")
        saved = wait_for_theme(s, "paper")
        settle_frames(s)
        width, height, rows = png_pixels(s.screenshot())
        pixel = rows[height - 8][width // 2][:3]
        check(pixel == (0xF7, 0xF6, 0xF3), f"paper recolours the page at once (got {pixel})")
        check(saved, "get_theme answers paper")

        # A saved token stays out of the page; the untouched form keeps it.
        token = "ATATT3xFfGF0-secret-token-value"
        invoke(s, "save_atlassian_config",
               {"email": "me@example.com", "jiraToken": token, "confluenceToken": ""})
        go(s, "#/settings/integrations")
        by_role(s, "button", "Replace")
        s.click(by_role(s, "button", "Save"))
        s.wait_for("return [...document.querySelectorAll('.toast-text')].some("
                   "(t) => t.textContent === 'Atlassian settings saved')")
        check(token not in page_source(s), "a saved token is not in the page source")
        stored = app.settings()
        check(stored.get("atlassianJiraToken") == token and stored.get("atlassianEmail") ==
              "me@example.com", "saving the form untouched keeps the token in settings.json")

        # Demonstration data, then erase with the typed confirmation.
        go(s, "#/settings/demo")
        s.click(by_role(s, "button", "Add demonstration data…"))
        s.click(by_role(s, "button", "Add demonstration data"))
        s.wait_for("return [...document.querySelectorAll('.toast-text')].some("
                   "(t) => t.textContent === 'The demonstration projects were added')", timeout=60)
        go(s, "#/")
        s.wait_for("return document.querySelectorAll('#project-list .project').length === 3")
        check(True, "demonstration data adds two projects")
        go(s, "#/settings/erase")
        s.click(by_role(s, "button", "Erase all data…"))
        erase = by_role(s, "button", "Erase all data")
        check(s.execute("return arguments[0].disabled", {ELEMENT_KEY: erase}),
              "erasing waits for the typed word")
        s.type(by_role(s, "textbox", "Type erase to confirm"), "erase")
        s.click(erase)
        s.wait_for("return location.hash === '#/' && "
                   "document.getElementById('projects-empty')?.hidden === false", timeout=30)
        check(invoke(s, "list_projects") == [], "erasing removes the projects")
        check(len(invoke(s, "list_backups")) == 1, "erasing made the backup it offered first")
        invoke(s, "create_project", {"name": "Kept"})

        # Backups: create, list, rename, a bad name, restore undoing a change, delete.
        go(s, "#/settings/backups")
        by_role(s, "table", "Backups")
        time.sleep(1.1)  # an archive's name carries the second it was made in
        s.click(by_role(s, "button", "Create a backup"))
        name = s.wait_for("const n = document.querySelectorAll('.backup-name');"
                          "return n.length === 2 && n[0].textContent;")
        check(name.startswith("backup-") and name.endswith(".zip"), f"the backup is listed ({name})")
        s.click(by_role(s, "button", f"Rename {name}"))
        field = by_role(s, "textbox", f"New name for {name}")
        s.click(field)
        press(s, "control+a", "a/b", "enter")
        check(shown_error(s) == 'invalid backup filename: "a/b"', "a bad name shows its rejection")
        dismiss_error(s)
        s.click(field)
        press(s, "control+a", "before-rename", "enter")
        s.wait_for("return [...document.querySelectorAll('.backup-name')].some("
                   "(n) => n.textContent === 'before-rename.zip')")
        check(True, "a backup is renamed")
        project_id = invoke(s, "list_projects")[0]["id"]
        invoke(s, "rename_project", {"id": project_id, "name": "Renamed later"})
        s.click(by_role(s, "button", "Restore before-rename.zip"))
        dialog_box = by_role(s, "checkbox", "Back up the current data first")
        s.click(dialog_box)
        s.click(by_role(s, "button", "Restore", exact=True))
        s.wait_for("return !document.querySelector('dialog[open]')", timeout=30)
        go(s, "#/")
        s.wait_for("return document.querySelectorAll('#project-list .project-name').length === 1")
        check(project_names(s) == ["Kept"], "restoring undoes the later change")
        go(s, "#/settings/backups")
        s.click(by_role(s, "button", "Delete before-rename.zip"))
        s.click(by_role(s, "button", "Delete backup"))
        s.wait_for("return ![...document.querySelectorAll('.backup-name')].some("
                   "(n) => n.textContent === 'before-rename.zip')")
        check(not any(b["filename"] == "before-rename.zip" for b in invoke(s, "list_backups")),
              "a backup is deleted")

    finally:
        app.close()


def main():
    tessel = os.path.abspath(sys.argv[1])
    fixture = os.path.abspath(sys.argv[2])
    with work_folder("tessel-page-e2e-", check) as work:
        for test in (lambda: test_workspace(tessel, work),
                     lambda: test_upgrade(tessel, work, fixture)):
            try:
                test()
            except Exception as error:  # one failing step ends its test, not the others
                check(False, f"{type(error).__name__}: {error}")
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
