"""The keyboard's ways in: the first Tab offers a skip to the content, C takes the keyboard into the
board's cards, and the shortcut sheet opens at its top with its keys in groups, each key listed once
where it works and never over its description. Tessel runs under Xvfb through WebDriver, finding
controls by role and accessible name.

    python3 on_screen.py python3 shortcuts_test.py PATH/TO/tessel
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_test import wait_titles  # noqa: E402
from page_test import go, invoke, run_on_app  # noqa: E402
from webdriver import ELEMENT_KEY, Checks, WebDriverError, by_role, press, settle_frames  # noqa: E402

check = Checks()

FOCUSED = """
const e = document.activeElement;
if (!e || e === document.body) return "the page body";
return `${e.tagName.toLowerCase()} ${JSON.stringify(e.getAttribute("aria-label") || e.textContent.trim().slice(0, 40))}`;
"""

ON_SCREEN = """
const r = arguments[0].getBoundingClientRect();
return r.width > 0 && r.height > 0 && r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth;
"""

# Each row of the open sheet: its group, its keys, and whether a key's box reaches over the
# description beside it or out of the keys' own column.
SHEET_ROWS = """
const rows = [];
for (const group of document.querySelectorAll('dialog[open] .shortcut-group')) {
  const title = group.querySelector('.shortcut-group-title').textContent;
  for (const row of group.querySelectorAll('.shortcut')) {
    const dt = row.querySelector('dt'), dd = row.querySelector('dd');
    const description = dd.getBoundingClientRect();
    const keys = [...dt.querySelectorAll('kbd')];
    const over = keys.some((k) => {
      const r = k.getBoundingClientRect();
      const beside = r.bottom > description.top && r.top < description.bottom;
      return beside && r.right > description.left;
    });
    rows.push({ group: title, keys: keys.map((k) => k.textContent), what: dd.textContent, over });
  }
}
return rows;
"""


def where(s):
    return s.execute(FOCUSED)


def test_skip_link_and_cards(app):
    s = app.session
    project = app.garden
    go(s, f"#/project/{project}/tasks")
    wait_titles(s, "To do", ["Prune the roses", "Mulch the beds"])
    s.execute("document.activeElement?.blur(); window.focus();")
    press(s, "tab")
    check(where(s) == 'a "Skip to the content"', f"the first Tab reaches the skip link ({where(s)})")
    link = by_role(s, "link", "Skip to the content")
    check(s.execute(ON_SCREEN, {ELEMENT_KEY: link}),
          "the skip link shows once it has the focus")
    route = s.execute("return location.hash")
    press(s, "enter")
    check(s.execute("return document.activeElement?.id") == "content", "Enter on it moves the focus to the content")
    check(s.execute("return location.hash") == route, "and the address stays")
    press(s, "tab")
    inside = s.execute("return document.getElementById('content').contains(document.activeElement)")
    check(inside, f"the next Tab is on the view's first control ({where(s)})")

    s.execute("document.activeElement?.blur()")
    press(s, "c")
    check(where(s) == 'button "Prune the roses"', f"C takes the keyboard to the board's first card ({where(s)})")
    press(s, "down")
    s.wait_for("return document.activeElement?.textContent === 'Mulch the beds'")
    s.execute("document.activeElement?.blur()")
    press(s, "c")
    check(where(s) == 'button "Mulch the beds"', f"and later to the card last active ({where(s)})")

    search = by_role(s, "textbox", "Filter by title")
    s.click(search)
    press(s, "c")
    check(s.execute("return document.activeElement?.value") == "c", "in the filter field C is typed as a letter")


def test_sheet(app):
    s = app.session
    go(s, "#/")
    s.execute("document.activeElement?.blur()")
    press(s, "?")
    by_role(s, "dialog", "Keyboard shortcuts")
    settle_frames(s)
    scrolled = s.execute("const d = document.querySelector('dialog[open]');"
                         "return [d.scrollTop, d.querySelector('.shortcut-groups').scrollTop];")
    check(scrolled == [0, 0], f"the sheet opens at its top ({scrolled})")
    first = s.execute("return document.querySelector('dialog[open] .shortcut kbd')")
    check(s.execute(ON_SCREEN, first), "its first key is in view")
    close = by_role(s, "button", "Close")
    check(s.execute(ON_SCREEN, {ELEMENT_KEY: close}), "and so is Close")

    rows = s.execute(SHEET_ROWS)
    groups = list(dict.fromkeys(row["group"] for row in rows))
    check(groups == ["Everywhere", "In text", "On the board"], f"the keys come in groups ({groups})")
    for group in groups:
        check(role_heading(s, group), f"the group {group} has a heading")
    over = [row["keys"] for row in rows if row["over"]]
    check(over == [], f"no key reaches over its description ({over})")
    repeated = set()
    for group in groups:
        keys = [key for row in rows if row["group"] == group for key in row["keys"]]
        repeated |= {key for key in keys if keys.count(key) > 1}
    check(not repeated, f"no key is listed twice in a group ({repeated})")
    everywhere = [key for row in rows for key in row["keys"]]
    for key in ("Ctrl+K", "Ctrl+Z", "Ctrl+P"):
        check(everywhere.count(key) == 1, f"{key} is listed once in the whole sheet ({everywhere.count(key)})")
    board = [key for row in rows if row["group"] == "On the board" for key in row["keys"]]
    check("C" in board, "the key into the cards is listed under the board")
    press(s, "escape")
    s.wait_for("return !document.querySelector('dialog[open]')")


def role_heading(s, name):
    try:
        by_role(s, "heading", name, timeout=2)
        return True
    except WebDriverError:
        return False


def set_up_garden(app):
    """A project with two tasks to do, kept as app.garden."""
    s = app.session
    invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
    app.garden = invoke(s, "create_project", {"name": "Garden"})["id"]
    for title in ("Prune the roses", "Mulch the beds"):
        invoke(s, "create_task", {"projectId": app.garden, "title": title, "startNow": False})
    s.reload()


def main():
    return run_on_app(check, "tessel-shortcuts-", set_up_garden, test_skip_link_and_cards, test_sheet)


if __name__ == "__main__":
    sys.exit(main())
