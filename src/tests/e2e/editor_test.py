"""End-to-end tests of writing in Tessel: the real window under Xvfb through WebDriver, typing as a
person does, checked against what the backend and the data folder hold; and axe-core (test only)
over the wiki, the editor and its menus in each theme.

    python3 on_screen.py python3 editor_test.py PATH/TO/tessel PATH/TO/axe.min.js
"""

import base64
import json
import os
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_accessibility_test import COLOUR_RULES, RUN_AXE  # noqa: E402
from page_test import go, invoke  # noqa: E402
from webdriver import (ELEMENT_KEY, Checks, Driver, Session,  # noqa: E402
                       by_role, launcher_env, press, settle_animations, settle_frames,
                       work_folder)

check = Checks()


def element(reference):
    return {ELEMENT_KEY: reference}


class App:
    """One run of Tessel on its own HOME, with one project whose wiki is switched on."""

    def __init__(self, tessel, work, name):
        self.home = os.path.join(work, name)
        self.data = os.path.join(self.home, "Library", "Application Support", "hearthdesk")
        os.makedirs(self.home)
        self.driver = Driver(launcher_env(self.home), os.path.join(work, f"{name}-webdriver.log"))
        self.session = Session(self.driver, tessel, ["--automation"])
        self.session.wait_for_load("return document.readyState === 'complete' && !!window.tessel")
        invoke(self.session, "run_migration", {"onEvent": "__CHANNEL__:0"})
        self.project = invoke(self.session, "create_project", {"name": "Editor trials"})["id"]
        invoke(self.session, "set_project_sections", {"id": self.project, "sections": ["wiki"]})
        # The page lists the projects once; it learns of the one just made on a reload.
        self.session.reload()

    def page(self, title, parent=""):
        return invoke(self.session, "create_wiki_page",
                      {"projectId": self.project, "parentPageId": parent, "title": title})["id"]

    def open_page(self, page_id):
        go(self.session, f"#/project/{self.project}/wiki/{page_id}")
        self.session.wait_for("return !!document.querySelector("
                              "'.wiki-page .content-tree:not(.content-loading) :is(.rich-text, textarea, .content-readonly)')")

    def page_file(self, page_id):
        return os.path.join(self.data, self.project, "wiki", f"{page_id}.json")

    def close(self):
        try:
            self.session.delete()
        finally:
            self.driver.stop()


def tree(session, page_id):
    return invoke(session, "get_node_tree", {"contextId": page_id, "contextType": "wiki"})


def group_nodes(nodes):
    """The rich text of a context's first content group, in node form."""
    for node in nodes:
        for child in node.get("children") or []:
            if child["type"].endswith("-content-group"):
                return (child.get("content") or {}).get("nodes")
    return None


def wait_for_tree(session, page_id, predicate, timeout=15):
    deadline = time.monotonic() + timeout
    while True:
        nodes = tree(session, page_id)
        if predicate(nodes):
            return nodes
        if time.monotonic() > deadline:
            return nodes
        time.sleep(0.1)


def focus_editor(session, selector=".wiki-page .rich-text"):
    editor = session.find(selector)
    session.click(editor)
    session.execute("const e = arguments[0]; e.focus();"
                    "const s = getSelection(); s.selectAllChildren(e); s.collapseToEnd();", element(editor))
    return editor


def rtt(kind):
    return f"urn:hd:node:rtt:{kind}"


def text_of(node):
    if node.get("type") == rtt("text"):
        return node.get("text", "")
    return "".join(text_of(child) for child in node.get("children") or [])


def png(width, height, colour):
    """A small PNG of one colour, as a browser's clipboard would carry it."""
    raw = b"".join(b"\x00" + bytes(colour) * width for _ in range(height))

    def chunk(kind, body):
        return (len(body).to_bytes(4, "big") + kind + body +
                zlib.crc32(kind + body).to_bytes(4, "big"))
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


PASTE = """
const [target, kind, payload, name] = arguments;
const data = new DataTransfer();
if (kind === "file") {
  const bytes = Uint8Array.from(atob(payload), (c) => c.charCodeAt(0));
  data.items.add(new File([bytes], name, { type: "image/png" }));
} else {
  data.setData("text/plain", payload);
}
const event = new Event("paste", { bubbles: true, cancelable: true });
Object.defineProperty(event, "clipboardData", { value: data });
target.dispatchEvent(event);
"""


def test_writing(app):
    s = app.session
    page = app.page("Shortcuts")
    app.open_page(page)
    focus_editor(s)
    press(s, "# Launch plan", "enter",
          "- first", "enter", "second", "enter", "enter",
          "[ ] call the printer", "enter", "enter",
          "```", "let launch = 1;", "control+enter",
          "plain ", "control+b", "bold", "control+b", " end")
    expected = [
        {"type": rtt("heading"), "attrs": {"level": 1}, "children": [{"type": rtt("text"), "text": "Launch plan"}]},
        {"type": rtt("bullet-list"), "children": [
            {"type": rtt("list-item"), "children": [{"type": rtt("paragraph"), "children": [{"type": rtt("text"), "text": "first"}]}]},
            {"type": rtt("list-item"), "children": [{"type": rtt("paragraph"), "children": [{"type": rtt("text"), "text": "second"}]}]},
        ]},
        {"type": rtt("todo-list"), "children": [
            {"type": rtt("todo-item"), "attrs": {"checked": False}, "children": [
                {"type": rtt("paragraph"), "children": [{"type": rtt("text"), "text": "call the printer"}]}]},
        ]},
        {"type": rtt("code-block"), "attrs": {"language": ""}, "children": [{"type": rtt("text"), "text": "let launch = 1;"}]},
        {"type": rtt("paragraph"), "children": [
            {"type": rtt("text"), "text": "plain "},
            {"type": rtt("text"), "text": "bold", "marks": [{"type": "bold"}]},
            {"type": rtt("text"), "text": " end"},
        ]},
    ]
    nodes = wait_for_tree(s, page, lambda nodes: group_nodes(nodes) == expected)
    check(group_nodes(nodes) == expected,
          f"headings, lists, a checklist, code and Ctrl+B reach get_node_tree in node form ({json.dumps(group_nodes(nodes))[:400]})")
    check([node["type"] for node in nodes] == ["urn:hd:node:wiki-block"] and
          [child["type"] for child in nodes[0]["children"]] == ["urn:hd:node:wiki-content-group"],
          "the page got its block and content group when writing started")
    s.reload()
    app.open_page(page)
    shown = s.wait_for("""
        const e = document.querySelector('.wiki-page .rich-text');
        return e && e.querySelector('h1') && {
          heading: e.querySelector('h1').textContent,
          items: [...e.querySelectorAll('ul:not(.rt-todo-list) > li')].map((li) => li.textContent),
          todo: e.querySelector('.todo-item')?.textContent,
          code: e.querySelector('pre')?.textContent,
          bold: e.querySelector('strong')?.textContent,
        };""")
    check(shown == {"heading": "Launch plan", "items": ["first", "second"], "todo": "call the printer",
                    "code": "let launch = 1;", "bold": "bold"},
          f"what was typed survives a reload ({shown})")


SPACE_WIDTHS = """
const paragraphs = [...document.querySelectorAll('.wiki-page .rich-text > p')];
return paragraphs.map((p) => {
  const widths = [];
  const walker = document.createTreeWalker(p, NodeFilter.SHOW_TEXT);
  for (let text = walker.nextNode(); text; text = walker.nextNode()) {
    for (let i = 0; i < text.length; i++) {
      if (text.data[i] !== ' ') continue;
      const range = document.createRange();
      range.setStart(text, i);
      range.setEnd(text, i + 1);
      widths.push(range.getBoundingClientRect().width);
    }
  }
  return widths;
});
"""


def test_spaces(app):
    """Spaces show and are saved as typed: a run of them, a leading one, one typed at the end of a
    paragraph before its next word, whether the caret is in the paragraph or not."""
    s = app.session
    page = app.page("Spaces")
    app.open_page(page)
    focus_editor(s)
    press(s, "one  two", "enter", " indented", "enter", "last words ")
    settle_frames(s)
    press(s, "end")
    typed = ["one  two", " indented", "last words end"]
    nodes = wait_for_tree(s, page, lambda nodes: [text_of(node) for node in group_nodes(nodes) or []] == typed)
    check([text_of(node) for node in group_nodes(nodes) or []] == typed,
          f"the spaces typed are saved as plain spaces ({[text_of(node) for node in group_nodes(nodes) or []]})")

    def spaces_shown(when):
        widths = s.execute(SPACE_WIDTHS)
        check(len(widths) == 3 and len(widths[0]) == 2 and len(widths[1]) == 1 and
              all(width > 1 for width in widths[0] + widths[1]),
              f"a run of spaces and a leading space keep their width {when}, the caret elsewhere ({widths})")
    spaces_shown("as typed")
    s.reload()
    app.open_page(page)
    focus_editor(s)
    settle_frames(s)
    spaces_shown("after a reload")


def test_backlinks(app):
    s = app.session
    target = app.page("Target page")
    source = app.page("Source page")
    app.open_page(source)
    focus_editor(s)
    press(s, "See [[Targ")
    s.wait_for("return [...document.querySelectorAll('.suggestion-item')].some("
               "(o) => o.textContent.includes('Target page'))")
    press(s, "enter")
    wait_for_tree(s, source, lambda nodes: "wiki-mention" in json.dumps(nodes))
    app.open_page(target)
    item = s.wait_for("const l = document.querySelector('.backlink'); return l && l.textContent;")
    check("Source page" in item and "Editor trials" in item,
          f"the target's backlinks list the source with its project ({item!r})")
    s.click(s.find(".backlink a"))
    s.wait_for("return location.hash.endsWith(arguments[0])", f"/wiki/{source}")
    check(True, "clicking a backlink goes to the source")
    s.wait_for("return !!document.querySelector('.wiki-page .mention')")
    focus_editor(s)
    press(s, "backspace", "backspace")
    wait_for_tree(s, source, lambda nodes: "wiki-mention" not in json.dumps(nodes))
    app.open_page(target)
    empty = s.wait_for("const p = document.querySelector('.wiki-backlinks .panel-note');"
                       "return p && !p.textContent.startsWith('Looking') && p.textContent;")
    check(empty.startswith("Nothing links to this page"), f"removing the mention empties the pane ({empty!r})")


def test_attachments_and_links(app):
    s = app.session
    page = app.page("Pictures and links")
    app.open_page(page)
    editor = focus_editor(s)
    s.execute(PASTE, element(editor), "file", base64.b64encode(png(24, 16, (200, 40, 90))).decode(), "red.png")
    s.wait_for("const i = document.querySelector('.wiki-page .attachment-image img');"
               "return i && i.src.startsWith('data:image/png;base64,') && i.complete && i.naturalWidth === 24")
    check(True, "a pasted PNG is uploaded, embedded and shown")
    nodes = wait_for_tree(s, page, lambda nodes: "attachment-embed" in json.dumps(nodes))
    stored = invoke(s, "list_attachments", {"projectId": app.project})
    check(len(stored) == 1 and stored[0]["filename"] == "red.png" and "attachment-embed" in json.dumps(nodes),
          "the embed is saved and the attachment stored")
    attachment = stored[0]["id"] if stored else ""
    check(invoke(s, "count_attachment_references", {"attachmentId": attachment}) == 1,
          "the saved page references the attachment")
    focus_editor(s)
    press(s, "backspace")
    wait_for_tree(s, page, lambda nodes: "attachment-embed" not in json.dumps(nodes))
    deadline = time.monotonic() + 10
    while (invoke(s, "count_attachment_references", {"attachmentId": attachment}) and
           time.monotonic() < deadline):
        time.sleep(0.1)
    # The file itself stays until the next start, in case the picture is pasted elsewhere.
    check(invoke(s, "count_attachment_references", {"attachmentId": attachment}) == 0 and
          len(invoke(s, "list_attachments", {"projectId": app.project})) == 1,
          "deleting the image and saving drops the reference")

    editor = focus_editor(s)
    s.execute(PASTE, element(editor), "text", "https://korvanel.atlassian.net/browse/RID-42", "")
    problem = s.wait_for("const p = document.querySelector('.link-card-problem'); return p && p.textContent;")
    check(problem == "Jira credentials not configured — add your email and Jira API token in Settings",
          f"a Jira link without credentials shows the credentials text ({problem!r})")
    settings = s.execute("const a = document.querySelector('.link-card a'); return a && a.getAttribute('href');")
    check(settings == "#/settings/integrations", "the card links to the integration settings")

    notes = os.path.join(app.home, "notes.md")
    with open(notes, "w") as file:
        file.write("# Field notes\n\n<script>document.title = 'ran';</script>\n\nA [link](https://example.com).\n")
    markdown_page = app.page("Linked notes")
    invoke(s, "ensure_node_context", {"contextId": markdown_page, "contextType": "wiki", "projectId": app.project})
    block = invoke(s, "create_node", {"req": {"type": "urn:hd:node:wiki-block", "parentId": "", "contextId": markdown_page,
                                              "contextType": "wiki", "content": {}, "position": -1}})
    invoke(s, "create_node", {"req": {"type": "urn:hd:node:wiki-content-group", "parentId": block["id"],
                                      "contextId": markdown_page, "contextType": "wiki", "position": -1,
                                      "content": {"nodes": [{"type": rtt("markdown-file"), "attrs": {"path": notes}}]}}})
    app.open_page(markdown_page)
    body = s.wait_for("const b = document.querySelector('.markdown-file-body h1');"
                      "return b && b.parentElement.textContent;")
    scripts = s.execute("return document.querySelectorAll('.markdown-file-body script').length")
    check("<script>document.title = 'ran';</script>" in body and scripts == 0 and
          s.execute("return document.title") != "ran",
          "a Markdown file's <script> shows as text and never runs")


def test_quick_turns_and_failures(app):
    s = app.session
    page = app.page("Two blocks")
    invoke(s, "ensure_node_context", {"contextId": page, "contextType": "wiki", "projectId": app.project})
    for _ in range(2):
        invoke(s, "create_node", {"req": {"type": "urn:hd:node:text", "parentId": "", "contextId": page,
                                          "contextType": "wiki", "content": None, "position": -1}})
    app.open_page(page)
    fields = s.find_all(".wiki-page textarea.form-text")
    for turn in range(6):
        s.click(fields[turn % 2])
        press(s, f"{'AB'[turn % 2]}{turn}")
    def bodies():
        with open(app.page_file(page)) as file:
            return [(node.get("content") or {}).get("body") for node in json.load(file)["nodes"]]
    deadline = time.monotonic() + 15
    while bodies() != ["A0A2A4", "B1B3B5"] and time.monotonic() < deadline:
        time.sleep(0.1)
    check(bodies() == ["A0A2A4", "B1B3B5"], f"two blocks edited in quick turns both reach the file ({bodies()})")

    # A save that fails keeps the text and offers Retry.
    rich = app.page("Fragile")
    app.open_page(rich)
    focus_editor(s)
    press(s, "kept text")
    wait_for_tree(s, rich, lambda nodes: "kept text" in json.dumps(nodes))
    with open(app.page_file(rich)) as file:
        saved = file.read()
    os.remove(app.page_file(rich))
    press(s, " and more")
    retry = by_role(s, "button", "Retry", timeout=15)
    check(s.execute("return document.querySelector('.wiki-page .rich-text').textContent") == "kept text and more",
          "a failed save keeps the text and shows Retry")
    with open(app.page_file(rich), "w") as file:
        file.write(saved)
    s.click(retry)
    nodes = wait_for_tree(s, rich, lambda nodes: "and more" in json.dumps(nodes))
    check("kept text and more" in json.dumps(nodes), "Retry saves what was written")

    # A stored list with a null entry shows the backend's text and nothing to edit.
    broken = app.page("Broken")
    with open(app.page_file(broken)) as file:
        record = json.load(file)
    record["nodes"] = [None]
    with open(app.page_file(broken), "w") as file:
        json.dump(record, file)
    go(s, f"#/project/{app.project}/wiki/{broken}")
    note = s.wait_for("const n = document.querySelector('.content-readonly'); return n && n.textContent;")
    check(f"the nodes of wiki {broken} hold a null entry" in note and
          not s.execute("return !!document.querySelector('.wiki-page .rich-text')"),
          f"a null entry shows the backend's text read-only ({note!r})")


def test_wiki_tree(app):
    s = app.session
    go(s, f"#/project/{app.project}/wiki")
    s.click(by_role(s, "button", "New page"))
    s.type(by_role(s, "textbox", "Title"), "Handbook")
    s.click(by_role(s, "button", "Create page"))
    s.wait_for("return document.querySelector('.page-title')?.textContent === 'Handbook'")
    s.click(by_role(s, "button", "Add subpage"))
    s.type(by_role(s, "textbox", "Title"), "Onboarding")
    s.click(by_role(s, "button", "Create page"))
    s.wait_for("return document.querySelector('.page-title')?.textContent === 'Onboarding'")
    nested = s.execute("""
        const parent = [...document.querySelectorAll('.wiki-tree-link')].find((l) => l.textContent === 'Handbook');
        return parent && [...parent.parentElement.querySelectorAll(':scope > ul .wiki-tree-link')].map((l) => l.textContent);""")
    check(nested == ["Onboarding"], f"a child page shows under its parent ({nested})")
    s.click(by_role(s, "button", "Rename"))
    title = by_role(s, "textbox", "Page title")
    s.click(title)
    press(s, "control+a", "First week", "enter")
    s.wait_for("return [...document.querySelectorAll('.wiki-tree-link')].some((l) => l.textContent === 'First week')")
    check(True, "a page is renamed in place and in the tree")
    s.click(s.execute("return [...document.querySelectorAll('.wiki-tree-link')]"
                      ".find((l) => l.textContent === 'Handbook')")[ELEMENT_KEY])
    s.wait_for("return document.querySelector('.page-title')?.textContent === 'Handbook'")
    s.click(by_role(s, "button", "Delete page"))
    named = s.wait_for("const d = document.querySelector('dialog[open]'); return d && d.textContent;")
    check("Its subpage goes with it:" in named and "First week" in named,
          f"deleting a parent names its subpages ({named!r})")
    s.click(by_role(s, "button", "Delete page and subpages"))
    s.wait_for("return !document.querySelector('dialog[open]')")
    titles = [page["title"] for page in invoke(s, "list_wiki_pages", {"projectId": app.project})]
    check("Handbook" not in titles and "First week" not in titles, f"the parent and its subpage are gone ({titles})")


def test_accessibility(app, axe_source):
    s = app.session
    target = app.page("Glossary")
    page = app.page("Accessible page")
    app.open_page(page)
    focus_editor(s)
    press(s, "## Terms", "enter", "- see [[Gloss")
    s.wait_for("return !!document.querySelector('.suggestion-item')")
    press(s, "enter", "enter", "enter", "[ ] ", "check ", "control+b", "contrast", "control+b")
    s.execute(PASTE, element(s.find(".wiki-page .rich-text")), "text", "https://example.com/style", "")
    wait_for_tree(s, page, lambda nodes: "link-chip" in json.dumps(nodes))
    app.open_page(target)
    s.wait_for("return !!document.querySelector('.backlink')")
    app.open_page(page)
    s.execute("if (!window.axe) { (0, eval)(arguments[0]); }", axe_source)
    def audit(rules):
        # Colours are judged once fading in (a block's gutter) is over.
        settle_animations(s)
        return s.execute_async(RUN_AXE, rules)

    for theme in ("default", "neon", "paper"):
        s.execute("document.documentElement.dataset.theme = arguments[0]", theme)
        rules = None if theme == "default" else COLOUR_RULES
        found = audit(rules)
        check(not found, f"the wiki page in {theme}: nothing serious or critical {json.dumps(found) if found else ''}")
        s.click(by_role(s, "button", "Block actions"))
        s.wait_for("return !!document.querySelector('.block-menu')")
        found = audit(rules)
        check(not found, f"a block's menu in {theme}: nothing serious or critical {json.dumps(found) if found else ''}")
        press(s, "escape")
        focus_editor(s)
        press(s, "enter", "/")
        s.wait_for("return !!document.querySelector('.suggestion-item')")
        found = audit(rules)
        check(not found, f"the / menu in {theme}: nothing serious or critical {json.dumps(found) if found else ''}")
        press(s, "escape", "backspace", "backspace")


def main():
    tessel = os.path.abspath(sys.argv[1])
    with open(sys.argv[2]) as file:
        axe_source = file.read()
    with work_folder("tessel-editor-e2e-", check) as work:
        app = App(tessel, work, "writer")
        try:
            for test in (test_writing, test_spaces, test_backlinks, test_attachments_and_links,
                         test_quick_turns_and_failures, test_wiki_tree,
                         lambda app: test_accessibility(app, axe_source)):
                try:
                    test(app)
                except Exception as error:  # one failing step ends its test, not the others
                    check(False, f"{getattr(test, '__name__', 'test')}: {type(error).__name__}: {error}")
                    settle_frames(app.session)
        finally:
            app.close()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
