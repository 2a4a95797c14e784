"""End-to-end test of one damaged task file, as a crash of another program or a hand edit leaves it:
the real window under Xvfb through WebDriver. The task list cannot be shown until the file is
repaired, and the problems list names that file with what to do about it; a delete of another task
is made and answered as done.

    python3 on_screen.py python3 damaged_file_test.py PATH/TO/tessel
"""

import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import INVOKE, App, go, invoke  # noqa: E402
from webdriver import Checks, by_role, work_folder  # noqa: E402

check = Checks()

ADVICE = ("Tessel couldn't use this file. Open it in a text editor and repair it, or move it out of "
          "the data folder (keep a copy); until then, what lists it can't be shown or changed. "
          "Everything else keeps working.")


def answer(session, name, args):
    """The answer to a command, refused or not: (resolved, value or rejection text)."""
    got = session.execute_async(INVOKE, name, args)
    return got["resolved"], got["value"] if got["resolved"] else got["message"]


def test_damaged_task_file(tessel, work):
    app = App(tessel, work, "damaged")
    try:
        s = app.session
        invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
        project = invoke(s, "create_project", {"name": "Repairs"})["id"]
        kept = invoke(s, "create_task", {"projectId": project, "title": "Kept", "startNow": False})
        doomed = invoke(s, "create_task", {"projectId": project, "title": "Doomed",
                                           "startNow": False})
        kept_file = glob.glob(os.path.join(app.data, "**", kept["id"] + ".json"), recursive=True)
        check(len(kept_file) == 1, f"the task's file is found ({kept_file})")
        damaged = os.path.join(os.path.dirname(kept_file[0]), "damaged.json")
        with open(damaged, "w") as file:
            file.write("{\n")

        resolved, value = answer(s, "delete_task", {"id": doomed["id"]})
        check(resolved and value is None, f"deleting another task answers success ({value!r})")
        check(not os.path.exists(os.path.join(os.path.dirname(damaged), doomed["id"] + ".json")),
              "and the task is gone")
        resolved, value = answer(s, "list_tasks", {})
        check(not resolved and value.startswith(damaged + ": "),
              f"the task list fails naming the damaged file ({value!r})")

        s.reload()
        s.wait_for("return document.readyState === 'complete' && !!window.tessel")
        go(s, f"#/project/{project}/tasks")
        s.click(by_role(s, "button", "problem", exact=False, timeout=20))
        pane = s.wait_for("""
            const item = [...document.querySelectorAll('[aria-label="Problems of this session"] li')]
              .find((li) => li.textContent.includes("Couldn't list the tasks"));
            return item && [...item.querySelectorAll('.problem-text')].map((t) => t.textContent);""")
        check(bool(pane) and f"File: {damaged}" in pane and ADVICE in pane,
              f"the problems list names the file with what to do ({pane})")
        check(bool(pane) and any(text.startswith("invalid JSON") for text in pane),
              f"and says what is wrong with it ({pane})")
        check(bool(by_role(s, "button", "Show the file's folder")),
              "and offers a way to the file's folder")

        os.remove(damaged)
        resolved, value = answer(s, "list_tasks", {})
        check(resolved and [task["id"] for task in value] == [kept["id"]],
              f"once the file is moved away the tasks list again ({value!r})")
    finally:
        app.close()


def main():
    tessel = sys.argv[1]
    with work_folder("tessel-damaged-file-", check) as work:
        test_damaged_task_file(tessel, work)
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
