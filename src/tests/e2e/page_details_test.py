"""The page's smaller details as a person meets them with the demonstration data: Settings stays
marked in the sidebar on each of its pages; a deadline's done box is drawn by the page and labelled
beside it; the new deadline's form takes a band, not half the view; every date is in one style;
the standup's other-day field starts on a real day and its button says what is missing rather than
staying disabled without a word. Tessel runs on an Xvfb screen of its own, large enough for every
size.

    python3 page_details_test.py PATH/TO/tessel [SCREENSHOT/FOLDER]

Given a folder, screenshots of the views changed here at 900x600, 1280x800 and 1920x1080 are
written there, to be looked at.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import go, invoke  # noqa: E402
from time_views_test import fill, local_day  # noqa: E402
from webdriver import ELEMENT_KEY, Checks, by_role, settle_frames  # noqa: E402
from window_sizes_test import (MINIMUM, THEMES, close_side_pane, open_reminders,  # noqa: E402
                               resize, run_with_demo, screenshot, show)

check = Checks()

SETTINGS = ("appearance", "data", "integrations", "backups", "demo", "erase")

# The texts of every date shown in the places that show one, and those not in the one style: the
# long month of the page's language, the day and the year, then the time after a comma.
DATES = r"""
const months = [...Array(12).keys()].map((m) =>
  new Intl.DateTimeFormat(undefined, { month: 'long', timeZone: 'UTC' }).format(Date.UTC(2026, m, 1)));
const style = new RegExp(`^(${months.join('|')}) \\d{1,2}, \\d{4}(, \\d{1,2}:\\d{2}\\s?[AP]M)?$`);
const texts = [...document.querySelectorAll(arguments[0])].map((e) => e.textContent.trim()).filter(Boolean);
return { texts, odd: texts.filter((t) => !style.test(t)) };
"""


def dates_in_one_style(s, what, selector):
    found = s.wait_for("const r = (() => {" + DATES + "})(); return r.texts.length > 0 && r;", selector, timeout=15)
    check(not found["odd"], f"{what} shows its dates in the one style ({found['odd'] or found['texts'][:3]})")


def test_settings_marked(demo):
    s = demo.session
    for tab in SETTINGS:
        go(s, f"#/settings/{tab}")
        s.wait_for("return !!document.querySelector('.settings-body .panel')")
        marked = s.execute("return [...document.querySelectorAll('nav.sidebar [aria-current=\"page\"]')]"
                           ".map((a) => a.textContent.trim())")
        check(marked == ["Settings"], f"on settings {tab} the sidebar marks Settings ({marked})")


def test_deadlines(demo):
    s = demo.session
    resize(s, 1280, 800)
    show(s, f"#/project/{demo.project}/deadlines", ".deadline-list")
    boxes = s.execute(
        "return [...document.querySelectorAll('.deadline-check')].map((box) => ({"
        " name: box.getAttribute('aria-label'), drawn: getComputedStyle(box).appearance,"
        " beside: box.closest('label')?.textContent.trim() || '' }))")
    check(boxes and all(b["drawn"] == "none" and b["beside"] == "Done" and b["name"].endswith(" done") for b in boxes),
          f"each done box is drawn by the page, with Done beside it and its deadline in its name ({boxes[:2]})")
    for width, height in (MINIMUM, (1280, 800)):
        resize(s, width, height)
        share = s.execute("const form = document.querySelector('section[aria-labelledby=\"new-deadline-heading\"]');"
                          "return form.getBoundingClientRect().height / document.getElementById('content').clientHeight")
        check(share <= 0.33, f"at {width}x{height} the new deadline's form takes {share:.0%} of the view")
    dates_in_one_style(s, "the deadlines", ".deadline-day")


def test_dates(demo):
    s = demo.session
    resize(s, 1280, 800)
    show(s, "#/settings/backups", ".table")
    dates_in_one_style(s, "the backups", ".table tbody td:nth-child(2)")
    invoke(s, "create_reminder", {"projectId": demo.project, "nodeId": "", "contextId": "", "contextType": "",
                                  "message": "Call the venue", "triggerAtIso": "2031-04-01T09:00:00Z"})
    open_reminders(s)
    dates_in_one_style(s, "the reminders panel", "#side-pane time")
    close_side_pane(s)
    invoke(s, "create_standup", {"projectId": demo.project, "day": local_day(s, -2)})
    show(s, f"#/project/{demo.project}/standups", ".standup-days")
    dates_in_one_style(s, "the standups", ".standup-day-date, .standup-title")
    topic = invoke(s, "list_topics", {"projectId": demo.project})[0]["id"]
    thread = invoke(s, "create_thread", {"topicId": topic, "name": "Dates"})["id"]
    invoke(s, "add_message", {"threadId": thread, "body": '{"type":"doc","content":[]}', "author": "Imre"})
    show(s, f"#/project/{demo.project}/topics/{topic}/{thread}", ".message")
    dates_in_one_style(s, "a thread", ".message time")
    # A finished task's start and done times are typed as YYYY-MM-DD HH:MM:SS and read back below
    # their fields in the one style.
    done = next(t for t in invoke(s, "list_tasks") if t.get("doneAt") and t.get("startedAt"))
    show(s, f"#/project/{done['projectId']}/tasks/{done['id']}", ".task-details")
    dates_in_one_style(s, "a task's times", ".task-details .field-hint")
    typed = s.execute("return [...document.querySelectorAll('.task-details .detail-time input')]"
                      ".map((field) => [field.type, field.value])")
    check(len(typed) == 2 and all(kind == "text" and len(value) == 19 and value[10] == " " for kind, value in typed),
          f"a task's times are typed as YYYY-MM-DD HH:MM:SS ({typed})")


def test_standup_day(demo):
    s = demo.session
    show(s, f"#/project/{demo.project}/standups", ".standup-other-day")
    field = s.find(".standup-other-day input")
    button = by_role(s, "button", "Create standup")
    shown = s.execute("return [arguments[0].value, arguments[1].disabled]", {ELEMENT_KEY: field}, {ELEMENT_KEY: button})
    check(shown == [local_day(s, -1), False], f"the other day starts on yesterday, ready to create ({shown})")
    fill(s, field, "")
    s.click(by_role(s, "button", "Create standup"))
    said = s.wait_for("const p = document.getElementById('standup-day-problem'); return p && p.textContent;")
    check(said == "Choose the day to write for.", f"an empty day says what is missing ({said!r})")


def take_screenshots(demo, folder):
    s = demo.session
    base = f"#/project/{demo.project}"
    shots = [("deadlines", f"{base}/deadlines", ".deadline-list", False),
             ("standups", f"{base}/standups", ".standup-days", False),
             ("settings-backups", "#/settings/backups", ".table", False),
             ("topics-reminders", f"{base}/topics", ".record-pane", True)]
    for theme in THEMES:
        s.execute("document.documentElement.dataset.theme = arguments[0]", theme)
        for width, height in (MINIMUM, (1280, 800), (1920, 1080)):
            if theme != THEMES[0] and (width, height) != (1280, 800):
                continue
            resize(s, width, height)
            for name, route, ready, reminders in shots:
                show(s, route, ready)
                if reminders:
                    open_reminders(s)
                settle_frames(s)
                screenshot(s, folder, f"{name}-{width}x{height}-{theme}")
                if reminders:
                    close_side_pane(s)
    s.execute("document.documentElement.dataset.theme = arguments[0]", THEMES[0])


def show_every_section(demo):
    invoke(demo.session, "set_project_sections", {"id": demo.project, "sections": [
        "wiki", "meetings", "topics", "actors", "deadlines", "standups"]})


def main():
    return run_with_demo(check, "tessel-details-",
                         (test_settings_marked, test_deadlines, test_dates, test_standup_day),
                         prepare=show_every_section, screenshots=take_screenshots)


if __name__ == "__main__":
    sys.exit(main())
