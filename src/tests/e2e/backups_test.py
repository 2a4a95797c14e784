"""End-to-end tests of backups and of the upgrade's way out, as a person meets them: Tessel started
by WebKitWebDriver under Xvfb on a fresh HOME, driven by role and accessible name, and checked
against the files on disk.

- A failed upgrade is never a dead end: a rolled-back run is tried again once the bad file is
  mended; a run cut short whose safety archive is gone offers to restore it, and a backup restored
  from the settings ends the cut run.
- A restore cut short keeps the workspace closed and says so: record commands are refused, the
  restore can be finished from the screen once what stopped it is mended, or another backup
  restored in its place; a journal that cannot be used can be set aside, the folder kept as it is.
- One restore adds one archive to the list (the before-restore one the backend keeps).
- An archive that cannot be restored says so in the list, and cannot be started.

    python3 on_screen.py python3 backups_test.py PATH/TO/tessel
"""

import json
import os
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import App, dismiss_error, go, invoke, project_names, shown_error  # noqa: E402
from webdriver import ELEMENT_KEY, Checks, by_role, role_present, settle_frames, work_folder  # noqa: E402

check = Checks()

EVENTS = "return [...document.querySelectorAll('.event')].map((e) => e.textContent)"
NAMES = "return [...document.querySelectorAll('.backup-name')].map((n) => n.textContent)"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(text)


def write_archive(path, entries, version):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, content in entries.items():
            archive.writestr(name, content)
        archive.writestr("manifest.json", json.dumps(
            {"createdAt": "2024-01-01T00:00:00Z", "dataVersion": version}))


def files_of(folder):
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as file:
                files[os.path.relpath(path, folder)] = file.read()
    return files


def failing_folder(data):
    write(os.path.join(data, "settings.json"), json.dumps({"dataVersion": 10}))
    write(os.path.join(data, "p1", "project.json"), json.dumps({"id": "p1", "name": "Kept"}))
    write(os.path.join(data, "tasks", "a.json"), json.dumps({"id": "a", "projectId": "p1"}))
    write(os.path.join(data, "tasks", "z.json"), "{")


def test_a_failed_upgrade_is_tried_again(tessel, work):
    app = App(tessel, work, "rolled-back", failing_folder)
    s = app.session
    try:
        before = files_of(app.data)
        s.click(by_role(s, "button", "Back up and upgrade"))
        by_role(s, "button", "Try again", timeout=30)
        events = s.execute(EVENTS)
        check(events[-1].startswith("migration failed: migration 11 ")
              and "data restored from backup at" in events[-1],
              f"the rolled-back run says so ({events[-1]!r})")
        check(files_of(app.data) == before, "the folder is put back as it was")
        check(not role_present(s, "button", "Restore the safety backup", exact=False),
              "a folder put back needs no restore")

        write(os.path.join(app.data, "tasks", "z.json"), json.dumps({"id": "z"}))
        s.click(by_role(s, "button", "Try again"))
        by_role(s, "button", "Continue", timeout=30)
        check(app.settings().get("dataVersion") == 13, "once mended, the upgrade goes through")
        s.click(by_role(s, "button", "Continue"))
        s.wait_for("return document.querySelectorAll('#project-list .project').length === 1")
        check(True, "the workspace opens")
    finally:
        app.close()


def cut_short_folder(data):
    backups = data + "-backups"
    write(os.path.join(data, "settings.json"), json.dumps({"dataVersion": 12}))
    write(os.path.join(data, "tasks", "t1.json"),
          json.dumps({"id": "t1", "createdAt": "2024-01-01T00:00:00Z"}))
    # A run cut short whose safety archive is gone since.
    write(os.path.join(data, ".tessel-migration"),
          os.path.join(backups, "before-migration-20240101-000000.zip"))
    write_archive(os.path.join(backups, "weekly.zip"),
                  {"p9/project.json": json.dumps({"id": "p9", "name": "From weekly"})}, 13)


def test_a_run_cut_short_is_never_a_dead_end(tessel, work):
    app = App(tessel, work, "cut-short", cut_short_folder)
    s = app.session
    try:
        s.click(by_role(s, "button", "Back up and upgrade"))
        by_role(s, "button", "Try again", timeout=30)
        events = s.execute(EVENTS)
        check("an earlier migration was cut short" in events[-1], f"the cut run is named ({events[-1]!r})")
        restore = by_role(s, "button", "Restore the safety backup before-migration-20240101-000000.zip")
        s.click(restore)
        text = shown_error(s)
        check("No such file or directory" in text, f"a safety archive that is gone says so ({text!r})")
        dismiss_error(s)

        s.click(by_role(s, "link", "Settings"))
        s.click(by_role(s, "link", "Backups"))
        s.click(by_role(s, "button", "Restore weekly.zip"))
        s.click(by_role(s, "button", "Restore", exact=True))
        s.wait_for("return !document.querySelector('dialog[open]')", timeout=30)
        go(s, "#/")
        s.wait_for("return document.querySelectorAll('#project-list .project').length === 1",
                   timeout=30)
        check(not os.path.exists(os.path.join(app.data, ".tessel-migration")),
              "restoring a backup ends the cut run")
        check(app.settings().get("dataVersion") == 13 and invoke(s, "needs_migration") is False,
              "and the workspace opens on the restored data")
    finally:
        app.close()


CUT_SHORT = "A restore was cut short: finish it or restore another backup before changing records"


def refusal_of(session, name, args=None):
    try:
        invoke(session, name, args)
    except AssertionError as error:
        return str(error)
    return None


def restore_cut_short_folder(data):
    """A restore cut short in its last phase that no start can finish: what it must keep aside has
    a file in its way in the kept-aside folder."""
    backups = data + "-backups"
    write(os.path.join(data, "settings.json"), json.dumps({"dataVersion": 13}))
    write(os.path.join(data, "p5", "project.json"), json.dumps({"id": "p5", "name": "Restored"}))
    write(os.path.join(data, ".tessel-restore", "old", "p1", "project.json"),
          json.dumps({"id": "p1", "name": "Old"}))
    write(os.path.join(data, ".tessel-restore", "old", "p1", "odd"), "kept aside")
    write(os.path.join(data, "_backup", "k", "p1"), "in the way")
    fields = ["restore journal 2", "moving in", "13", "", "data:_backup/k", "p1/odd"]
    write(os.path.join(data, ".tessel-restore", "journal"), "".join(f + "\0" for f in fields))
    write_archive(os.path.join(backups, "weekly.zip"),
                  {"p9/project.json": json.dumps({"id": "p9", "name": "From weekly"})}, 13)


def shot(app, work, name):
    """Keeps a screenshot of the window in the work folder, or in TESSEL_E2E_SHOTS when set."""
    folder = os.environ.get("TESSEL_E2E_SHOTS", work)
    with open(os.path.join(folder, name), "wb") as file:
        file.write(app.session.screenshot())


def test_a_restore_cut_short_is_finished_from_the_screen(tessel, work):
    app = App(tessel, work, "restore-cut-short", restore_cut_short_folder)
    s = app.session
    try:
        by_role(s, "heading", "A restore was cut short", timeout=30)
        finish = by_role(s, "button", "Finish the restore")
        check(role_present(s, "link", "Restore another backup"), "another backup can be restored")
        shot(app, work, "restore-cut-short.png")
        check(refusal_of(s, "create_project", {"name": "Meanwhile"}) == f"create_project was refused: {CUT_SHORT}",
              "a save is refused while the restore stands cut short")
        check(refusal_of(s, "list_projects") == f"list_projects was refused: {CUT_SHORT}",
              "and so is a read")
        check(not os.path.exists(os.path.join(app.data, "tasks")), "the start made nothing in the folder")

        s.click(finish)
        text = shown_error(s)
        check(text.startswith("Couldn't finish the restore") or "Not a directory" in text,
              f"a restore that still cannot be finished says why ({text!r})")
        dismiss_error(s)
        by_role(s, "heading", "A restore was cut short")

        os.remove(os.path.join(app.data, "_backup", "k", "p1"))
        s.click(by_role(s, "button", "Finish the restore"))
        s.wait_for("return document.querySelectorAll('#project-list .project').length === 1", timeout=30)
        check(project_names(s) == ["Restored"], f"the restored records open ({project_names(s)!r})")
        check(not os.path.exists(os.path.join(app.data, ".tessel-restore")), "the journal is gone")
        with open(os.path.join(app.data, "_backup", "k", "p1", "odd")) as file:
            check(file.read() == "kept aside", "what the restore kept aside is there")
    finally:
        app.close()


def damaged_journal_folder(data):
    backups = data + "-backups"
    write(os.path.join(data, "settings.json"), json.dumps({"dataVersion": 13}))
    write(os.path.join(data, "p1", "project.json"), json.dumps({"id": "p1", "name": "As it stands"}))
    write(os.path.join(data, ".tessel-restore", "journal"), "damaged")
    write_archive(os.path.join(backups, "weekly.zip"),
                  {"p9/project.json": json.dumps({"id": "p9", "name": "From weekly"})}, 13)


def test_a_damaged_journal_has_a_way_out(tessel, work):
    app = App(tessel, work, "damaged-journal", damaged_journal_folder)
    s = app.session
    try:
        by_role(s, "heading", "A restore was cut short", timeout=30)
        by_role(s, "button", "Keep the folder as it is")
        shot(app, work, "restore-journal-damaged.png")
        s.click(by_role(s, "link", "Restore another backup"))
        s.click(by_role(s, "button", "Restore weekly.zip"))
        s.click(by_role(s, "button", "Restore", exact=True))
        s.wait_for("return !document.querySelector('dialog[open]')", timeout=30)
        go(s, "#/")
        s.wait_for("return document.querySelectorAll('#project-list .project').length === 1", timeout=30)
        check(project_names(s) == ["From weekly"], f"another backup restores ({project_names(s)!r})")
        aside = [name for name in os.listdir(app.data + "-backups") if name.startswith("kept-aside-")]
        check(len(aside) == 1 and os.path.exists(
            os.path.join(app.data + "-backups", aside[0], "unfinished-restore", "journal")),
            f"the unfinished restore is kept aside ({aside!r})")
    finally:
        app.close()

    app = App(tessel, work, "damaged-journal-kept", damaged_journal_folder)
    s = app.session
    try:
        s.click(by_role(s, "button", "Keep the folder as it is", timeout=30))
        s.wait_for("return document.querySelectorAll('#project-list .project').length === 1", timeout=30)
        check(project_names(s) == ["As it stands"], f"the folder is kept as it is ({project_names(s)!r})")
    finally:
        app.close()


def current_folder(data):
    write(os.path.join(data, "settings.json"), json.dumps({"dataVersion": 13}))
    write(os.path.join(data, "p1", "project.json"), json.dumps({"id": "p1", "name": "Kept"}))


def test_the_backups_list(tessel, work):
    app = App(tessel, work, "backups", current_folder)
    s = app.session
    backups = app.data + "-backups"
    try:
        go(s, "#/settings/backups")
        # The view settles first (its folders and list read), so the click meets the button where
        # it stays on a busy machine.
        s.wait_for("return !!document.querySelector('.backups-create') && ![...document"
                   ".querySelectorAll('.empty-note')].some((note) => note.textContent === 'Loading…')",
                   timeout=30)
        settle_frames(s)
        s.click(by_role(s, "button", "Create a backup"))
        name = s.wait_for("const n = document.querySelectorAll('.backup-name');"
                          "return n.length === 1 && n[0].textContent;", timeout=60)
        write(os.path.join(backups, "broken.zip"), "not an archive")
        write_archive(os.path.join(backups, "newer.zip"), {}, 99)
        go(s, "#/settings/appearance")
        go(s, "#/settings/backups")
        s.wait_for(NAMES + ".length === 3")
        marks = s.execute("return [...document.querySelectorAll('.danger-text')]"
                          ".map((m) => m.textContent)")
        check(any(m.startswith("Can't be restored: ") and "broken.zip: not a zip archive" in m
                  for m in marks), f"an archive that is no zip is marked ({marks!r})")
        check(any(m.startswith("Can't be restored: This backup is from a newer Tessel") for m in marks),
              f"an archive from a newer Tessel is marked ({marks!r})")
        for unrestorable in ("broken.zip", "newer.zip"):
            button = by_role(s, "button", f"Restore {unrestorable}")
            check(s.execute("return arguments[0].disabled", {ELEMENT_KEY: button}),
                  f"{unrestorable} cannot be started")
        check(not s.execute("return arguments[0].disabled",
                            {ELEMENT_KEY: by_role(s, "button", f"Restore {name}")}),
              "the good backup can be restored")

        s.click(by_role(s, "button", f"Restore {name}"))
        extra = by_role(s, "checkbox", "Back up the current data first")
        check(not s.execute("return arguments[0].checked", {ELEMENT_KEY: extra}),
              "no ordinary backup is made besides the before-restore one unless asked")
        s.click(by_role(s, "button", "Restore", exact=True))
        s.wait_for("return !document.querySelector('dialog[open]')", timeout=30)
        listed = s.wait_for(NAMES + ".length === 4 && " + NAMES.replace("return ", ""), timeout=30)
        added = sorted(set(listed) - {name, "broken.zip", "newer.zip"})
        check(len(added) == 1 and added[0].startswith("before-restore-"),
              f"one restore adds one archive to the list ({listed!r})")
        check(len(invoke(s, "list_backups")) == 4, "and one to the backups folder")
    finally:
        app.close()


def main():
    tessel = os.path.abspath(sys.argv[1])
    with work_folder("tessel-backups-e2e-", check) as work:
        for test in (lambda: test_a_failed_upgrade_is_tried_again(tessel, work),
                     lambda: test_a_run_cut_short_is_never_a_dead_end(tessel, work),
                     lambda: test_a_restore_cut_short_is_finished_from_the_screen(tessel, work),
                     lambda: test_a_damaged_journal_has_a_way_out(tessel, work),
                     lambda: test_the_backups_list(tessel, work)):
            try:
                test()
            except Exception as error:  # one failing step ends its test, not the others
                check(False, f"{type(error).__name__}: {error}")
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
