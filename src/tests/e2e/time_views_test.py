"""End-to-end tests of the time views as a person meets them: deadlines, the reminder panel and its
notices, "Remind me" on a block, standups, the overview and the quick switcher. Tessel runs under
Xvfb with TZ at a negative offset, driven by role and accessible name, and is checked against what
the backend holds; axe-core (test only) looks at each view in each theme.

    python3 on_screen.py python3 time_views_test.py PATH/TO/tessel PATH/TO/axe.min.js
"""

import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_accessibility_test import THEMES, audit  # noqa: E402
from page_test import go, invoke, shown_error, dismiss_error  # noqa: E402
from webdriver import (ELEMENT_KEY, ROLE_SCRIPT, Checks, Driver, Session, WebDriverError,  # noqa: E402
                       by_role, launcher_env, press, role_present, settle_frames,
                       work_folder)

# Five hours behind UTC all year: a day sent as UTC midnight would show a day early here.
ZONE = "America/Bogota"

check = Checks()

# The day a page shows for "YYYY-MM-DD", in the page's own language.
FORMAT_DAY = """
const [day] = arguments;
return new Intl.DateTimeFormat(undefined, { day: "numeric", month: "long", year: "numeric",
  timeZone: "UTC" }).format(new Date(day + "T00:00:00Z"));
"""

# Sets a form field's value as typing would, so the page's own handlers see it.
FILL = """
const [field, value] = arguments;
field.focus();
field.value = value;
field.dispatchEvent(new Event("input", { bubbles: true }));
field.dispatchEvent(new Event("change", { bubbles: true }));
"""


def element(reference):
    return {ELEMENT_KEY: reference}


def fill(session, reference, value):
    session.execute(FILL, element(reference), value)


def named_in(session, container, role, name):
    """The element of `role` called `name` inside `container` (a role and a name: a dialog, a
    pane), for a name that other parts of the window use too."""
    holder = by_role(session, *container)
    found = session.wait_for("const [holder, role, name] = arguments;"
                             "return (() => {" + ROLE_SCRIPT.replace("const [role, name, exact] = arguments;",
                                                                      "const exact = true;") + "})()"
                             ".find((candidate) => holder.contains(candidate));",
                             element(holder), role, name)
    return found[ELEMENT_KEY]


def local_day(session, offset_days=0):
    return session.execute(
        "const d = new Date(); d.setDate(d.getDate() + arguments[0]);"
        "const p = (n) => String(n).padStart(2, '0');"
        "return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;", offset_days)


class App:
    """One run of Tessel on its own HOME, in the test's time zone."""

    def __init__(self, tessel, work, name):
        self.home = os.path.join(work, name)
        os.makedirs(self.home, exist_ok=True)
        env = launcher_env(self.home)
        env["TZ"] = ZONE
        self.driver = Driver(env, os.path.join(work, f"{name}-webdriver.log"))
        self.session = Session(self.driver, tessel, ["--automation"])
        self.session.wait_for_load("return document.readyState === 'complete' && !!window.tessel")

    def reload(self):
        self.session.reload("return document.readyState === 'complete' && !!window.tessel"
                            " && !!document.querySelector('.sidebar')")

    def close(self):
        try:
            self.session.delete()
        finally:
            self.driver.stop()


def project(session, name, sections):
    found = invoke(session, "create_project", {"name": name})["id"]
    invoke(session, "set_project_sections", {"id": found, "sections": sections})
    return found


def deadline_row_day(session, deadline_id):
    return session.wait_for(
        "const r = document.querySelector(`.deadline[data-id='${arguments[0]}'] .deadline-day`);"
        "return r && r.textContent;", deadline_id)


def test_deadline_day_everywhere(app, launch):
    """A deadline made for 1 March here shows 1 March in its list, the overview and a mention."""
    s = app.session
    go(s, f"#/project/{launch}/deadlines")
    fill(s, by_role(s, "textbox", "Name"), "Beta release")
    fill(s, by_role(s, "textbox", "Day"), "2025-03-01")
    s.click(by_role(s, "button", "Create deadline"))
    deadline = None
    for _ in range(100):
        listed = invoke(s, "list_deadlines", {"projectId": launch})
        if listed:
            deadline = listed[0]
            break
        time.sleep(0.05)
    check(deadline and deadline["date"] == "2025-03-01T00:00:00-05:00",
          f"the day is sent as local midnight with the local offset ({deadline and deadline['date']!r})")
    first_march = s.execute(FORMAT_DAY, "2025-03-01")
    shown = deadline_row_day(s, deadline["id"])
    check(shown == first_march, f"the list shows 1 March ({shown!r})")

    go(s, "#/overview")
    meta = s.wait_for(
        "const r = [...document.querySelectorAll('#overview-deadlines ~ * .overview-row, "
        ".overview-section .overview-row')].find((row) => row.textContent.includes('Beta release'));"
        "return r && r.textContent;")
    check(first_march in meta, f"the overview shows 1 March ({meta!r})")

    page = invoke(s, "create_wiki_page", {"projectId": launch, "parentPageId": "", "title": "Release plan"})["id"]
    go(s, f"#/project/{launch}/wiki/{page}")
    editor = s.wait_for("return document.querySelector('.wiki-page .rich-text')")
    s.click(editor[ELEMENT_KEY])
    press(s, "Due by ", "+", "Beta")
    s.wait_for("return [...document.querySelectorAll('.suggestion-item')].some("
               "(o) => o.textContent.includes('Beta release'))")
    press(s, "enter")
    detail = s.wait_for("const m = document.querySelector('.wiki-page .mention-deadlineMention .mention-detail');"
                        "return m && m.textContent;")
    check(detail == first_march, f"the mention shows 1 March ({detail!r})")
    return deadline, page


def test_delete_deadline(app, launch, deadline, page):
    """The confirmation lists the page that mentions the deadline and its task; afterwards the task
    and the project show no deadline."""
    s = app.session
    task = invoke(s, "create_task", {"projectId": launch, "title": "Write the notes", "startNow": False})
    invoke(s, "set_task_deadline", {"id": task["id"], "deadlineId": deadline["id"]})
    # The task is made through the commands, behind the page's back: the page reads the tasks
    # anew when it loads.
    s.reload()
    go(s, f"#/project/{launch}/home")
    select = by_role(s, "combobox", "Deadline shown for the project", exact=False)
    s.execute("const [e, v] = arguments; e.value = v; e.dispatchEvent(new Event('change', {bubbles: true}));",
              element(select), deadline["id"])
    for _ in range(100):
        if any(p.get("deadlineId") == deadline["id"] for p in invoke(s, "list_projects")):
            break
        time.sleep(0.05)

    go(s, f"#/project/{launch}/deadlines")
    s.click(by_role(s, "button", "Delete “Beta release”"))
    mentioned = s.wait_for(
        "const l = document.querySelector('[aria-label=\"Where the deadline is mentioned\"]');"
        "return l && l.textContent;")
    tasks = s.wait_for("const l = document.querySelector('[aria-label=\"Tasks tied to the deadline\"]');"
                       "return l && l.textContent;")
    check("Release plan" in mentioned, f"the confirmation lists the page that mentions it ({mentioned!r})")
    check("Write the notes" in tasks, f"the confirmation lists its task ({tasks!r})")
    s.click(by_role(s, "button", "Delete deadline"))
    s.wait_for("return !document.querySelector('dialog[open]')")
    for _ in range(100):
        listed = invoke(s, "list_projects")
        if not any(p.get("deadlineId") for p in listed):
            break
        time.sleep(0.05)
    after = [t for t in invoke(s, "list_tasks") if t["id"] == task["id"]][0]
    check("deadlineId" not in after, "afterwards its task has no deadline")
    check(not any(p.get("deadlineId") for p in invoke(s, "list_projects")),
          "afterwards its project has no main deadline")
    go(s, f"#/project/{launch}/home")
    shown = s.wait_for("const p = document.querySelector('[aria-labelledby=deadline-heading]');"
                       "return p && !p.textContent.includes('Loading') && p.textContent;")
    check("Beta release" not in shown and "no longer exists" not in shown,
          f"the project's home shows no deadline ({shown!r})")


def open_panel(session):
    if not role_present(session, "heading", "Reminders"):
        session.click(by_role(session, "button", "Reminders", exact=False))
    by_role(session, "heading", "Reminders")


GROUP_OF = ("const r = [...document.querySelectorAll('.reminder')].find((r) => "
            "r.querySelector('.reminder-message')?.textContent === arguments[0]);"
            "return r && r.closest('.reminder-group').querySelector('.reminder-group-title')"
            ".firstChild.textContent.trim();")


def in_group(session, message, group):
    """Whether the panel comes to list the reminder of `message` under `group`."""
    try:
        return session.wait_for("return (() => {" + GROUP_OF + "})() === arguments[1]", message, group)
    except WebDriverError:
        return False


def test_reminders(app, launch):
    """A reminder a few seconds ahead raises the notice and the bell's count; dismiss and bring
    back move it; the panel's project is chosen and saved."""
    s = app.session
    open_panel(s)
    s.click(by_role(s, "button", "New reminder"))
    fill(s, s.find("form.reminder-form input[type=text]"), "Stand up and stretch")
    # Times are typed to the minute: the next whole minute at least 15 seconds away, so that on a
    # busy machine it has not passed by the time the form is set (a moment gone is not set).
    when = s.execute("const d = new Date(Date.now() + 15000 + 59999); d.setSeconds(0, 0);"
                     "const p = (n) => String(n).padStart(2, '0');"
                     "return [`${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`,"
                     "`${p(d.getHours())}:${p(d.getMinutes())}`];")
    fill(s, named_in(s, ("complementary", "Reminders"), "textbox", "Day"), when[0])
    fill(s, s.find("form.reminder-form .time-field input"), when[1])
    check(not role_present(s, "button", "Reminders, 1 due"), "nothing is due before its time")
    s.click(by_role(s, "button", "Set reminder"))
    notice = s.wait_for("const n = document.querySelector('.raised-reminder .raised-message');"
                        "return n && n.textContent;", timeout=100)
    check(notice == "Stand up and stretch", f"its time passing raises a notice ({notice!r})")
    check(role_present(s, "button", "Reminders, 1 due"), "and the bell counts it")
    stored = [r for r in invoke(s, "list_reminders") if r["message"] == "Stand up and stretch"][0]
    check(stored["triggerAt"].endswith("-05:00") and "." not in stored["triggerAt"],
          f"its time went in whole seconds with the local offset ({stored['triggerAt']!r})")
    check(in_group(s, "Stand up and stretch", "Due"), "the panel lists it as due")

    s.click(by_role(s, "button", "Dismiss “Stand up and stretch”"))
    check(in_group(s, "Stand up and stretch", "Dismissed"), "dismissing moves it to the dismissed ones")
    s.wait_for("return !document.querySelector('.raised-reminder')")
    check(role_present(s, "button", "Reminders", exact=True), "and takes it off the bell")
    s.click(by_role(s, "button", "Bring back “Stand up and stretch”"))
    check(in_group(s, "Stand up and stretch", "Due"), "bringing it back moves it to the due ones")
    check(invoke(s, "get_reminder", {"id": stored["id"]})["dismissed"] is False, "and the backend agrees")

    panel_select = by_role(s, "combobox", "Project", exact=False)
    s.execute("const [e, v] = arguments; e.value = v; e.dispatchEvent(new Event('change', {bubbles: true}));",
              element(panel_select), launch)
    for _ in range(100):
        if invoke(s, "get_reminder_panel_project") == launch:
            break
        time.sleep(0.05)
    check(invoke(s, "get_reminder_panel_project") == launch, "the panel's project is saved")


def test_many_reminders(app, launch):
    """A group of many reminders draws its first 50 and the rest on asking, the focus going on to
    the first row drawn then."""
    s = app.session
    for index in range(60):
        invoke(s, "create_reminder", {"projectId": launch, "nodeId": "", "contextId": "", "contextType": "",
                                      "message": f"Later {index:02d}", "triggerAtIso": "2099-01-01T09:00:00Z"})
    app.reload()
    open_panel(s)
    rows = "return [...document.querySelectorAll('#reminders-upcoming ~ .reminder-list > li')].length"
    total = int(s.wait_for("const c = document.querySelector('#reminders-upcoming .count'); return c && c.textContent"))
    check(total >= 60 and s.wait_for(rows + " === 50 || false") is True,
          f"the upcoming group of {total} draws its first 50 rows")
    left = total - 50
    s.click(by_role(s, "button", f"Show {min(left, 50)} more of {left}"))
    check(s.wait_for(rows + " === arguments[0] || false", min(total, 100)) is True,
          f"asked, it draws {min(left, 50)} more")
    focused = s.wait_for("const a = document.activeElement;"
                         "return !!(a && a.closest('#reminders-upcoming ~ .reminder-list > li:nth-child(51)'));")
    check(focused is True, "the focus is in the first row drawn then")


def test_panel_project_survives(tessel, work, launch):
    app = App(tessel, work, "home")
    try:
        s = app.session
        s.wait_for("return !!document.querySelector('.sidebar')", timeout=30)
        open_panel(s)
        chosen = s.wait_for("const e = document.querySelector('.reminders-pane select');"
                            "return e && e.value;")
        check(chosen == launch, "the panel's project survives a restart")
    finally:
        app.close()


def test_remind_me(app, launch, page):
    """"Remind me" on a wiki block ties the reminder to that block; Go to opens the page there."""
    s = app.session
    go(s, f"#/project/{launch}/wiki/{page}")
    s.wait_for("return !!document.querySelector('.wiki-page .content-node .block-menu-button')")
    s.click(s.find(".wiki-page .content-node .block-menu-button"))
    s.click(by_role(s, "menuitem", "Remind me…"))
    by_role(s, "dialog", "Remind me")
    fill(s, s.find("dialog[open] input[type=text]"), "Check the release plan")
    fill(s, named_in(s, ("dialog", "Remind me"), "textbox", "Day"), local_day(s, 1))
    fill(s, s.find("dialog[open] .time-field input"), "09:00")
    s.click(by_role(s, "button", "Set reminder"))
    s.wait_for("return !document.querySelector('dialog[open]')")
    reminder = None
    for _ in range(100):
        found = [r for r in invoke(s, "list_reminders") if r["message"] == "Check the release plan"]
        if found:
            reminder = invoke(s, "get_reminder", {"id": found[0]["id"]})
            break
        time.sleep(0.05)
    block = s.execute("return document.querySelector('.wiki-page .content-node [data-node-id]')?.dataset.nodeId "
                      "|| document.querySelector('.wiki-page .content-node')?.dataset.nodeId")
    check(reminder is not None and reminder.get("contextType") == "wiki" and reminder.get("contextId") == page
          and reminder.get("projectId") == launch and reminder.get("nodeId") == block,
          f"get_reminder shows the block and the page it was set on ({json.dumps(reminder)}, block {block})")
    s.wait_for("return !!document.querySelector('.wiki-page .mention-reminderMention')")
    check(True, "a mention of the reminder goes into the block")

    go(s, "#/")
    open_panel(s)
    s.click(by_role(s, "button", "Go to where “Check the release plan” was set"))
    s.wait_for("return location.hash === arguments[0]", f"#/project/{launch}/wiki/{page}/{block}")
    shown = s.wait_for("const b = document.getElementById(arguments[0]);"
                       "if (!b) return false; const r = b.getBoundingClientRect();"
                       "return r.top >= 0 && r.bottom <= innerHeight;", f"node-{block}")
    check(shown, "Go to opens the page at the block")


def test_standups(app, launch):
    """A standup for tomorrow shows the refusal; today's is created and listed first."""
    s = app.session
    yesterday = local_day(s, -1)
    invoke(s, "create_standup", {"projectId": launch, "day": yesterday})
    go(s, f"#/project/{launch}/standups")
    tomorrow = local_day(s, 1)
    fill(s, by_role(s, "textbox", "Write for another day"), tomorrow)
    s.click(by_role(s, "button", "Create standup"))
    refusal = shown_error(s)
    check(refusal == f"{tomorrow} has not happened yet", f"a standup for tomorrow shows the refusal ({refusal!r})")
    dismiss_error(s)
    s.click(by_role(s, "button", "Write today's standup"))
    first = s.wait_for("const a = document.querySelector('.standup-list li:first-child .standup-day-name');"
                       "return a && a.textContent === 'Today' && a.textContent;")
    check(first == "Today", "today's standup is created and listed first")
    days = [entry["day"] for entry in invoke(s, "list_standups", {"projectId": launch})]
    check(days == [local_day(s), yesterday], f"the backend holds today's and yesterday's ({days})")
    s.wait_for("return !!document.querySelector('.standup-page .content-tree')")
    check(True, "the day's notes open in the editor")


def test_overview(app, launch, other):
    """A deadline five days out shows with a window of 7, not of 3; the filters survive a reload."""
    s = app.session
    day = local_day(s, 5)
    invoke(s, "create_deadline", {"projectId": launch, "name": "Five days out",
                                  "dateIso": s.execute("return arguments[0] + 'T00:00:00-05:00'", day),
                                  "description": ""})
    invoke(s, "save_due_windows", {"reminderDays": 7, "deadlineDays": 7})
    go(s, "#/projects")
    go(s, "#/overview")
    shows = ("return [...document.querySelectorAll('.overview-row')].some("
             "(r) => r.textContent.includes('Five days out'))")
    s.wait_for(shows)
    check(True, "a deadline five days out shows with a window of 7")
    window = by_role(s, "textbox", "Deadline window in days")
    fill(s, window, "0")
    s.execute("arguments[0].blur()", element(window))
    note = s.wait_for("const n = document.querySelector('.window-field [role=alert]'); return n && n.textContent;")
    check(note == "Enter a whole number of days from 1 to 3650", f"a window of 0 is refused ({note!r})")
    check(invoke(s, "get_due_windows")["deadlineDays"] == 7, "and not saved")
    fill(s, window, "3")
    s.execute("arguments[0].blur()", element(window))
    s.wait_for("return !(" + shows[7:] + ")")
    check(True, "with a window of 3 it does not show")
    for _ in range(100):
        if invoke(s, "get_due_windows")["deadlineDays"] == 3:
            break
        time.sleep(0.05)
    check(invoke(s, "get_due_windows") == {"reminderDays": 7, "deadlineDays": 3}, "the window is saved")

    choose = ("const [e, v] = arguments; e.value = v;"
              "e.dispatchEvent(new Event('change', {bubbles: true}));")
    s.execute(choose, element(by_role(s, "combobox", "Project", exact=False)), other)
    s.execute(choose, element(by_role(s, "combobox", "Show", exact=False)), "tasks")
    s.execute(choose, element(by_role(s, "combobox", "Task priority", exact=False)), "high")
    expected = {"projectFilter": other, "resourceType": "tasks", "priorityFilter": "high"}
    for _ in range(100):
        if invoke(s, "get_overview_filters") == expected:
            break
        time.sleep(0.05)
    app.reload()
    go(s, "#/overview")
    read = ("const v = [...document.querySelectorAll('.overview-filters select')].map((e) => e.value);"
            "return v.length === 3 && v;")
    values = s.wait_for(read)
    # The project's filter reads "All projects" until the list of projects has come.
    deadline = time.monotonic() + 10
    while values != [other, "tasks", "high"] and time.monotonic() < deadline:
        time.sleep(0.05)
        values = s.execute(read)
    check(values == [other, "tasks", "high"], f"the filters survive a reload ({values})")
    check(not role_present(s, "heading", "Deadlines", exact=False) or
          not s.execute("return !!document.getElementById('overview-deadlines')"),
          "only the tasks show")
    s.execute(choose, element(by_role(s, "combobox", "Show", exact=False)), "all")
    s.execute(choose, element(by_role(s, "combobox", "Project", exact=False)), "")
    s.execute(choose, element(by_role(s, "combobox", "Task priority", exact=False)), "all")


def test_switcher(app, launch, other):
    """Ctrl+K, part of a page title from another project, Enter: that page opens."""
    s = app.session
    page = invoke(s, "create_wiki_page", {"projectId": other, "parentPageId": "", "title": "Customer interview notes"})["id"]
    go(s, f"#/project/{launch}/deadlines")
    s.wait_for("return !!document.querySelector('.deadlines-view')")
    s.execute("arguments[0].focus()", element(by_role(s, "textbox", "Name")))
    press(s, "control+k")
    field = by_role(s, "combobox", "Find a project, page, task or action")
    check(s.execute("return document.activeElement === arguments[0]", element(field)), "Ctrl+K opens the switcher")
    press(s, "escape")
    s.wait_for("return !document.querySelector('dialog.switcher')")
    back = s.execute("return document.activeElement.getAttribute('aria-label') || "
                     "document.activeElement.closest('label')?.textContent")
    check(back is not None and "Name" in back, f"Escape gives focus back ({back!r})")
    press(s, "control+p")
    by_role(s, "combobox", "Find a project, page, task or action")
    press(s, "interview not")
    s.wait_for("const o = document.querySelector('.switcher-option[aria-selected=true]');"
               "return o && o.textContent.includes('Customer interview notes');")
    press(s, "enter")
    s.wait_for("return location.hash === arguments[0]", f"#/project/{other}/wiki/{page}")
    title = s.wait_for("return document.querySelector('.wiki-page')?.textContent.includes('Customer interview notes')")
    check(title, "Enter opens that page of the other project")
    # Enter straight after the last key goes where everything typed leads.
    go(s, f"#/project/{launch}/deadlines")
    press(s, "control+k")
    by_role(s, "combobox", "Find a project, page, task or action")
    press(s, "customer interview", "enter")
    s.wait_for("return location.hash === arguments[0]", f"#/project/{other}/wiki/{page}")


def audit_themes(session, axe_source, what):
    for theme in THEMES:
        session.execute("document.documentElement.dataset.theme = arguments[0]", theme)
        time.sleep(0.3)  # the controls' colour transitions end before the colours are judged
        audit(check, session, axe_source, theme, what)
    session.execute("document.documentElement.dataset.theme = 'default'")


def test_accessibility(app, launch, axe_source):
    s = app.session
    views = [
        ("the overview", "#/overview", ".overview-section .overview-row"),
        ("the deadlines", f"#/project/{launch}/deadlines", ".deadline-list .deadline"),
        ("the standups", f"#/project/{launch}/standups", ".standup-page .content-tree"),
    ]
    for what, route, ready in views:
        go(s, route)
        s.wait_for("return !!document.querySelector(arguments[0])", ready)
        audit_themes(s, axe_source, what)
    open_panel(s)
    s.wait_for("return !!document.querySelector('.reminders-pane .reminder')")
    audit_themes(s, axe_source, "the reminder panel")
    press(s, "control+k")
    s.wait_for("return !!document.querySelector('.switcher-option')")
    audit_themes(s, axe_source, "the quick switcher")
    press(s, "escape")


def main():
    tessel, axe_path = (os.path.abspath(argument) for argument in sys.argv[1:3])
    with open(axe_path) as file:
        axe_source = file.read()
    with work_folder("tessel-time-", check) as work:
        app = App(tessel, work, "home")
        try:
            s = app.session
            invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
            launch = project(s, "Launch", ["wiki", "deadlines", "standups"])
            other = project(s, "Research", ["wiki"])
            app.reload()
            deadline, page = test_deadline_day_everywhere(app, launch)
            test_delete_deadline(app, launch, deadline, page)
            test_reminders(app, launch)
            test_remind_me(app, launch, page)
            test_standups(app, launch)
            test_overview(app, launch, other)
            test_switcher(app, launch, other)
            test_accessibility(app, launch, axe_source)
            test_many_reminders(app, launch)
        except Exception:
            with open(os.path.join(work, "failure.png"), "wb") as file:
                file.write(app.session.screenshot())
            raise
        finally:
            app.close()
        test_panel_project_survives(tessel, work, launch)
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
