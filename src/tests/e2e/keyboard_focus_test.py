"""Where the keyboard's focus goes as a person works from the keyboard: a form opened in place takes
it, leaving by Escape gives it back to the control that opened the form, a record just made (a
standup, a thread, a page, a note, a person) takes it in its first field, the reminders panel takes
it as it opens and gives it back to the bell, and a jump from the quick switcher leaves it on the
view's heading with no ring around the whole content. Never the page's body. Tessel runs under Xvfb
with the demonstration data, driven by role and accessible name.

    python3 on_screen.py python3 keyboard_focus_test.py PATH/TO/tessel
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import App, go, invoke  # noqa: E402
from time_views_test import fill  # noqa: E402
from webdriver import (ELEMENT_KEY, Checks, WebDriverError, by_role, press,  # noqa: E402
                       settle_frames, work_folder)

check = Checks()

# What has the focus, as a person would name it: the role-ish tag and the accessible name.
FOCUSED = r"""
const a = document.activeElement;
if (!a || a === document.body) return "the page's body";
const name = a.getAttribute('aria-label') || (a.labels && a.labels[0] && a.labels[0].textContent.trim())
  || (a.textContent || '').replace(/\s+/g, ' ').trim().slice(0, 60);
return `${a.isContentEditable ? 'editor' : a.tagName.toLowerCase()} ${name}`;
"""


# Presses `arguments[0]` (a button opening a form in place) and, before any frame is drawn, presses
# Escape in the field the form focused; answers that field's tag (or what has the focus instead).
# The page draws a change as a microtask, so the form is there after a few of them.
QUICK_ESCAPE = r"""
const [button, done] = arguments;
button.focus();
button.click();
(async () => {
  for (let turn = 0; turn < 100 && !document.activeElement?.closest("form"); turn++) await Promise.resolve();
  const field = document.activeElement;
  if (!field?.closest("form")) return done(field ? field.tagName : "nothing");
  field.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
  done(field.tagName);
})();
"""


def focused(s):
    return s.execute(FOCUSED)


def wait_focus(s, script, *args, timeout=8):
    """Waits until `script` (given the focused element) is true; returns what has the focus."""
    try:
        s.wait_for("const a = document.activeElement; return !!a && a !== document.body && (() => {"
                   + script + "})();", *args, timeout=timeout)
    except WebDriverError:
        pass
    return focused(s)


def focus_on(s, element):
    s.execute("arguments[0].focus()", {ELEMENT_KEY: element})


def test_in_place(s, project, topic):
    go(s, f"#/project/{project}/home")
    rename = by_role(s, "button", "Rename")
    focus_on(s, rename)
    press(s, "enter")
    now = wait_focus(s, "return a.getAttribute('aria-label') === 'Project name'")
    check(now == "input Project name", f"Rename opens with the focus in the name field ({now})")
    press(s, "escape")
    now = wait_focus(s, "return a.textContent === 'Rename'")
    check(now == "button Rename", f"Escape from the name gives the focus back to Rename ({now})")

    go(s, f"#/project/{project}/topics/{topic}")
    for opener, field in (("Edit", "Name"),):
        button = by_role(s, "button", opener)
        focus_on(s, button)
        press(s, "enter")
        now = wait_focus(s, "return a.tagName === 'INPUT' || a.tagName === 'TEXTAREA'")
        check(now.endswith(f" {field}"), f"{opener} opens its form with the focus in {field} ({now})")
        press(s, "escape")
        now = wait_focus(s, "return a.textContent === arguments[0]", opener)
        check(now == f"button {opener}", f"Escape from {opener}'s form gives the focus back to it ({now})")

    # On a busy machine a quick Escape can come before the form's first frame is drawn: Edit is
    # pressed and the form left within one task, with no frame between.
    edit = by_role(s, "button", "Edit")
    opened = s.execute_async(QUICK_ESCAPE, {ELEMENT_KEY: edit})
    check(opened == "INPUT", f"Edit's form opened with the focus in a field within the same task ({opened})")
    now = wait_focus(s, "return a.textContent === 'Edit'")
    check(now == "button Edit", f"Escape before the form's first frame gives the focus back to Edit ({now})")


def test_backup_rename(s):
    invoke(s, "create_backup", {})
    go(s, "#/settings/backups")
    name = s.wait_for("const n = document.querySelector('.backup-name'); return n && n.textContent;", timeout=20)
    focus_on(s, by_role(s, "button", f"Rename {name}"))
    press(s, "enter")
    now = wait_focus(s, "return a.tagName === 'INPUT'")
    check(now == f"input New name for {name}", f"a backup's Rename opens with the focus in its name ({now})")
    press(s, "escape")
    now = wait_focus(s, "return a.getAttribute('aria-label') === arguments[0]", f"Rename {name}")
    check(now == f"button Rename {name}", f"Escape from the backup's name gives the focus back to Rename ({now})")


def test_new_records(s, project, topic):
    go(s, f"#/project/{project}/topics/{topic}")
    fill(s, by_role(s, "textbox", "New thread name"), "Kick-off")
    press(s, "enter")
    now = wait_focus(s, "return a.isContentEditable && !!a.closest('.thread-view .composer')")
    check(now.startswith("editor") and s.execute("return !!document.activeElement.closest('.composer')"),
          f"Start thread goes to the new thread's message field ({now})")

    go(s, f"#/project/{project}/standups")
    write = by_role(s, "button", "Write today's standup")
    focus_on(s, write)
    press(s, "enter")
    now = wait_focus(s, "return a.isContentEditable && !!a.closest('.standup-page')")
    check(now.startswith("editor Standup notes for "), f"Write today's standup goes to its notes ({now})")

    made = (("New page", "Title", "Site map", ".wiki-page", "editor"),
            ("New note", "Title", "Retro", ".record-detail", "editor"),
            ("New person", "Name", "Imre", ".person-form", "input Name"))
    for section, (opener, field, value, scope, wanted) in zip(("wiki", "meetings", "actors"), made):
        go(s, f"#/project/{project}/{section}")
        button = by_role(s, "button", opener)
        focus_on(s, button)
        press(s, "enter")
        dialog_field = s.wait_for("const d = document.querySelector('dialog[open]');"
                                  "return d && [...d.querySelectorAll('label')].find((l) => l.textContent.startsWith(arguments[0]))"
                                  "?.querySelector('input');", field)
        fill(s, dialog_field[ELEMENT_KEY], value)
        press(s, "enter")
        now = wait_focus(s, "return !!a.closest(arguments[0]) && !a.closest('dialog')", scope)
        inside = s.execute("return !!document.activeElement.closest(arguments[0])", scope)
        check(inside and now.startswith(wanted), f"{opener} goes into the new record ({now})")


def test_reminders_panel(s, project):
    go(s, f"#/project/{project}/home")
    s.wait_for("return !!document.querySelector('.project-home')")
    s.execute("document.querySelector('button.bell').focus()")
    press(s, "enter")
    s.wait_for("return !!document.querySelector('#side-pane')?.contains(document.activeElement)")
    presses = 0
    for presses in range(1, 6):
        press(s, "tab")
        if focused(s) == "button New reminder":
            break
    check(focused(s) == "button New reminder" and presses <= 3,
          f"from the bell, the panel's New reminder is {presses} Tab presses away ({focused(s)})")
    press(s, "enter")
    now = wait_focus(s, "return a.tagName === 'INPUT'")
    check(now == "input Message", f"New reminder opens with the focus in its message ({now})")
    fill(s, by_role(s, "textbox", "Message"), "Call the venue")
    press(s, "enter")
    now = wait_focus(s, "return a.textContent === 'New reminder'")
    check(now == "button New reminder", f"a reminder set gives the focus back to New reminder ({now})")
    press(s, "escape")
    s.wait_for("return !document.querySelector('#side-pane')")
    now = wait_focus(s, "return a.classList.contains('bell')")
    check(now.startswith("button Reminders"), f"Escape from the panel gives the focus back to the bell ({now})")


def test_switcher_jump(s, project):
    go(s, f"#/project/{project}/home")
    s.wait_for("return !!document.querySelector('.project-home')")
    press(s, "control+k")
    field = s.wait_for("const d = document.querySelector('dialog[open]'); return d && d.querySelector('input');")
    s.type(field[ELEMENT_KEY], "Korvanel Marketing")
    s.wait_for("return !!document.querySelector('dialog[open] [role=option], dialog[open] li')")
    settle_frames(s)
    press(s, "enter")
    s.wait_for("return !document.querySelector('dialog[open]') && !location.hash.includes(arguments[0])", project)
    settle_frames(s)
    settle_frames(s)
    state = s.execute("const content = document.getElementById('content');"
                      "const a = document.activeElement;"
                      "return { onContent: a === content, ring: getComputedStyle(content).outlineStyle,"
                      " heading: /^H[1-6]$/.test(a.tagName) }")
    check(not state["onContent"] and state["heading"],
          f"after a jump the focus is on the view's heading, not the whole content ({state}, {focused(s)})")


def main():
    tessel = os.path.abspath(sys.argv[1])
    with work_folder("tessel-keys-", check) as work:
        app = App(tessel, work, "home")
        s = app.session
        try:
            invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
            invoke(s, "seed_demo_data")
            project = next(p["id"] for p in invoke(s, "list_projects") if p["name"] == "Korvanel Rider App")
            invoke(s, "set_project_sections", {"id": project, "sections": [
                "wiki", "meetings", "topics", "actors", "deadlines", "standups"]})
            topic = invoke(s, "list_topics", {"projectId": project})[0]["id"]
            s.reload()
            s.wait_for("return !!document.querySelector('#project-list .project')", timeout=30)
            for test, args in ((test_in_place, (project, topic)), (test_backup_rename, ()),
                               (test_new_records, (project, topic)),
                               (test_reminders_panel, (project,)), (test_switcher_jump, (project,))):
                try:
                    test(s, *args)
                except (WebDriverError, AssertionError) as error:
                    check(False, f"{test.__name__}: {error}")
                    with open(os.path.join(work, f"{test.__name__}.png"), "wb") as file:
                        file.write(s.screenshot())
                    press(s, "escape")
        finally:
            app.close()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
