"""The page's notices as a person who lives in it all day meets them: three notices on screen lie
over no control of a task's details (its checklist field, "Start thread") at 900x600, 1280x800 and
1920x1080; the same failure twice shows one notice; a notice quoting a title of thousands of
letters stays a few lines high; a restore that fails says so inside its dialog, which keeps the
focus, and the status line does not go on saying a change was not saved. Tessel runs with the
demonstration data on an Xvfb screen of its own, large enough for every size.

    python3 notices_test.py PATH/TO/tessel [SCREENSHOT/FOLDER]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import go, invoke  # noqa: E402
from time_views_test import fill  # noqa: E402
from webdriver import Checks, by_role, press, settle_frames  # noqa: E402
from window_sizes_test import MINIMUM, resize, run_with_demo, screenshot, show  # noqa: E402

check = Checks()

SIZES = (MINIMUM, (1280, 800), (1920, 1080))

# Each shown notice and each control it lies over: a control counts where it shows, cut to the
# areas around it that clip it (a control scrolled out of a pane is not under anything).
COVERED = r"""
const toasts = [...document.querySelectorAll('.toasts .toast')].filter((t) => !t.hidden && t.getBoundingClientRect().height > 0);
const controls = [...document.querySelectorAll(
  'a[href], button, input, select, textarea, [contenteditable="true"]')]
  .filter((c) => !c.closest('.toasts, [hidden], dialog:not([open])') && c.checkVisibility());
const shown = (element) => {
  let box = element.getBoundingClientRect();
  let area = { left: box.left, top: box.top, right: box.right, bottom: box.bottom };
  for (let up = element.parentElement; up && up !== document.documentElement; up = up.parentElement) {
    const style = getComputedStyle(up);
    if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
    const frame = up.getBoundingClientRect();
    area = { left: Math.max(area.left, frame.left), top: Math.max(area.top, frame.top),
             right: Math.min(area.right, frame.right), bottom: Math.min(area.bottom, frame.bottom) };
  }
  area.right = Math.min(area.right, innerWidth);
  area.bottom = Math.min(area.bottom, innerHeight);
  return area;
};
const name = (c) => (c.getAttribute('aria-label') || c.textContent || c.getAttribute('placeholder') || c.tagName)
  .replace(/\s+/g, ' ').trim().slice(0, 40);
const found = [];
for (const toast of toasts) {
  const t = toast.getBoundingClientRect();
  for (const control of controls) {
    const c = shown(control);
    if (c.right - c.left < 1 || c.bottom - c.top < 1) continue;
    if (Math.min(t.right, c.right) - Math.max(t.left, c.left) > 1 && Math.min(t.bottom, c.bottom) - Math.max(t.top, c.top) > 1)
      found.push(`"${name(toast.querySelector('.toast-text'))}" over "${name(control)}"`);
  }
}
return found;
"""

SHOWN_ERRORS = ("return [...document.querySelectorAll('.toast-error')].filter((t) => !t.hidden)"
                ".map((t) => t.querySelector('.toast-text').textContent)")


def rename_in_place(s, route, ready, field, value):
    """Renames the record of the view at `route` through its Rename button and `field`."""
    show(s, route, ready)
    s.click(by_role(s, "button", "Rename"))
    fill(s, by_role(s, "textbox", field), value)
    press(s, "enter")
    settle_frames(s)


def close_all(s):
    s.execute("document.querySelectorAll('.toasts button').forEach((b) => { if (b.textContent !== 'Undo') b.click(); })")
    s.wait_for("return ![...document.querySelectorAll('.toasts .toast')].some((t) => !t.hidden)")


def test_notices(demo):
    folder = demo.shots
    s = demo.session
    project = demo.project
    home = (f"#/project/{project}/home", ".project-home")
    page = invoke(s, "list_wiki_pages", {"projectId": project})[0]
    wiki = (f"#/project/{project}/wiki/{page['id']}", ".page-header")
    resize(s, 1280, 800)

    # The same failure twice: one notice.
    for _ in range(2):
        rename_in_place(s, *home, "Project name", "")
        s.wait_for(SHOWN_ERRORS + ".length > 0")
        press(s, "escape")
    errors = s.execute(SHOWN_ERRORS)
    check(len(errors) == 1 and "Couldn't rename the project:" in errors[0],
          f"the same failure twice shows one notice ({errors})")
    check(s.execute("return document.querySelector('.save-state').textContent") == "Couldn't save the last change",
          "while its notice shows, the status line says the change was not saved")

    # A title of thousands of letters is quoted in a few lines.
    long_title = "Venue walkthrough " * 280
    rename_in_place(s, *wiki, "Page title", long_title)
    height = s.wait_for("const t = [...document.querySelectorAll('.toast-confirmation')]"
                        ".find((t) => t.textContent.includes('Page renamed'));"
                        "return t && t.getBoundingClientRect().height;")
    check(height <= 90, f"a notice quoting a {len(long_title)}-letter title is a few lines high ({height:.0f} px)")
    invoke(s, "rename_wiki_page", {"id": page["id"], "title": page["title"]})
    close_all(s)

    # Three notices on screen lie over no control of a task's details, at every size.
    rename_in_place(s, *home, "Project name", "")
    rename_in_place(s, *wiki, "Page title", " ")
    meeting = invoke(s, "list_meetings", {"projectId": project})[0]
    show(s, f"#/project/{project}/meetings/{meeting['id']}", ".record-header")
    s.click(by_role(s, "button", "Rename or re-date"))
    fill(s, by_role(s, "textbox", "Title"), "")
    press(s, "enter")
    errors = s.wait_for(SHOWN_ERRORS + ".length === 3 && " + SHOWN_ERRORS.replace("return ", ""))
    check(len(errors) == 3, f"three failures show three notices ({errors})")
    press(s, "escape")
    topic = f"#/project/{project}/topics/{invoke(s, 'list_topics', {'projectId': project})[0]['id']}"
    for width, height in SIZES:
        resize(s, width, height)
        for what, route, ready, scroller in (("a task's details", demo.details, ".task-details", ".task-details"),
                                             ("a topic", topic, ".topic-section", "main.content")):
            show(s, route, ready)
            s.execute("document.querySelector(arguments[0]).scrollTo(0, 1e6)", scroller)
            settle_frames(s)
            screenshot(s, folder, f"notices-{ready[1:]}-{width}x{height}")
            covered = s.execute(COVERED)
            check(not covered, f"at {width}x{height} no notice lies over a control of {what}" + (f": {covered}" if covered else ""))
    close_all(s)
    resize(s, 1280, 800)


def test_failed_restore(demo):
    folder = demo.shots
    s = demo.session
    resize(s, 1280, 800)
    go(s, "#/settings/backups")
    name = s.wait_for("const n = document.querySelector('.backup-name'); return n && n.textContent;", timeout=20)
    s.click(by_role(s, "button", f"Restore {name}"))
    by_role(s, "dialog", f"Restore {name}?")
    backups = invoke(s, "get_info")["config"]["backupsDir"]
    with open(os.path.join(backups, name), "wb") as archive:
        archive.write(b"no longer an archive")
    s.click(by_role(s, "button", "Restore", exact=True))
    problem = s.wait_for("const p = document.querySelector('dialog[open] .dialog-problem'); return p && p.textContent;",
                         timeout=30)
    check(problem.startswith("Couldn't restore the backup: "),
          f"the failure is told inside the dialog, after what failed ({problem!r})")
    settle_frames(s)
    screenshot(s, folder, "notices-restore-failed-1280x800")
    inside = s.wait_for("const d = document.querySelector('dialog[open]');"
                        "return d && d.contains(document.activeElement) && document.activeElement.textContent;")
    check(inside == "Restore", f"the focus stays in the dialog, on Restore ({inside!r})")
    hidden = s.execute(SHOWN_ERRORS)
    check(not hidden, f"no notice of it is drawn behind the dialog ({hidden})")
    press(s, "escape")
    s.wait_for("return !document.querySelector('dialog[open]')")
    for route in ("#/settings/appearance", "#/overview"):
        go(s, route)
        settle_frames(s)
        state = s.execute("return document.querySelector('.save-state').textContent")
        check(state != "Couldn't save the last change",
              f"afterwards {route} does not say a change was not saved ({state!r})")


def main():
    return run_with_demo(check, "tessel-notices-", (test_notices, test_failed_restore))


if __name__ == "__main__":
    sys.exit(main())
