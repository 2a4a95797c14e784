"""The day fields a person meets at the minimum window of 900x600 with the demonstration data: a
new or edited deadline's day, a new reminder's day in the reminders panel and in "Remind me", the
standup's other day and a meeting note's date. Each is typed as YYYY-MM-DD or chosen from a
calendar that lies whole inside the window over nothing of its own field; a day chosen by the
keyboard fills the field, shows below it in the page's date style and is what the form sends;
Escape closes only the calendar, never the panel, dialog or form around it, and gives the focus
back to "Choose day". Tessel runs on an Xvfb screen of its own.

    python3 day_fields_test.py PATH/TO/tessel [SCREENSHOT/FOLDER]

Given a folder, screenshots of the fields with their calendars open are written there.
"""

import datetime
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from time_views_test import FORMAT_DAY, element, fill, named_in  # noqa: E402
from webdriver import ELEMENT_KEY, Checks, by_role, press, role_present, settle_frames  # noqa: E402
from window_sizes_test import (MINIMUM, close_side_pane, invoke, open_reminders, resize,  # noqa: E402
                               run_with_demo, screenshot, show)

check = Checks()

# What keeps the open calendar from being used: any part outside the window, a control of it
# under something else, or the calendar lying over its own field's text box.
CALENDAR_PROBLEMS = r"""
const [field] = arguments;
const picker = document.querySelector('.day-picker');
if (!picker) return ['no calendar is open'];
const problems = [];
const box = picker.getBoundingClientRect();
if (box.left < 0 || box.top < 0 || box.right > innerWidth || box.bottom > innerHeight)
  problems.push(`it lies outside the window: ${JSON.stringify(box)}`);
for (const control of picker.querySelectorAll('button')) {
  const part = control.getBoundingClientRect();
  const top = document.elementFromPoint((part.left + part.right) / 2, (part.top + part.bottom) / 2);
  if (!control.contains(top))
    problems.push(`"${control.getAttribute('aria-label')}" is under ${top ? top.tagName + '.' + top.className : 'no element'}`);
}
// The engine clips a fixed element to a scrolling area around it, which hit testing does not show.
for (let up = field.parentElement; up && up !== document.body; up = up.parentElement) {
  const style = getComputedStyle(up);
  const scrolls = ['auto', 'scroll'].includes(style.overflowY) || ['auto', 'scroll'].includes(style.overflowX);
  if (!scrolls || (up.scrollHeight <= up.clientHeight && up.scrollWidth <= up.clientWidth)) continue;
  const area = up.getBoundingClientRect();
  if (box.left < area.left || box.top < area.top || box.right > area.right || box.bottom > area.bottom)
    problems.push(`it is cut off by ${up.tagName}.${up.className}`);
}
const own = field.getBoundingClientRect();
if (Math.min(own.right, box.right) > Math.max(own.left, box.left) &&
    Math.min(own.bottom, box.bottom) > Math.max(own.top, box.top))
  problems.push('it covers its own field');
return problems;
"""

FOCUSED_NAME = "return document.activeElement?.getAttribute('aria-label') || ''"


def local_day(s, offset_days=0):
    return s.execute(
        "const d = new Date(); d.setDate(d.getDate() + arguments[0]);"
        "const p = (n) => String(n).padStart(2, '0');"
        "return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;", offset_days)


def shift(day, days):
    return (datetime.date.fromisoformat(day) + datetime.timedelta(days=days)).isoformat()


def toggle_of(s, field):
    """The field's "Choose day" button, by its name, beside the text box."""
    found = s.execute("return arguments[0].closest('.day-field').querySelector('button[aria-label]')", element(field))
    check(s.execute("return arguments[0].getAttribute('aria-label')", found) == "Choose day",
          "the button beside the field is called Choose day")
    return found[ELEMENT_KEY]


def open_calendar(s, field, what, shot=None):
    s.click(toggle_of(s, field))
    by_role(s, "dialog", "Choose a day")
    settle_frames(s)
    problems = s.execute(CALENDAR_PROBLEMS, element(field))
    check(not problems,
          f"{what}: the calendar lies whole in the 900x600 window" + (f": {problems}" if problems else ""))
    if shot:
        screenshot(s, shot[0], shot[1])


def value_of(s, field):
    return s.execute("return arguments[0].value", element(field))


def hint_of(s, field):
    return s.execute("return arguments[0].closest('.day-field').querySelector('.field-hint')?.textContent ?? ''",
                     element(field))


def choose_by_keys(s, field, keys, wanted, what):
    """Walks the open calendar with `keys` and takes the day with Enter: the field holds `wanted`,
    the hint under it shows it in the page's date style, and the focus is back on Choose day."""
    press(s, *keys, "enter")
    s.wait_for("return !document.querySelector('.day-picker')")
    check(value_of(s, field) == wanted, f"{what}: the day chosen fills the field ({value_of(s, field)!r})")
    shown = s.execute(FORMAT_DAY, wanted)
    check(hint_of(s, field) == shown, f"{what}: and shows as {shown!r} ({hint_of(s, field)!r})")
    check(s.execute(FOCUSED_NAME) == "Choose day", f"{what}: the focus is back on Choose day")


def wait_for_record(fetch):
    for _ in range(100):
        found = fetch()
        if found:
            return found
        time.sleep(0.05)
    return None


def test_deadline_day(demo):
    s = demo.session
    resize(s, *MINIMUM)
    show(s, f"#/project/{demo.project}/deadlines", ".deadline-form-new")
    field = by_role(s, "textbox", "Day")
    today = local_day(s)
    check(value_of(s, field) == today and s.execute("return arguments[0].required", element(field)),
          "a new deadline's day starts on today and is required")

    fill(s, field, "2025-02-30")
    fill(s, by_role(s, "textbox", "Name"), "Calendar check")
    check(hint_of(s, field) == "Write the day as YYYY-MM-DD.", f"a day that does not exist says how to write one "
          f"({hint_of(s, field)!r})")
    check(s.execute("return arguments[0].disabled", element(by_role(s, "button", "Create deadline"))),
          "and the deadline cannot be made with it")
    fill(s, field, today)

    open_calendar(s, field, "new deadline", (demo.shots, "deadline-day-900x600"))
    s.click(toggle_of(s, field))
    s.wait_for("return !document.querySelector('.day-picker')")
    check(True, "Choose day pressed again closes the calendar")
    open_calendar(s, field, "new deadline")
    choose_by_keys(s, field, ["right"], shift(today, 1), "new deadline")
    s.click(by_role(s, "button", "Create deadline"))
    made = wait_for_record(lambda: [d for d in invoke(s, "list_deadlines", {"projectId": demo.project})
                                    if d["name"] == "Calendar check"])
    check(made and made[0]["date"].startswith(f"{shift(today, 1)}T00:00:00"),
          f"the deadline is made for the day chosen ({made and made[0]['date']!r})")

    edit = by_role(s, "button", "Edit “Calendar check”")
    s.execute("arguments[0].scrollIntoView({ block: 'center' })", element(edit))
    s.click(edit)
    save = by_role(s, "button", "Save")
    field = s.execute("return arguments[0].form.querySelector('.day-field input')", element(save))[ELEMENT_KEY]
    open_calendar(s, field, "a deadline's edit")
    press(s, "tab")
    s.wait_for("return !document.querySelector('.day-picker')")
    check(True, "Tab out of the calendar closes it")
    open_calendar(s, field, "a deadline's edit")
    press(s, "escape")
    s.wait_for("return !document.querySelector('.day-picker')")
    check(role_present(s, "button", "Save") and s.execute(FOCUSED_NAME) == "Choose day",
          "Escape in the calendar leaves the deadline's edit open, the focus on Choose day")
    press(s, "escape")
    s.wait_for("return !document.querySelector('.deadline-editing')")
    check(True, "the next Escape leaves the edit")


def test_reminder_day_in_panel(demo):
    s = demo.session
    show(s, "#/overview", ".overview-section")
    open_reminders(s)
    s.click(by_role(s, "button", "New reminder"))
    panel = ("complementary", "Reminders")
    field = named_in(s, panel, "textbox", "Day")
    check(s.execute("return arguments[0].required", element(field)), "a reminder's day is required")
    start = value_of(s, field)

    open_calendar(s, field, "new reminder in the panel", (demo.shots, "reminder-day-panel-900x600"))
    press(s, "escape")
    s.wait_for("return !document.querySelector('.day-picker')")
    check(role_present(s, "heading", "Reminders")
          and s.execute("return !!document.querySelector('form.reminder-form')"),
          "Escape in the calendar leaves the panel and the new reminder open")
    check(s.execute(FOCUSED_NAME) == "Choose day", "and gives the focus back to Choose day")

    fill(s, field, "")
    problem = s.execute("const f = arguments[0]; const id = f.getAttribute('aria-describedby') || '';"
                        "return id.split(' ').map((i) => document.getElementById(i)?.textContent).join(' | ')",
                        element(field))
    check(problem.strip() == "Choose a day.",
          f"an empty day is described by what is missing, under the day alone ({problem!r})")
    time_problem = s.execute("const f = document.querySelector('form.reminder-form .time-field input');"
                             "return (f.getAttribute('aria-describedby') || '').split(' ')"
                             ".map((i) => document.getElementById(i)?.textContent).join(' | ')")
    check("Choose a day" not in time_problem, f"and not under the time ({time_problem!r})")
    fill(s, field, start)

    open_calendar(s, field, "new reminder in the panel")
    choose_by_keys(s, field, ["down"], shift(start, 7), "new reminder in the panel")
    fill(s, named_in(s, panel, "textbox", "Message"), "Look at the calendar")
    fill(s, named_in(s, panel, "textbox", "Time"), "09:30")
    s.click(by_role(s, "button", "Set reminder"))
    made = wait_for_record(lambda: [r for r in invoke(s, "list_reminders") if r["message"] == "Look at the calendar"])
    check(made and made[0]["triggerAt"].startswith(f"{shift(start, 7)}T09:30:00"),
          f"the reminder is set for the day chosen ({made and made[0]['triggerAt']!r})")
    close_side_pane(s)


def test_escape_in_dialogs(demo):
    """In each dialog that holds a day field, the first Escape closes only the calendar and the
    next one the dialog."""
    s = demo.session
    base = f"#/project/{demo.project}"

    def remind_me():
        page = invoke(s, "create_wiki_page", {"projectId": demo.project, "parentPageId": "", "title": "Dates"})["id"]
        show(s, f"{base}/wiki/{page}", ".wiki-page .rich-text")
        s.click(s.find(".wiki-page .rich-text"))
        press(s, "Book the room")
        s.wait_for("return !!document.querySelector('.wiki-page .content-node .block-menu-button')", timeout=15)
        s.click(s.find(".wiki-page .content-node .block-menu-button"))
        entry = by_role(s, "menuitem", "Remind me…")
        s.execute("arguments[0].scrollIntoView({ block: 'nearest' })", element(entry))
        s.click(entry)

    def new_meeting_note():
        show(s, f"{base}/meetings", "main.content > *")
        s.click(by_role(s, "button", "New note"))

    for title, opener, label, shot in (("Remind me", remind_me, "Day", "reminder-day-dialog-900x600"),
                                       ("New meeting note", new_meeting_note, "Date", "meeting-date-900x600")):
        opener()
        dialog = ("dialog", title)
        by_role(s, *dialog)
        field = named_in(s, dialog, "textbox", label)
        open_calendar(s, field, title, (demo.shots, shot))
        press(s, "escape")
        s.wait_for("return !document.querySelector('.day-picker')")
        check(role_present(s, *dialog), f"{title}: Escape in the calendar leaves the dialog open")
        check(s.execute(FOCUSED_NAME) == "Choose day", f"{title}: and gives the focus back to Choose day")
        press(s, "escape")
        s.wait_for("return !document.querySelector('dialog[open]')")
        check(True, f"{title}: the next Escape closes the dialog")


def test_standup_day(demo):
    s = demo.session
    show(s, f"#/project/{demo.project}/standups", ".standup-other-day")
    field = by_role(s, "textbox", "Write for another day")
    check(value_of(s, field) == local_day(s, -1), "the other day starts on yesterday")

    fill(s, field, "")
    state = s.execute("const f = arguments[0]; return [f.value, f.placeholder, "
                      "f.closest('.day-field').querySelector('.field-hint')?.textContent ?? '']", element(field))
    check(state == ["", "YYYY-MM-DD", ""], f"emptied, it shows only how a day is written ({state})")
    button = by_role(s, "button", "Create standup")
    check(not s.execute("return arguments[0].disabled", element(button)), "and its button stays ready")
    s.click(button)
    said = by_role(s, "alert", "Choose the day to write for.")
    check(bool(said), "pressed, the button says what is missing")
    described = s.execute("return ['aria-invalid', 'aria-describedby'].map((a) => arguments[0].getAttribute(a))",
                          element(field))
    check(described == ["true", "standup-day-problem"], f"and the field is marked with it ({described})")

    open_calendar(s, field, "standup's other day", (demo.shots, "standup-day-900x600"))
    days = {entry["day"] for entry in invoke(s, "list_standups", {"projectId": demo.project})}
    back = 7
    while shift(local_day(s), -back) in days:
        back += 7
    choose_by_keys(s, field, ["up"] * (back // 7), shift(local_day(s), -back), "standup's other day")
    check(s.execute("return arguments[0].getAttribute('aria-invalid')", element(field)) is None,
          "a day chosen takes the mark away")
    s.click(by_role(s, "button", "Create standup"))
    made = wait_for_record(lambda: [e for e in invoke(s, "list_standups", {"projectId": demo.project})
                                    if e["day"] == shift(local_day(s), -back)])
    check(bool(made), f"the standup is written for the day chosen ({shift(local_day(s), -back)})")


def main():
    return run_with_demo(check, "tessel-day-fields-",
                         (test_deadline_day, test_reminder_day_in_panel, test_escape_in_dialogs, test_standup_day))


if __name__ == "__main__":
    sys.exit(main())
