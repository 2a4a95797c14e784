"""The task board as a person meets it: Tessel under Xvfb through WebDriver on a fresh HOME, cards
added from the keyboard, dragged with the pointer and moved with Alt+arrows, checked against the
task files on disk and `list_tasks`; refusals shown with the backend's text and nothing changed;
axe-core over the board and a task's details in each theme; a board drawn while its task list
arrives (the list's pieces held back through the bridge's hold for tests): its first cards, the
ones that stay, with its counts shown as still loading, then the complete counts.

    python3 on_screen.py python3 board_test.py PATH/TO/tessel PATH/TO/axe.min.js [SCREENSHOT FOLDER]
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import App, go, invoke  # noqa: E402
from page_accessibility_test import THEMES, audit, paint  # noqa: E402
from webdriver import (ELEMENT_KEY, Checks, WebDriverError, by_role, press,  # noqa: E402
                       role_present, settle_frames, work_folder)

check = Checks()

TITLES = """
const cell = [...document.querySelectorAll('.card-list')].find((l) => l.getAttribute('aria-label') === arguments[0]);
return cell ? [...cell.querySelectorAll('.card-title')].map((c) => c.textContent) : null;
"""


def titles(s, column):
    return s.execute(TITLES, column)


def wait_titles(s, column, expected, timeout=10):
    try:
        s.wait_for(f"const t = (() => {{{TITLES}}})(); return JSON.stringify(t) === JSON.stringify(arguments[1]);",
                   column, expected, timeout=timeout)
    except WebDriverError:
        raise WebDriverError(f"{column} shows {titles(s, column)}, not {expected}") from None
    return expected


def card(s, title):
    return by_role(s, "button", title)


def focused(s, name):
    """Waits until the field named `name` has the focus."""
    s.wait_for("return document.activeElement?.getAttribute('aria-label') === arguments[0]", name)


def focus(s, element):
    s.execute("arguments[0].focus()", {ELEMENT_KEY: element})


def saved(s):
    """Waits until no write is on its way."""
    s.wait_for("return !document.querySelector('.save-saving')", timeout=20)


def listed_titles(s, project_id, column_of=None):
    """The project's titles in the backend's order, optionally only those `column_of` accepts."""
    return [t["title"] for t in invoke(s, "list_tasks")
            if t["projectId"] == project_id and (column_of is None or column_of(t))]


def to_do(task):
    return not task.get("startedAt") and not task.get("doneAt") and not task.get("statusId")


def choose(s, select, value):
    s.execute("arguments[0].value = arguments[1];"
              "arguments[0].dispatchEvent(new Event('change', { bubbles: true }));",
              {ELEMENT_KEY: select}, value)


def set_field(s, field, value):
    s.execute("const f = arguments[0]; f.focus(); f.value = arguments[1];"
              "f.dispatchEvent(new Event('input', { bubbles: true })); f.blur();",
              {ELEMENT_KEY: field}, value)


def error_texts(s):
    return s.execute("return [...document.querySelectorAll('.toast-error:not([hidden])')]"
                     ".map((t) => t.querySelector('.toast-text').textContent)")


def close_errors(s):
    s.execute("document.querySelectorAll('.toast-error:not([hidden]) button').forEach((b) => b.click())")
    s.wait_for("return !document.querySelector('.toast-error:not([hidden])')")


def live_text(s):
    return s.execute("return document.querySelector('[role=status][aria-live]').textContent")


def drag(s, element, target, offset_y=0):
    """Presses the pointer on `element`, moves it in steps onto `target` (its middle, `offset_y`
    pixels lower) and lets go, as a mouse does."""
    steps = [{"type": "pointerMove", "duration": 0, "origin": {ELEMENT_KEY: element}, "x": 0, "y": 0},
             {"type": "pointerDown", "button": 0},
             {"type": "pointerMove", "duration": 50, "origin": "pointer", "x": 8, "y": 8}]
    steps += [{"type": "pointerMove", "duration": 60, "origin": {ELEMENT_KEY: target}, "x": 0,
               "y": offset_y}] * 3
    steps += [{"type": "pointerUp", "button": 0}]
    s.driver.request("POST", s._path("/actions"), {"actions": [
        {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": steps}]})
    s.driver.request("DELETE", s._path("/actions"))


class Files:
    def __init__(self, data):
        self.folder = os.path.join(data, "tasks")

    def raw(self, task_id):
        with open(os.path.join(self.folder, f"{task_id}.json"), "rb") as file:
            return file.read()

    def record(self, task_id):
        return json.loads(self.raw(task_id))


def test_board(app, axe_source, shots):
    s = app.session
    files = Files(app.data)
    invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
    launch = invoke(s, "create_project", {"name": "Launch"})["id"]
    other = invoke(s, "create_project", {"name": "Elsewhere"})["id"]
    s.reload()
    go(s, f"#/project/{launch}/tasks")

    # Added with the column's button, then N on a card, each with Enter: new tasks go on top, and
    # those typed one after another into one field keep the order typed.
    s.click(by_role(s, "button", "Add a task to To do"))
    focused(s, "New task in To do")
    press(s, "Write the plan", "enter")
    wait_titles(s, "To do", ["Write the plan"])
    press(s, "Review the plan", "enter", "escape")
    wait_titles(s, "To do", ["Write the plan", "Review the plan"])
    focus(s, card(s, "Review the plan"))
    press(s, "n")
    focused(s, "New task in To do")
    press(s, "Ship it", "enter", "escape")
    shown = wait_titles(s, "To do", ["Ship it", "Write the plan", "Review the plan"])
    saved(s)
    check(listed_titles(s, launch) == shown, "tasks added with N and Enter, on top, in list_tasks order")
    ids = {t["title"]: t["id"] for t in invoke(s, "list_tasks")}

    # A pointer drag to Doing sets the start time on disk.
    doing = s.find('.board-cell[data-column="1"]')
    drag(s, card(s, "Write the plan"), doing)
    wait_titles(s, "Doing", ["Write the plan"])
    saved(s)
    check("startedAt" in files.record(ids["Write the plan"]), "a drag to Doing sets the start time on disk")

    # A drag within a column matches list_tasks after a reload.
    drag(s, card(s, "Review the plan"), card(s, "Ship it"), offset_y=-12)
    wait_titles(s, "To do", ["Review the plan", "Ship it"])
    saved(s)
    s.reload()
    shown = wait_titles(s, "To do", ["Review the plan", "Ship it"])
    check(listed_titles(s, launch, to_do) == shown, "a drag within a column matches list_tasks after a reload")

    # Alt+Right moves the focused card one column; focus stays on it and it is announced; Ctrl+Z
    # puts it back.
    focus(s, card(s, "Ship it"))
    press(s, "alt+right")
    wait_titles(s, "Doing", ["Write the plan", "Ship it"])
    s.wait_for("return document.activeElement?.textContent === 'Ship it'")
    s.wait_for("return document.querySelector('[role=status][aria-live]').textContent"
               " === 'Moved “Ship it” to Doing'")
    check(True, "Alt+Right moves the card, keeps focus on it and announces it")
    saved(s)
    press(s, "control+z")
    wait_titles(s, "To do", ["Review the plan", "Ship it"])
    saved(s)
    check("startedAt" not in files.record(ids["Ship it"]), "Ctrl+Z puts the card back, on disk too")

    # Twenty quick moves leave the screen and the disk in the same order.
    for title in ("Fourth", "Third"):
        focus(s, card(s, "Review the plan"))
        press(s, "n")
        focused(s, "New task in To do")
        press(s, title, "enter", "escape")
    wait_titles(s, "To do", ["Third", "Fourth", "Review the plan", "Ship it"])
    focus(s, card(s, "Fourth"))
    press(s, *(["alt+down"] * 2 + ["alt+up"] * 3 + ["alt+down"]) * 3, "alt+down", "alt+down")
    saved(s)
    settle_frames(s)
    shown = titles(s, "To do")
    check(shown == listed_titles(s, launch, to_do), f"20 quick moves: screen and disk agree ({shown})")
    s.reload()
    check(wait_titles(s, "To do", shown), "and so does the board after a reload")

    # A dependency loop, a done time before the start and a foreign group show their text and
    # change nothing.
    focus(s, card(s, "Write the plan"))
    press(s, "enter")
    details = by_role(s, "complementary", "Task details: Write the plan")
    choose(s, by_role(s, "combobox", "Task that blocks this one"), ids["Ship it"])
    s.click(by_role(s, "button", "Add blocker"))
    s.wait_for("return arguments[0].textContent.includes('Remove')", {ELEMENT_KEY: details})
    saved(s)
    # The picker asks again once the add is stored (the chosen task has left its options).
    shown = ("return document.querySelector('[aria-label=\"Task that blocks this one\"]')"
             ".selectedOptions[0]?.textContent ?? '(nothing)'")
    try:
        s.wait_for(f"return (() => {{ {shown} }})() === 'Choose a task…'", timeout=5)
    except WebDriverError:
        pass  # reported by the check below, with what the picker shows
    prompt = s.execute(shown)
    check(prompt == "Choose a task…", f"after the add the blocker picker asks again ({prompt!r})")
    if shots:
        with open(os.path.join(shots, "details.png"), "wb") as file:
            file.write(s.screenshot())
    press(s, "escape")
    focus(s, card(s, "Ship it"))
    press(s, "enter")
    by_role(s, "complementary", "Task details: Ship it")
    before = files.raw(ids["Ship it"])
    choose(s, by_role(s, "combobox", "Task that blocks this one"), ids["Write the plan"])
    s.click(by_role(s, "button", "Add blocker"))
    s.wait_for("return document.querySelector('.toast-error:not([hidden])')")
    check(any("that would create a circular dependency" in t for t in error_texts(s)),
          f"a dependency loop shows its text ({error_texts(s)})")
    saved(s)
    check(files.raw(ids["Ship it"]) == before and not s.execute(
        "return !!document.querySelector('.task-details .detail-list')"), "and changes nothing")
    close_errors(s)

    focus(s, card(s, "Write the plan"))
    press(s, "enter")
    by_role(s, "complementary", "Task details: Write the plan")
    before = files.raw(ids["Write the plan"])
    s.click(by_role(s, "button", "Set the done time"))
    focused_field = s.wait_for("return document.activeElement?.id === 'detail-done' && document.activeElement")
    set_field(s, focused_field[ELEMENT_KEY], "2001-01-01T10:00:00")
    s.wait_for("return document.querySelector('.toast-error:not([hidden])')")
    check(any("end date cannot be before the start date" in t for t in error_texts(s)),
          f"a done time before the start shows its text ({error_texts(s)})")
    saved(s)
    check(files.raw(ids["Write the plan"]) == before and titles(s, "Doing")[0] == "Write the plan",
          "and changes nothing")
    close_errors(s)

    stale = invoke(s, "create_task_group", {"projectId": launch, "name": "Core"})["id"]
    s.reload()
    focus(s, card(s, "Review the plan"))
    press(s, "enter")
    by_role(s, "complementary", "Task details: Review the plan")
    invoke(s, "set_task_project", {"id": ids["Review the plan"], "projectId": other})
    before = files.raw(ids["Review the plan"])
    choose(s, s.find("#detail-group"), stale)
    s.wait_for("return document.querySelector('.toast-error:not([hidden])')")
    check(any("group belongs to a different project" in t for t in error_texts(s)),
          f"a foreign group shows its text ({error_texts(s)})")
    saved(s)
    check(files.raw(ids["Review the plan"]) == before and
          s.execute("return document.querySelector('#detail-group').value") == "",
          "and changes nothing")
    close_errors(s)
    invoke(s, "set_task_project", {"id": ids["Review the plan"], "projectId": launch})
    s.reload()

    # Deleting a status moves its cards to their built-in columns.
    s.click(by_role(s, "button", "Statuses…"))
    field = by_role(s, "textbox", "New status")
    s.click(field)
    press(s, "In review", "enter")
    by_role(s, "textbox", "Name of the status In review")
    press(s, "escape")
    s.wait_for("return !document.querySelector('dialog[open]')")
    focus(s, card(s, "Write the plan"))
    press(s, "alt+right")
    wait_titles(s, "In review", ["Write the plan"])
    saved(s)
    check(files.record(ids["Write the plan"]).get("statusId"), "Alt+Right into a status sets it on disk")
    if shots:
        s.click(by_role(s, "checkbox", "Rows by group"))
        settle_frames(s)
        with open(os.path.join(shots, "board.png"), "wb") as file:
            file.write(s.screenshot())
        s.click(by_role(s, "checkbox", "Rows by group"))
    s.click(by_role(s, "button", "Statuses…"))
    s.click(by_role(s, "button", "Delete the status In review"))
    press(s, "escape")
    wait_titles(s, "Doing", ["Write the plan"])
    saved(s)
    check(titles(s, "In review") is None and "statusId" not in files.record(ids["Write the plan"]),
          "deleting a status moves its cards to their built-in columns")

    # Nothing serious or critical on the board and a task's details, in each theme.
    focus(s, card(s, "Write the plan"))
    press(s, "enter")
    by_role(s, "complementary", "Task details: Write the plan")
    for theme in THEMES:
        paint(s, theme)
        audit(check, s, axe_source, theme, "the board with a task's details")
        if shots:
            settle_frames(s)
            with open(os.path.join(shots, f"board-{theme}.png"), "wb") as file:
                file.write(s.screenshot())


MAKE_TASKS = """
const [projectId, count, started, done] = arguments;
(async () => {
  for (let index = 0; index < count; index++)
    await window.tessel.invoke("create_task", { projectId, title: `Long ${index + 1}`, startNow: index < started });
})().then(() => done(true), (error) => done(String(error)));
"""

# The focused card, or the card titled arguments[0]: its title, where it stands in its list, and
# whether all of it can be seen.
CARD_PLACE = """
const title = arguments[0] === undefined ? document.activeElement
  : [...document.querySelectorAll('.card-title')].find((found) => found.textContent === arguments[0]);
const item = title?.closest("li");
const scroller = document.querySelector(".board-scroller").getBoundingClientRect();
const head = document.querySelector(".board-column-head").getBoundingClientRect();
const box = title?.closest(".card")?.getBoundingClientRect();
return item && box ? { title: title.textContent, list: item.parentElement.getAttribute("aria-label"),
  position: Number(item.getAttribute("aria-posinset")), size: Number(item.getAttribute("aria-setsize")),
  inView: box.top >= head.bottom - 1 && box.bottom <= scroller.bottom + 1 } : null;
"""


def card_scrolled_to(s, title, pages=40):
    """Scrolls the board down a screenful at a time, as a person looking for a card would, until
    the card named `title` is there."""
    for _ in range(pages):
        if role_present(s, "button", title):
            return card(s, title)
        s.execute("const b = document.querySelector('.board-scroller'); b.scrollBy(0, b.clientHeight * 0.8)")
        settle_frames(s)
    return card(s, title)


def test_long_column(app, shots):
    """A long column draws the cards in view and near it: the keyboard reaches every card, each says
    where it stands in the whole column, and scrolling shows the cards it comes to."""
    s = app.session
    long_board = invoke(s, "create_project", {"name": "Long board"})["id"]
    check(s.execute_async(MAKE_TASKS, long_board, 260, 60) is True, "260 tasks made")
    order = listed_titles(s, long_board, to_do)
    doing_order = listed_titles(s, long_board, lambda t: t.get("startedAt") and not t.get("doneAt"))
    s.reload()
    go(s, f"#/project/{long_board}/tasks")
    first = card(s, order[0])
    s.wait_for("return !document.querySelector('.board-grid[aria-busy]')")
    drawn = s.execute("return document.querySelectorAll('[aria-label=\"To do\"] > li[aria-posinset]').length")
    check(0 < drawn < len(order) / 2, f"of {len(order)} cards in To do, those in view and near it are drawn ({drawn})")
    # Once drawn whole, the board gives its cells' cards layers of their own, a cell a frame.
    s.wait_for("return [...document.querySelectorAll('.board-cell')].every((c) => c.classList.contains('is-layered'))")

    focus(s, first)
    press(s, *["down"] * 60)
    s.wait_for("return document.activeElement?.textContent === arguments[0]", order[60])
    settle_frames(s)
    shown = s.execute(CARD_PLACE)
    check(shown == {"title": order[60], "list": "To do", "position": 61, "size": len(order), "inView": True},
          f"60 presses of Down reach card 61 of {len(order)}, drawn and scrolled into view ({shown})")
    press(s, *["up"] * 15)
    s.wait_for("return document.activeElement?.textContent === arguments[0]", order[45])
    settle_frames(s)
    shown = s.execute(CARD_PLACE)
    check(shown is not None and shown["position"] == 46 and shown["inView"],
          f"and Up brings the cards above into view below the column heads ({shown})")
    press(s, *["down"] * 15)
    s.wait_for("return document.activeElement?.textContent === arguments[0]", order[60])

    press(s, "alt+right")
    s.wait_for("return document.activeElement?.closest('ul')?.getAttribute('aria-label') === 'Doing'"
               " && document.activeElement.textContent === arguments[0]", order[60])
    s.wait_for("return document.querySelector('[role=status][aria-live]').textContent === arguments[0]",
               f"Moved “{order[60]}” to Doing")
    settle_frames(s)
    settle_frames(s)
    shown = s.execute(CARD_PLACE)
    check(shown == {"title": order[60], "list": "Doing", "position": min(61, len(doing_order) + 1),
                    "size": len(doing_order) + 1, "inView": True},
          f"Alt+Right from there moves it to Doing, focused, in view and counted there ({shown})")
    if shots:
        with open(os.path.join(shots, "long-moved.png"), "wb") as file:
            file.write(s.screenshot())
    saved(s)
    press(s, "control+z")
    s.wait_for("return [...document.querySelectorAll('[aria-label=\"To do\"] .card-title')]"
               ".some((title) => title.textContent === arguments[0])", order[60])
    saved(s)

    # Scrolled to the middle, the cards there are drawn in their places.
    s.execute("const b = document.querySelector('.board-scroller'); b.scrollTop = (b.scrollHeight - b.clientHeight) / 2")
    settle_frames(s)
    settle_frames(s)
    middle = s.execute("""
const box = document.querySelector('.board-scroller').getBoundingClientRect();
const list = document.querySelector('[aria-label="To do"]').getBoundingClientRect();
const item = [0, 8, 16].map((down) => document.elementFromPoint(list.left + list.width / 2, box.top + box.height / 2 + down)
  ?.closest('li[aria-posinset]')).find((found) => found);
return item ? Number(item.getAttribute('aria-posinset')) : null;""")
    check(middle is not None and len(order) * 0.3 < middle < len(order) * 0.7,
          f"scrolled to the middle, the middle's cards are drawn there (card {middle} of {len(order)})")
    if shots:
        with open(os.path.join(shots, "long-middle.png"), "wb") as file:
            file.write(s.screenshot())

    # A card dragged to the bottom edge rides the scroll down the long column and lands where the
    # pointer lets go, on screen and on disk alike.
    s.execute("document.querySelector('.board-scroller').scrollTop = 0")
    settle_frames(s)
    edge = s.execute("""
const box = document.querySelector('.board-scroller').getBoundingClientRect();
const list = document.querySelector('[aria-label="To do"]').getBoundingClientRect();
return [Math.round(list.left + list.width / 2), Math.round(box.bottom - 12)];""")
    dragged = card(s, order[1])
    steps = [{"type": "pointerMove", "duration": 0, "origin": {ELEMENT_KEY: dragged}, "x": 0, "y": 0},
             {"type": "pointerDown", "button": 0},
             {"type": "pointerMove", "duration": 50, "origin": "pointer", "x": 8, "y": 8},
             {"type": "pointerMove", "duration": 200, "origin": "viewport", "x": edge[0], "y": edge[1]},
             {"type": "pause", "duration": 2000},
             {"type": "pointerMove", "duration": 50, "origin": "viewport", "x": edge[0], "y": edge[1] - 40},
             {"type": "pointerUp", "button": 0}]
    s.driver.request("POST", s._path("/actions"), {"actions": [
        {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": steps}]})
    s.driver.request("DELETE", s._path("/actions"))
    saved(s)
    settle_frames(s)
    after = listed_titles(s, long_board, to_do)
    landed = after.index(order[1])
    shown = s.execute(CARD_PLACE, order[1])
    scrolled = s.execute("return document.querySelector('.board-scroller').scrollTop")
    check(scrolled > 100 and shown is not None and shown["position"] == landed + 1 and shown["inView"],
          f"a drag to the bottom edge scrolls the column ({scrolled} px) and drops the card there: "
          f"card {landed + 1} on disk, {shown}")
    focus(s, card(s, order[1]))
    press(s, "up")
    s.wait_for("return document.activeElement?.textContent === arguments[0]", after[landed - 1])
    check(True, "the card above it on screen is the one above it on disk")

    last = card_scrolled_to(s, order[-1])
    focus(s, last)
    press(s, "enter")
    by_role(s, "complementary", f"Task details: {order[-1]}")
    check(True, "the last card, found by scrolling down to it, opens its details")
    press(s, "escape")


# Makes tasks `first` to `end` (not included) in `projectId`, those before `started` started, 25 at
# a time.
MAKE_MANY = """
const [projectId, first, end, started, done] = arguments;
(async () => {
  for (let from = first; from < end; from += 25) {
    const batch = [];
    for (let index = from; index < Math.min(end, from + 25); index++)
      batch.push(window.tessel.invoke("create_task", { projectId, title: `Streamed ${index + 1}`, startNow: index < started }));
    await Promise.all(batch);
  }
})().then(() => done(true), (error) => done(String(error)));
"""

# Each column's head: its title, the count shown, and the count's accessible name when it has one.
HEADS = """
return [...document.querySelectorAll('.board-column-head')].map((head) => {
  const count = head.querySelector('.board-count');
  return [head.querySelector('.board-column-title').textContent, count.textContent.trim(), count.getAttribute('aria-label')];
});
"""


def test_streamed_board(app, axe_source, shots):
    """The board drawn while its task list arrives: the first cards of each column as the pieces
    come, the same ones the whole board starts with, and the counts shown as still loading until
    the rest is in."""
    s = app.session
    streamed = invoke(s, "create_project", {"name": "Streamed board"})["id"]
    # A few calls, each well within the script time a busy machine allows.
    made = [s.execute_async(MAKE_MANY, streamed, first, first + 100, 200) for first in range(0, 1000, 100)]
    check(all(answer is True for answer in made), "1,000 tasks made")
    order = listed_titles(s, streamed, to_do)
    doing_order = listed_titles(s, streamed, lambda t: t.get("startedAt") and not t.get("doneAt"))
    go(s, f"#/project/{streamed}/tasks")
    s.execute("sessionStorage.setItem('tessel:hold-answer-pieces', '1')")
    s.reload()
    try:
        # Released a piece at a time until this board has its first cards.
        for _ in range(400):
            s.execute("window.__tesselReleasePieces(1)")
            settle_frames(s)
            if s.execute("return document.querySelectorAll('[aria-label=\"To do\"] .card-title').length > 0"):
                break
        first = titles(s, "To do")
        check(first and first == order[:len(first)],
              f"while the list arrives the board shows To do's first cards, in order ({len(first or [])})")
        heads = s.execute(HEADS)
        check(all(count == "…" and name == "Count still loading" for _, count, name in heads),
              f"every column's count is shown as still loading, not as a number ({heads})")
        summary = s.execute("return document.querySelector('.board-summary').textContent")
        check(summary.endswith("so far, still loading…"), f"the summary says the tasks are still coming ({summary})")
        check(s.execute("return document.querySelector('.board-grid').getAttribute('aria-busy') === 'true'"),
              "the board is marked busy")
        for theme in THEMES:
            paint(s, theme)
            settle_frames(s)
            if shots:
                with open(os.path.join(shots, f"streaming-{theme}.png"), "wb") as file:
                    file.write(s.screenshot())
            audit(check, s, axe_source, theme, "the board while its task list arrives")
        paint(s, THEMES[0])

        s.execute("window.__tesselReleasePieces(1e9)")
        s.wait_for(f"return (() => {{{HEADS}}})().every(([, count]) => count !== '…')", timeout=30)
        heads = {title: (count, name) for title, count, name in s.execute(HEADS)}
        check(heads["To do"] == (str(len(order)), None) and heads["Doing"] == (str(len(doing_order)), None),
              f"once the list is in, the counts are complete ({heads})")
        s.wait_for("return !document.querySelector('.board-grid[aria-busy]')")
        after = titles(s, "To do")
        check(after[:len(first)] == first, "the first cards drawn are the ones that stay")
        summary = s.execute("return document.querySelector('.board-summary').textContent")
        check(summary == f"{len(order) + len(doing_order)} tasks", f"and the summary counts them all ({summary})")
    finally:
        s.execute("sessionStorage.removeItem('tessel:hold-answer-pieces')")


def main():
    tessel, axe_path = (os.path.abspath(argument) for argument in sys.argv[1:3])
    shots = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    with open(axe_path) as file:
        axe_source = file.read()
    with work_folder("tessel-board-e2e-", check) as work:
        app = App(tessel, work, "board")
        try:
            test_board(app, axe_source, shots)
            test_long_column(app, shots)
            test_streamed_board(app, axe_source, shots)
        finally:
            app.close()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
