"""A card reached or moved on the board from the keyboard has the focus and shows its focus ring,
after a click on the board as a person starts: C into the cards, Down, Alt+Down and Alt+Up within a
column, Alt+Right and Alt+Left into another, each pressed on the X server's real keyboard
(xdotool); after each, the card is `document.activeElement` and matches `:focus-visible`.

    python3 on_screen.py python3 board_ring_test.py PATH/TO/tessel
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import go, invoke, run_on_app  # noqa: E402
from typed_keys_test import keyboard, no_key_repeat  # noqa: E402
from webdriver import Checks, by_role, settle_frames  # noqa: E402

check = Checks()

# The focused card's title and column, and whether it draws its ring.
FOCUSED_CARD = """
const a = document.activeElement;
if (!a || !a.classList.contains('card-title')) return null;
return { title: a.textContent, column: a.closest('.card-list')?.getAttribute('aria-label') ?? null,
         ring: a.matches(':focus-visible') };
"""


def focused_card(s, title, column):
    """Waits until the card `title` in `column` has the focus; answers whether it shows its ring."""
    s.wait_for("const c = (() => {" + FOCUSED_CARD + "})();"
               "return !!c && c.title === arguments[0] && c.column === arguments[1];", title, column,
               timeout=10)
    settle_frames(s)
    return s.execute(FOCUSED_CARD)["ring"]


TITLES = """
const cell = [...document.querySelectorAll('.card-list')].find((l) => l.getAttribute('aria-label') === arguments[0]);
return cell ? [...cell.querySelectorAll('.card-title')].map((c) => c.textContent) : [];
"""


def test_ring_after_moves(app):
    s = app.session
    invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
    project = invoke(s, "create_project", {"name": "Rings"})["id"]
    for title in ("Apples", "Pears", "Plums"):
        invoke(s, "create_task", {"projectId": project, "title": title, "startNow": False})
    invoke(s, "create_task", {"projectId": project, "title": "Started", "startNow": True})
    s.reload()
    go(s, f"#/project/{project}/tasks")
    s.wait_for("return (() => {" + TITLES + "})().length === 3;", "To do", timeout=20)
    first, middle, last = s.execute(TITLES, "To do")
    # As a person starts: a click on the board (not on a card), then C into the cards and Down.
    s.click(s.find(".board-summary"))
    keyboard("c")
    check(focused_card(s, first, "To do"), "C takes the keyboard into the first card, with its ring")
    keyboard("<Down>")
    check(focused_card(s, middle, "To do"), "Down: the next card has the focus and its ring")
    for key, column, order, what in (
            ("<alt+Down>", "To do", [first, last, middle], "Alt+Down within the column"),
            ("<alt+Up>", "To do", [first, middle, last], "Alt+Up within the column"),
            ("<alt+Right>", "Doing", None, "Alt+Right into the next column"),
            ("<alt+Left>", "To do", None, "Alt+Left back")):
        keyboard(key)
        ring = focused_card(s, middle, column)
        if order is not None:
            s.wait_for("return JSON.stringify((() => {" + TITLES + "})()) === arguments[1];", "To do",
                       json.dumps(order, separators=(",", ":")), timeout=10)
        check(ring, f"{what}: the moved card keeps the focus and its ring")


def main():
    no_key_repeat()
    run_on_app(check, "tessel-board-ring-", test_ring_after_moves)
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
