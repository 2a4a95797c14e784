"""End-to-end test of a picture moved between the blocks of a page: the real window under Xvfb
through WebDriver. The picture is cut from one block and pasted into another more than the page's
save pause apart, so each block's save reaches the backend on its own (the first drops the
picture's last reference before the second records it again); after Tessel starts again on the
same folder the picture still shows. An embed whose file is gone shows as missing. The same
picture in two blocks of a standup, taken out of one, keeps its reference and still shows in the
other after a new start.

    python3 on_screen.py python3 attachments_test.py PATH/TO/tessel
"""

import base64
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_test import PASTE, element, focus_editor, png  # noqa: E402
from page_test import go, invoke  # noqa: E402
from webdriver import (CLIP_OUT, PASTE_CLIP, Checks, Driver, Session,  # noqa: E402
                       launcher_env, press, work_folder)

check = Checks()

EDITORS = ".wiki-page .content-tree:not(.content-loading) .rich-text"


class Run:
    """One start of Tessel on the test's HOME."""

    def __init__(self, tessel, work, name):
        self.home = os.path.join(work, "home")
        os.makedirs(self.home, exist_ok=True)
        self.driver = Driver(launcher_env(self.home), os.path.join(work, f"{name}-webdriver.log"))
        self.session = Session(self.driver, tessel, ["--automation"])
        self.session.wait_for_load("return document.readyState === 'complete' && !!window.tessel")

    def open_page(self, project, page, editors):
        go(self.session, f"#/project/{project}/wiki/{page}")
        self.session.wait_for(f"return document.querySelectorAll({EDITORS!r}).length === {editors}")

    def end(self):
        try:
            self.session.delete()
        finally:
            self.driver.stop()


def node(session, page, context_type, kind, parent=""):
    return invoke(session, "create_node", {"req": {
        "type": f"urn:hd:node:{context_type}-{kind}", "parentId": parent, "contextId": page,
        "contextType": context_type, "position": -1}})["id"]


def embeds_by_group(session, page, context_type="wiki"):
    """The attachment ids each content group of the record embeds, by group id."""
    found = {}
    for block in invoke(session, "get_node_tree", {"contextId": page, "contextType": context_type}):
        for group in block.get("children") or []:
            text = json.dumps((group.get("content") or {}).get("nodes"))
            found[group["id"]] = [part.split('"')[0] for part in text.split('"attachmentId": "')[1:]]
    return found


def wait_until(read, accept, timeout=15):
    deadline = time.monotonic() + timeout
    while True:
        value = read()
        if accept(value) or time.monotonic() > deadline:
            return value
        time.sleep(0.1)


def test_moved_picture(tessel, work):
    first = Run(tessel, work, "first")
    try:
        s = first.session
        invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
        project = invoke(s, "create_project", {"name": "Pictures"})["id"]
        invoke(s, "set_project_sections", {"id": project, "sections": ["wiki"]})
        page = invoke(s, "create_wiki_page",
                      {"projectId": project, "parentPageId": "", "title": "Moving day"})["id"]
        groups = [node(s, page, "wiki", "content-group", node(s, page, "wiki", "block"))
                  for _ in range(2)]
        s.reload()
        first.open_page(project, page, 2)

        editors = s.find_all(EDITORS)
        focus_editor(s, EDITORS)
        s.execute(PASTE, element(editors[0]), "file",
                  base64.b64encode(png(20, 14, (40, 160, 90))).decode(), "green.png")
        saved = wait_until(lambda: embeds_by_group(s, page),
                           lambda groups_now: groups_now.get(groups[0]))
        picture = (saved.get(groups[0]) or [""])[0]
        check(picture != "" and invoke(s, "count_attachment_references",
                                       {"attachmentId": picture}) == 1,
              "the pasted picture is saved in the first block and referenced")

        press(s, "control+a")
        clip = s.execute(CLIP_OUT["cut"], element(editors[0]))
        check("attachmentEmbed" in clip, f"the cut carries the picture ({clip[:120]})")
        cut = wait_until(lambda: embeds_by_group(s, page),
                         lambda groups_now: not groups_now.get(groups[0]))
        check(not cut.get(groups[0]), "the first block's save drops the picture")
        check(invoke(s, "count_attachment_references", {"attachmentId": picture}) == 0,
              "with it goes the picture's last reference")
        time.sleep(0.6)  # past the save pause: the paste is saved by a call of its own

        s.click(editors[1])
        s.execute("arguments[0].focus();", element(editors[1]))
        s.execute(PASTE_CLIP, element(editors[1]))
        pasted = wait_until(lambda: embeds_by_group(s, page),
                            lambda groups_now: groups_now.get(groups[1]) == [picture])
        check(pasted.get(groups[1]) == [picture], "the second block's save embeds the picture")
        check(invoke(s, "count_attachment_references", {"attachmentId": picture}) == 1,
              "the picture is referenced again")
        ghost = node(s, page, "wiki", "content-group", node(s, page, "wiki", "block"))
        invoke(s, "update_node_content", {"contextId": page, "contextType": "wiki", "id": ghost,
                                          "content": {"nodes": [{
                                              "type": "urn:hd:node:rtt:paragraph",
                                              "children": [{
                                                  "type": "urn:hd:node:rtt:attachment-embed",
                                                  "attrs": {"attachmentId": "no-such-file",
                                                            "filename": "ghost.png",
                                                            "mimeType": "image/png"}}]}]}})
    finally:
        first.end()

    second = Run(tessel, work, "second")
    try:
        s = second.session
        second.open_page(project, page, 3)
        shown = s.wait_for("""
            const images = [...document.querySelectorAll('.wiki-page .rich-text')].map(
              (editor) => editor.querySelector('.attachment-image img'));
            return images[1] && images[1].complete && images[1].naturalWidth === 20 &&
              !images[0] && images[1].src.startsWith('data:image/png;base64,');""", timeout=20)
        check(bool(shown), "after a new start the moved picture shows in the second block")
        check(invoke(s, "list_attachments", {"projectId": project})[0]["id"] == picture,
              "and is still stored")
        missing = s.wait_for("""
            const gone = document.querySelector('.wiki-page .attachment-missing');
            return gone && [gone.getAttribute('aria-label'), gone.textContent];""")
        check(missing == ["Missing file: ghost.png", "ghost.png (missing)"],
              f"an embed whose file is gone shows as missing ({missing})")
    finally:
        second.end()


STANDUP_EDITORS = ".standup-page .content-tree:not(.content-loading) .rich-text"


def test_picture_in_two_standup_blocks(tessel, work):
    first = Run(tessel, work, "standup-first")
    try:
        s = first.session
        invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
        project = invoke(s, "create_project", {"name": "Daily"})["id"]
        invoke(s, "set_project_sections", {"id": project, "sections": ["standups"]})
        day = "2026-03-02"
        standup = invoke(s, "create_standup", {"projectId": project, "day": day})["id"]
        groups = [node(s, standup, "standup", "content-group", node(s, standup, "standup", "block"))
                  for _ in range(2)]
        s.reload()
        go(s, f"#/project/{project}/standups/{day}")
        s.wait_for(f"return document.querySelectorAll({STANDUP_EDITORS!r}).length === 2")
        editors = s.find_all(STANDUP_EDITORS)
        picture = base64.b64encode(png(20, 14, (200, 60, 30))).decode()
        pictures = []
        for place, editor in enumerate(editors):
            s.click(editor)
            s.execute("arguments[0].focus();", element(editor))
            s.execute(PASTE, element(editor), "file", picture, "red.png")
            saved = wait_until(lambda: embeds_by_group(s, standup, "standup"),
                               lambda now, place=place: now.get(groups[place]))
            pictures.append((saved.get(groups[place]) or [""])[0])
        check(pictures[0] != "" and pictures[0] == pictures[1],
              f"the same picture is embedded in both blocks ({pictures})")
        check(invoke(s, "count_attachment_references", {"attachmentId": pictures[0]}) == 1,
              "the standup holds the picture's one reference")

        s.click(editors[0])
        s.execute("arguments[0].focus();", element(editors[0]))
        press(s, "control+a", "backspace")
        taken = wait_until(lambda: embeds_by_group(s, standup, "standup"),
                           lambda now: not now.get(groups[0]))
        check(not taken.get(groups[0]) and taken.get(groups[1]) == [pictures[0]],
              f"the first block's save drops the picture, the second keeps it ({taken})")
        time.sleep(0.6)  # past the save pause: whatever the page does after the save is done
        check(invoke(s, "count_attachment_references", {"attachmentId": pictures[0]}) == 1,
              "the reference stays while the second block shows the picture")
    finally:
        first.end()

    second = Run(tessel, work, "standup-second")
    try:
        s = second.session
        go(s, f"#/project/{project}/standups/{day}")
        shown = s.wait_for(f"""
            const images = [...document.querySelectorAll({STANDUP_EDITORS!r})].map(
              (editor) => editor.querySelector('.attachment-image img'));
            return images.length === 2 && !images[0] && images[1] && images[1].complete &&
              images[1].naturalWidth === 20;""", timeout=20)
        check(bool(shown), "after a new start the picture shows in the second block")
        check([a["id"] for a in invoke(s, "list_attachments", {"projectId": project})] ==
              [pictures[0]], "and is still stored")
    finally:
        second.end()


def main():
    tessel = sys.argv[1]
    with work_folder("tessel-attachments-", check) as work:
        test_moved_picture(tessel, work)
        test_picture_in_two_standup_blocks(tessel, work)
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
