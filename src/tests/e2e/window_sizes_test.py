"""The page at every window size the app allows, from its minimum of 900x600 up: on the main views
with the demonstration data, with a side pane open (the reminders panel, a task's details), no
visible control lies outside the window, is cut off by its container or overlaps another, and
nothing scrolls sideways; at 1280x800 the board and a task's details stand side by side; at
1920x1080 the overview's titles are whole. The sidebar hides and shows from the keyboard and stays
as it was left. Tessel runs on an Xvfb screen of its own, large enough for every size.

    python3 window_sizes_test.py PATH/TO/tessel [SCREENSHOT/FOLDER]

Given a folder, screenshots of the main views at 900x600, 1280x800 and 1920x1080 in each theme are
written there, to be looked at.
"""

import base64
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import App  # noqa: E402
from webdriver import (Checks, VirtualScreen, WebDriverError, press,  # noqa: E402
                       settle_frames, work_folder)

check = Checks()

MINIMUM = (900, 600)
THEMES = ("default", "neon", "paper")

# Every visible control that does not fit: outside the window, cut off by a container that clips
# it, under another element, or overlapping another control. A control is first scrolled into
# view, so one below the fold of a scrolling area counts only if scrolling cannot reveal it. One
# covered by an open side pane that lies over the content (the pane's purpose below a width) is
# left out. Also reported: the document itself scrolling, and any area scrolling sideways.
LAYOUT_PROBLEMS = r"""
const controls = [...document.querySelectorAll(
  'a[href], button, input, select, textarea, [tabindex]:not([tabindex="-1"]), [contenteditable="true"]')]
  .filter((element) => {
    if (element.closest('[hidden], dialog:not([open]), .visually-hidden')) return false;
    // A skip link stays out of sight until it has the focus.
    if (element.matches('.skip-link:not(:focus)')) return false;
    const box = element.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return false;
    return element.checkVisibility({ checkOpacity: true, checkVisibilityCSS: true });
  });
const problems = [];
const name = (element) => {
  const text = (element.getAttribute('aria-label') || element.textContent || element.value ||
    element.getAttribute('placeholder') || '').replace(/\s+/g, ' ').trim().slice(0, 40);
  return `${element.tagName.toLowerCase()}${element.className ? '.' + String(element.className).split(' ')[0] : ''} "${text}"`;
};
const clips = (element) => {
  const found = [];
  for (let up = element.parentElement; up && up !== document.documentElement; up = up.parentElement) {
    const style = getComputedStyle(up);
    if (style.overflowX !== 'visible' || style.overflowY !== 'visible') found.push(up);
  }
  return found;
};
const inside = (box, frame) => box.left >= frame.left - 1 && box.top >= frame.top - 1 &&
  box.right <= frame.right + 1 && box.bottom <= frame.bottom + 1;
const meets = (first, second) => Math.min(first.right, second.right) - Math.max(first.left, second.left) > 1 &&
  Math.min(first.bottom, second.bottom) - Math.max(first.top, second.top) > 1;
const overlays = [['.side-pane', 'main.content'], ['.task-details', '.board-main']].flatMap(([pane, under]) => {
  const [above, below] = [document.querySelector(pane), document.querySelector(under)];
  return above && below && meets(above.getBoundingClientRect(), below.getBoundingClientRect()) ? [above] : [];
});
const scrollers = (element) => clips(element).filter((up) => {
  const style = getComputedStyle(up);
  return ['auto', 'scroll'].includes(style.overflowX) || ['auto', 'scroll'].includes(style.overflowY);
});
const fitting = [];
for (const control of controls) {
  control.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  const box = control.getBoundingClientRect();
  const x = (box.left + box.right) / 2, y = (box.top + Math.min(box.bottom, box.top + 20)) / 2;
  const top = document.elementFromPoint(x, y);
  if (overlays.some((pane) => pane.contains(top) && !pane.contains(control))) continue;
  // A control taller than the area it scrolls in (a long text) can only be whole across.
  const tall = (frame) => box.height > frame.bottom - frame.top;
  const fits = (frame) => tall(frame) ? box.left >= frame.left - 1 && box.right <= frame.right + 1 : inside(box, frame);
  if (!fits({ left: 0, top: 0, right: innerWidth, bottom: innerHeight })) {
    problems.push(`${name(control)} lies outside the window`);
    continue;
  }
  const clipper = clips(control).find((up) => {
    const frame = up.getBoundingClientRect();
    const left = frame.left + up.clientLeft, top = frame.top + up.clientTop;
    return !fits({ left, top, right: left + up.clientWidth, bottom: top + up.clientHeight });
  });
  if (clipper) {
    problems.push(`${name(control)} is cut off by ${name(clipper)}`);
    continue;
  }
  if (top && !control.contains(top) && !top.contains(control) && !control.closest('label')?.contains(top)) {
    problems.push(`${name(control)} lies under ${name(top)}`);
    continue;
  }
  fitting.push(control);
}
// Overlaps are looked for with every area scrolled back to its start: controls that scroll
// together are compared where they lie in that area, others where they show.
document.querySelectorAll('*').forEach((element) => {
  if (element.scrollTop || element.scrollLeft) element.scrollTo(0, 0);
});
const placed = fitting.map((control) => {
  const box = control.getBoundingClientRect();
  const area = scrollers(control)[0] || null;
  let shown = { left: box.left, top: box.top, right: box.right, bottom: box.bottom };
  for (const up of clips(control)) {
    const frame = up.getBoundingClientRect();
    shown = { left: Math.max(shown.left, frame.left), top: Math.max(shown.top, frame.top),
      right: Math.min(shown.right, frame.right), bottom: Math.min(shown.bottom, frame.bottom) };
  }
  return { control, box, area, shown };
});
for (let i = 0; i < placed.length; i++) {
  for (let j = i + 1; j < placed.length; j++) {
    const a = placed[i], b = placed[j];
    if (a.control.contains(b.control) || b.control.contains(a.control)) continue;
    // A pane that lies over the view covers what is under it.
    if (overlays.some((pane) => pane.contains(a.control) !== pane.contains(b.control))) continue;
    const [first, second] = a.area === b.area ? [a.box, b.box] : [a.shown, b.shown];
    const across = Math.min(first.right, second.right) - Math.max(first.left, second.left);
    const down = Math.min(first.bottom, second.bottom) - Math.max(first.top, second.top);
    if (across > 1 && down > 1) problems.push(`${name(a.control)} overlaps ${name(b.control)}`);
  }
}
const root = document.scrollingElement;
if (root.scrollWidth > innerWidth || root.scrollHeight > innerHeight) {
  problems.push(`the page scrolls (${root.scrollWidth}x${root.scrollHeight})`);
}
for (const element of document.querySelectorAll('body *')) {
  const style = getComputedStyle(element);
  if (!['auto', 'scroll'].includes(style.overflowX) || !element.checkVisibility()) continue;
  if (element.scrollWidth > element.clientWidth + 1) {
    problems.push(`${name(element)} scrolls sideways (${element.scrollWidth} in ${element.clientWidth})`);
  }
}
const content = document.querySelector('main.content');
if (content && content.clientWidth < 480) problems.push(`the content is ${content.clientWidth} px wide`);
return [...new Set(problems)];
"""


def invoke(s, name, args=None):
    answer = s.execute_async(
        "const [name, args, done] = arguments;"
        "window.tessel.invoke(name, args).then((value) => done({ ok: true, value }),"
        " (error) => done({ ok: false, message: error.message }));", name, args or {})
    if not answer["ok"]:
        raise AssertionError(f"{name} was refused: {answer['message']}")
    return answer["value"]


def resize(s, width, height):
    s.driver.request("POST", s._path("/window/rect"), {"width": width, "height": height})
    s.wait_for("return innerWidth === arguments[0] && innerHeight === arguments[1]", width, height)
    settle_frames(s)


def show(s, hash_route, ready):
    s.execute("location.hash = arguments[0]", hash_route)
    s.wait_for(f"return !!document.querySelector({ready!r})", timeout=20)
    s.wait_for("return !document.querySelector('[aria-busy=\"true\"]')", timeout=20)
    settle_frames(s)


def open_reminders(s):
    if s.execute("return document.querySelector('.bell').getAttribute('aria-expanded')") != "true":
        s.click(s.find(".bell"))
    s.wait_for("return !!document.querySelector('#side-pane .reminder-list, #side-pane .empty-note,"
               " #side-pane form')")
    settle_frames(s)


def close_side_pane(s):
    if s.execute("return document.querySelector('.bell').getAttribute('aria-expanded')") == "true":
        s.click(s.find(".bell"))
    s.wait_for("return !document.querySelector('#side-pane')")


def layout_problems(s):
    found = s.execute(LAYOUT_PROBLEMS)
    s.execute("document.querySelectorAll('main.content, .board-scroller, .side-pane, .task-details')"
              ".forEach((area) => area.scrollTo(0, 0))")
    return found


def screenshot(s, folder, name):
    if not folder:
        return
    settle_frames(s)
    data = s.driver.request("GET", s._path("/screenshot"), timeout=180)
    with open(os.path.join(folder, f"{name}.png"), "wb") as file:
        file.write(base64.b64decode(data))


class Demo:
    """Tessel on a fresh HOME with the demonstration data and a backup."""

    def __init__(self, tessel, work, env):
        os.environ.update(env)
        self.app = App(tessel, work, "demo")
        s = self.session = self.app.session
        invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
        invoke(s, "seed_demo_data")
        invoke(s, "create_backup", {})
        s.reload()
        project = next(p for p in invoke(s, "list_projects") if p["name"] == "Korvanel Rider App")
        self.project = project["id"]
        task = next(t for t in invoke(s, "list_tasks") if t["projectId"] == self.project)
        base = f"#/project/{self.project}"
        self.board = f"{base}/tasks"
        self.details = f"{base}/tasks/{task['id']}"
        self.views = [
            ("overview", "#/overview", ".overview-section"),
            ("projects", "#/", ".project-grid, .empty-state"),
            ("project home", f"{base}/home", ".project-home"),
            ("board", self.board, ".board-grid"),
            ("wiki", f"{base}/wiki", "main.content > *"),
            ("meeting notes", f"{base}/meetings", "main.content > *"),
            ("topics", f"{base}/topics", "main.content > *"),
            ("people", f"{base}/actors", "main.content > *"),
            ("deadlines", f"{base}/deadlines", "main.content > *"),
            ("standups", f"{base}/standups", "main.content > *"),
            ("backups", "#/settings/backups", ".table"),
            ("data settings", "#/settings/data", ".settings-body .panel"),
        ]

    def close(self):
        self.app.close()


def test_minimum_size(demo):
    """At the minimum size, with the reminders panel open on each main view and a task's details
    open on the board, everything fits."""
    s = demo.session
    resize(s, *MINIMUM)
    for what, hash_route, ready in demo.views:
        show(s, hash_route, ready)
        open_reminders(s)
        found = layout_problems(s)
        check(not found, f"at 900x600 {what} with the reminders panel fits" + (f": {found}" if found else ""))
        close_side_pane(s)
    show(s, demo.details, ".task-details")
    found = layout_problems(s)
    check(not found, "at 900x600 the board with a task's details fits" + (f": {found}" if found else ""))
    open_reminders(s)
    found = layout_problems(s)
    check(not found, "at 900x600 the board with a task's details and the reminders panel fits"
          + (f": {found}" if found else ""))
    close_side_pane(s)


FOCUSED_NAME = "return document.activeElement?.getAttribute('aria-label') || ''"


def tab_to(s, name, presses):
    """Presses Tab up to `presses` times; whether focus came to the control named `name`."""
    for _ in range(presses):
        press(s, "tab")
        if s.execute(FOCUSED_NAME) == name:
            return True
    return False


def test_sidebar(demo):
    """The sidebar hides and shows with a labelled button next in the keyboard's order after it,
    stays as it was left when the page loads again, and the board and a task's details fit at the
    minimum size without it."""
    s = demo.session
    resize(s, *MINIMUM)
    show(s, demo.details, ".task-details")
    toggle = s.execute("return document.querySelector('.top-bar button')")
    check(s.execute("return [arguments[0].getAttribute('aria-label'), arguments[0].getAttribute('aria-expanded'),"
                    " arguments[0].getAttribute('aria-controls')]", toggle) == ["Hide the sidebar", "true", "sidebar"],
          "the top bar's first button hides the sidebar it names, and says it is shown")
    s.execute("[...document.querySelectorAll('nav.sidebar a')].at(-1).focus()")
    reached = tab_to(s, "Hide the sidebar", 1)
    check(reached, "Tab from the sidebar's last link comes to the sidebar's button")
    if not reached:
        return
    press(s, "enter")
    s.wait_for("return !document.querySelector('nav.sidebar')?.checkVisibility()")
    check(s.execute(FOCUSED_NAME) == "Show the sidebar",
          "Enter hides the sidebar, and the button, still focused, offers to show it")
    width = s.execute("return document.querySelector('main.content').clientWidth")
    check(width >= 880, f"the content takes the window's width without the sidebar ({width} px)")
    found = layout_problems(s)
    check(not found, "at 900x600 without the sidebar the board and a task's details fit" + (f": {found}" if found else ""))
    s.reload("return !!document.querySelector('.board-grid')")
    check(not s.execute("return !!document.querySelector('nav.sidebar')?.checkVisibility()"),
          "the sidebar stays hidden after the page loads again")
    s.execute("document.activeElement?.blur()")
    check(tab_to(s, "Show the sidebar", 3), "with the sidebar hidden its button is among the first Tab stops")
    press(s, "space")
    s.wait_for("return !!document.querySelector('nav.sidebar')?.checkVisibility()")
    check(s.execute(FOCUSED_NAME) == "Hide the sidebar", "Space shows the sidebar again")


def test_larger_sizes(demo):
    """At 1280x800 the board and a task's details stand side by side with every column whole; at
    1920x1080 the overview shows its titles whole."""
    s = demo.session
    resize(s, 1280, 800)
    show(s, demo.details, ".task-details")
    side_by_side = s.execute(
        "const board = document.querySelector('.board-scroller').getBoundingClientRect();"
        "const details = document.querySelector('.task-details').getBoundingClientRect();"
        "const grid = document.querySelector('.board-grid');"
        "const scroller = document.querySelector('.board-scroller');"
        "return { apart: board.right <= details.left + 1, whole: scroller.scrollWidth <= scroller.clientWidth + 1,"
        " columns: grid.querySelectorAll('.board-column-head').length };")
    check(side_by_side["apart"] and side_by_side["whole"] and side_by_side["columns"] >= 3,
          f"at 1280x800 the board's columns and a task's details stand side by side ({side_by_side})")
    found = layout_problems(s)
    check(not found, "at 1280x800 the board with a task's details fits" + (f": {found}" if found else ""))

    resize(s, 1920, 1080)
    show(s, "#/overview", ".overview-section")
    cut = s.execute("return [...document.querySelectorAll('.overview-name')]"
                    ".filter((n) => n.scrollWidth > n.clientWidth + 1 || n.scrollHeight > n.clientHeight + 1)"
                    ".map((n) => n.textContent)")
    check(not cut, f"at 1920x1080 no title on the overview is cut short ({cut})")
    found = layout_problems(s)
    check(not found, "at 1920x1080 the overview fits" + (f": {found}" if found else ""))


def take_screenshots(demo, folder):
    s = demo.session
    routes = {name: hash_route for name, hash_route, _ in demo.views}
    shots = [("overview", "#/overview", ".overview-section", False),
             ("wiki", routes["wiki"], ".wiki-tree-link", False),
             ("board-details", demo.details, ".task-details", False),
             ("backups-reminders", "#/settings/backups", ".table", True)]
    for theme in THEMES:
        s.execute("document.documentElement.dataset.theme = arguments[0]", theme)
        for width, height in (MINIMUM, (1280, 800), (1920, 1080)):
            resize(s, width, height)
            for name, hash_route, ready, reminders in shots:
                show(s, hash_route, ready)
                if reminders:
                    open_reminders(s)
                screenshot(s, folder, f"{name}-{width}x{height}-{theme}")
                if reminders:
                    close_side_pane(s)


def run_with_demo(checks, prefix, tests, prepare=None, screenshots=None):
    """Runs each of `tests` (given the Demo), recording into `checks`, on one Tessel with the demonstration data, on a
    virtual screen: PATH/TO/tessel is the first argument, and an optional second one is a folder
    for screenshots (the Demo's `shots`, None without it), taken at the end by `screenshots`. A
    test that fails leaves its screenshot in the kept work folder."""
    tessel = os.path.abspath(sys.argv[1])
    folder = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    if folder:
        os.makedirs(folder, exist_ok=True)
    screen = VirtualScreen(width=2000, height=1200)
    try:
        env = {"DISPLAY": screen.display}
        os.environ.pop("XAUTHORITY", None)
        with work_folder(prefix, checks) as work:
            demo = Demo(tessel, work, env)
            demo.shots = folder
            try:
                if prepare:
                    prepare(demo)
                for test in tests:
                    try:
                        test(demo)
                    except (WebDriverError, AssertionError) as error:
                        checks(False, f"{test.__name__}: {error}")
                        with open(os.path.join(work, f"{test.__name__}.png"), "wb") as file:
                            file.write(demo.session.screenshot())
                if folder and screenshots:
                    screenshots(demo, folder)
            finally:
                demo.close()
    finally:
        screen.stop()
    return checks.exit_code()


def main():
    return run_with_demo(check, "tessel-sizes-", (test_minimum_size, test_sidebar, test_larger_sizes),
                         screenshots=take_screenshots)


if __name__ == "__main__":
    sys.exit(main())
