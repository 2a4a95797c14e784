"""End-to-end tests of a project's discussions: topics with their description, state and links,
threads and messages, meeting notes and people, in the real window under Xvfb through WebDriver,
checked against what the backend holds; axe-core over each of these views in each theme. The app
runs at a negative offset from UTC, so that a day shifted by the local clock would show.

    python3 on_screen.py python3 discussions_test.py PATH/TO/tessel PATH/TO/axe.min.js
"""

import base64
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_test import PASTE, go, invoke, png  # noqa: E402
from page_accessibility_test import THEMES, audit, paint  # noqa: E402
from webdriver import (ELEMENT_KEY, Checks, Driver, Session, by_role, launcher_env,  # noqa: E402
                       press, settle_frames, work_folder)

check = Checks()

# West of Greenwich all year: midnight UTC of a day is the evening before here.
ZONE = "America/Bogota"


class App:
    """One run of Tessel on its own HOME and clock, with one project whose discussions are on."""

    def __init__(self, tessel, work):
        self.home = os.path.join(work, "home")
        os.makedirs(self.home)
        env = launcher_env(self.home)
        env["TZ"] = ZONE
        self.driver = Driver(env, os.path.join(work, "webdriver.log"))
        self.session = Session(self.driver, tessel, ["--automation"])
        self.session.wait_for_load("return document.readyState === 'complete' && !!window.tessel")
        invoke(self.session, "run_migration", {"onEvent": "__CHANNEL__:0"})
        self.project = invoke(self.session, "create_project", {"name": "Launch talk"})["id"]
        invoke(self.session, "set_project_sections",
               {"id": self.project, "sections": ["wiki", "meetings", "topics", "actors"]})
        self.reload()

    def reload(self):
        self.session.reload()

    def view(self, section, *rest):
        go(self.session, "#/project/" + "/".join([self.project, section, *rest]))

    def topic(self, topic):
        """Shows `topic` and waits until its editors and content are in: each arrives on its own
        and moves what stands below it, so a click made before then lands beside its control."""
        self.view("topics", topic)
        self.session.wait_for("return !!document.querySelector('.topic-description .rich-text') &&"
                              " !document.querySelector('[aria-busy=\"true\"]')")
        settle_frames(self.session)

    def close(self):
        try:
            self.session.delete()
        finally:
            self.driver.stop()


def wait_until(read, predicate, timeout=15):
    deadline = time.monotonic() + timeout
    while True:
        value = read()
        if predicate(value) or time.monotonic() > deadline:
            return value
        time.sleep(0.1)


def text_of(session, selector):
    return session.execute("const e = document.querySelector(arguments[0]); return e && e.textContent;", selector)


def focus_editor(session, selector):
    editor = session.wait_for("return document.querySelector(arguments[0]);", selector)
    session.execute("const e = arguments[0]; e.focus();"
                    "const s = getSelection(); s.selectAllChildren(e); s.collapseToEnd();", editor)
    return editor


def error_of(session, action):
    """Waits for the error notice of `action` and gives the backend's text it quotes."""
    return session.wait_for("const e = document.querySelector('#error:not([hidden])');"
                            "return e && e.querySelector('.error-action').textContent === arguments[0] &&"
                            " document.querySelector('#error-text').textContent;", f"{action}:")


def clear_notices(session):
    """Closes the notices in the window's corner, as a person would before reaching under them."""
    for button in session.find_all(".toast-confirmation .icon-button, #error:not([hidden]) #error-dismiss"):
        session.click(button)
    session.wait_for("return !document.querySelector('.toast-confirmation, #error:not([hidden])')")


def dialog_field(session, label):
    """The field labelled `label` in the open dialog, not one of the same name behind it."""
    found = session.wait_for("return [...document.querySelectorAll('dialog[open] label.field')]"
                             ".find((l) => l.querySelector('.field-label')?.textContent === arguments[0])"
                             "?.querySelector('input, textarea');", label)
    return found[ELEMENT_KEY]


def dialog_closed(session):
    session.wait_for("return !document.querySelector('dialog[open]')")


def test_topic(app):
    s = app.session
    app.view("topics")
    s.click(by_role(s, "button", "New topic"))
    s.type(by_role(s, "textbox", "Name"), "Embargo terms")
    s.type(by_role(s, "textbox", "Short description"), "What influencers may post, and when")
    s.click(by_role(s, "button", "Create topic"))
    s.wait_for("return document.querySelector('.record-title')?.textContent === 'Embargo terms'")
    topic = invoke(s, "list_topics", {"projectId": app.project})[0]["id"]

    focus_editor(s, ".topic-description .rich-text")
    press(s, "# Terms", "enter", "Nothing public before ", "control+b", "launch", "control+b")
    stored = wait_until(lambda: invoke(s, "get_topic", {"id": topic}).get("descriptionNodes"),
                        lambda nodes: "launch" in json.dumps(nodes or []))
    check(isinstance(stored, list) and stored and stored[0]["type"] == "urn:hd:node:rtt:heading",
          f"the rich description is stored in node form ({json.dumps(stored)[:300]})")
    app.reload()
    app.topic(topic)
    shown = s.wait_for("""
        const e = document.querySelector('.topic-description .rich-text');
        return e && e.querySelector('h1') && {heading: e.querySelector('h1').textContent,
                                               bold: e.querySelector('strong')?.textContent,
                                               text: e.textContent};""")
    check(shown == {"heading": "Terms", "bold": "launch", "text": "TermsNothing public before launch"},
          f"the rich description comes back intact after a reload ({shown})")

    s.click(by_role(s, "button", "Close topic…"))
    s.type(by_role(s, "textbox", "Resolution"), "Teasers wait for the embargo to lift.")
    s.click(by_role(s, "button", "Close topic"))
    dialog_closed(s)
    closed = s.wait_for("""
        const tab = document.querySelector('#topics-tab-closed');
        return tab?.getAttribute('aria-selected') === 'true' && {
          listed: [...document.querySelectorAll('.record-pane-link')].map((l) => l.textContent),
          resolution: document.querySelector('.resolution-text')?.textContent};""")
    check(closed and closed["resolution"] == "Teasers wait for the embargo to lift." and
          any("Embargo terms" in entry for entry in closed["listed"]),
          f"closed with a resolution, the topic moves to Closed and shows it ({closed})")
    stored = invoke(s, "get_topic", {"id": topic})
    check(stored["state"] == "closed" and stored["resolution"] == "Teasers wait for the embargo to lift.",
          "the backend holds the topic closed with its resolution")
    s.click(by_role(s, "button", "Reopen"))
    s.wait_for("return document.querySelector('#topics-tab-open')?.getAttribute('aria-selected') === 'true'")
    stored = invoke(s, "get_topic", {"id": topic})
    check(stored["state"] == "open" and stored["resolution"] == "Teasers wait for the embargo to lift.",
          f"reopened, the topic keeps its resolution ({stored['state']}, {stored['resolution']!r})")

    s.click(by_role(s, "button", "Edit resolution"))
    field = by_role(s, "textbox", "Resolution")
    s.execute("arguments[0].value = ''; arguments[0].dispatchEvent(new Event('input', {bubbles: true}))",
              {ELEMENT_KEY: field})
    s.type(field, "Teasers wait until launch day.")
    s.click(by_role(s, "button", "Save resolution"))
    shown = s.wait_for("return !document.querySelector('.resolution textarea') &&"
                       " document.querySelector('.resolution-text')?.textContent")
    stored = invoke(s, "get_topic", {"id": topic})["resolution"]
    check(shown == stored == "Teasers wait until launch day.",
          f"the resolution edited in place is shown and stored ({shown!r}, {stored!r})")
    return topic


def test_links(app, topic):
    s = app.session
    page = invoke(s, "create_wiki_page", {"projectId": app.project, "parentPageId": "", "title": "Press kit"})["id"]
    invoke(s, "create_meeting", {"projectId": app.project, "title": "Press sync", "dateIso": "2025-02-10"})
    invoke(s, "create_actor", {"projectId": app.project, "name": "Dana", "lastName": "Quillon"})
    app.reload()  # the page learns of records made behind its back on a reload
    app.topic(topic)
    for query, title in (("press k", "Press kit"), ("quillon", "Dana Quillon"), ("sync", "Press sync")):
        s.click(by_role(s, "button", "Add link"))
        search = by_role(s, "combobox", "Find a record to link")
        s.wait_for("return !!document.querySelector('.link-option')")
        s.type(search, query)
        s.wait_for("const o = document.querySelectorAll('.link-option');"
                   "return o.length === 1 && o[0].textContent.includes(arguments[0]);", title)
        press(s, "enter")
        dialog_closed(s)
    links = s.wait_for("const l = [...document.querySelectorAll('.topic-link-title')].map((e) => e.textContent);"
                       "return l.length === 3 && l;")
    check(links == ["Press kit", "Dana Quillon", "Press sync"], f"links added through the picker show their titles ({links})")
    clear_notices(s)
    s.click(by_role(s, "link", "Press kit"))
    s.wait_for("return location.hash.endsWith(arguments[0])", f"/wiki/{page}")
    check(True, "a link opens its record")
    app.topic(topic)
    s.click(by_role(s, "button", "Remove the link to Dana Quillon"))
    s.wait_for("return document.querySelectorAll('.topic-link-title').length === 2")
    kept = [link["resourceTitle"] for link in invoke(s, "get_topic", {"id": topic})["links"]]
    check(kept == ["Press kit", "Press sync"], f"removing a link leaves the others ({kept})")


def test_thread(app, topic):
    s = app.session
    page = invoke(s, "create_wiki_page", {"projectId": app.project, "parentPageId": "", "title": "Promo codes"})["id"]
    invoke(s, "create_actor", {"projectId": app.project, "name": "Maren", "lastName": "Dunmore"})
    app.reload()
    app.topic(topic)
    s.type(by_role(s, "textbox", "New thread name"), "   ")
    s.click(by_role(s, "button", "Start thread"))
    problem = s.wait_for("return document.querySelector('.inline-error')?.textContent")
    check(problem == "A thread needs a name." and invoke(s, "list_threads", {"topicId": topic}) == [],
          f"a blank thread name is refused by the page ({problem!r})")
    s.type(by_role(s, "textbox", "New thread name"), "  Codes per influencer  ")
    s.click(by_role(s, "button", "Start thread"))
    s.wait_for("return document.querySelector('.thread-view .record-title')?.textContent === 'Codes per influencer'")
    threads = invoke(s, "list_threads", {"topicId": topic})
    check([thread["name"] for thread in threads] == ["Codes per influencer"], f"the name is sent trimmed ({threads})")
    thread = threads[0]["id"]

    s.wait_for("return [...document.querySelectorAll('.composer select option')].some((o) => o.textContent === 'Maren Dunmore')")
    s.execute("const select = document.querySelector('.composer select');"
              "select.value = [...select.options].find((o) => o.textContent === 'Maren Dunmore').value;"
              "select.dispatchEvent(new Event('change', {bubbles: true}));")
    focus_editor(s, ".composer-editor .rich-text")
    press(s, "Codes live in [[Promo")
    s.wait_for("return [...document.querySelectorAll('.suggestion-item')].some((o) => o.textContent.includes('Promo codes'))")
    press(s, "enter", " now", "control+enter")
    s.wait_for("return document.querySelectorAll('.message').length === 1")
    message = invoke(s, "list_messages", {"threadId": thread})[0]
    check(message["author"] == "Maren Dunmore" and "wikiMention" in message["body"],
          f"Ctrl+Enter sends an editor-form body as the chosen person ({message['author']!r}, {message['body'][:120]})")
    check(s.execute("return document.querySelector('.composer-editor .rich-text').textContent") == "",
          "the composer is empty after the send")
    app.view("wiki", page)
    backlink = s.wait_for("const l = document.querySelector('.backlink'); return l && l.textContent;")
    check("Codes per influencer" in backlink, f"the page's backlinks list the thread ({backlink!r})")

    # A send the backend refuses keeps the draft: the thread is gone under the page.
    app.view("topics", topic, thread)
    chosen = s.wait_for("return document.querySelector('.composer select')?.selectedOptions[0]?.textContent")
    check(chosen == "Maren Dunmore", f"\"Post as\" is remembered ({chosen!r})")
    editor = focus_editor(s, ".composer-editor .rich-text")
    s.execute(PASTE, editor, "file", base64.b64encode(png(12, 8, (30, 120, 200))).decode(), "chart.png")
    s.wait_for("return !!document.querySelector('.composer-editor .attachment-image img')")
    press(s, "control+enter")
    s.wait_for("return document.querySelectorAll('.message').length === 2 && "
               "!!document.querySelector('.message .attachment-image img')")
    attachment = invoke(s, "list_attachments", {"projectId": app.project})[0]["id"]
    check(invoke(s, "count_attachment_references", {"attachmentId": attachment}) >= 1,
          "a message with an embedded file references it")
    s.click(s.find_all(".message-delete")[1])
    s.click(by_role(s, "button", "Delete message"))
    s.wait_for("return document.querySelectorAll('.message').length === 1")
    def references():  # an attachment nothing references any more is removed with its last reference
        stored = [a["id"] for a in invoke(s, "list_attachments", {"projectId": app.project})]
        return invoke(s, "count_attachment_references", {"attachmentId": attachment}) if attachment in stored else 0
    left = wait_until(references, lambda n: n == 0)
    check(left == 0, f"deleting the message leaves its file unreferenced ({left})")

    focus_editor(s, ".composer-editor .rich-text")
    press(s, "draft that stays")
    invoke(s, "delete_thread", {"id": thread})
    press(s, "control+enter")
    refusal = error_of(s, "Couldn't send the message")
    draft = s.execute("return document.querySelector('.composer-editor .rich-text').textContent")
    check(draft == "draft that stays" and refusal == f"thread \"{thread}\" not found in any project",
          f"a failed send keeps the draft and shows the backend's text ({draft!r}, {refusal!r})")
    clear_notices(s)


ADD_MESSAGES = """
const [threadId, count, done] = arguments;
(async () => {
  for (let index = 1; index <= count; index++) {
    await window.tessel.invoke("add_message", { threadId, body: `Note ${index} of the launch log`, author: "" });
  }
})().then(() => done(null), (error) => done(String(error)));
"""

LATEST_IN_VIEW = """
const shown = document.querySelectorAll('.thread-view .message');
const last = shown[shown.length - 1];
if (!last) return null;
const box = last.getBoundingClientRect();
const view = last.closest('.content').getBoundingClientRect();
return {id: last.dataset.id, inView: box.top >= view.top && box.bottom <= view.bottom};
"""


def test_long_thread(app, topic):
    """A long thread is drawn from its end: it opens on its latest message, the earlier ones come in
    above without moving what is in view, and in the end every message is there, oldest first."""
    s = app.session
    thread = invoke(s, "create_thread", {"topicId": topic, "name": "Launch log"})["id"]
    failed = s.execute_async(ADD_MESSAGES, thread, 250)
    check(failed is None, f"the messages are added ({failed})")
    stored = [message["id"] for message in invoke(s, "list_messages", {"threadId": thread})]
    app.reload()  # the page learns of the thread
    app.view("topics", topic, thread)
    first = s.wait_for(LATEST_IN_VIEW)
    check(first["id"] == stored[-1] and first["inView"],
          f"the thread opens on its latest message ({first}, expected {stored[-1]})")
    s.wait_for("return document.querySelectorAll('.thread-view .message').length === arguments[0] &&"
               " !document.querySelector('.message-list[aria-busy]')", len(stored))
    settle_frames(s)
    shown = s.execute("return [...document.querySelectorAll('.thread-view .message')].map((m) => m.dataset.id)")
    check(shown == stored, f"every message is drawn, oldest first ({len(shown)} of {len(stored)})")
    after = s.execute(LATEST_IN_VIEW)
    check(after["id"] == stored[-1] and after["inView"],
          f"the latest message stays in view while the earlier ones come in ({after})")


def test_plain_messages(app):
    s = app.session
    invoke(s, "seed_demo_data")
    project = next(p["id"] for p in invoke(s, "list_projects") if p["name"] == "Korvanel Marketing")
    invoke(s, "set_project_sections", {"id": project, "sections": ["topics", "actors"]})
    app.reload()
    go(s, f"#/project/{project}/topics/demo-topic-influencer-terms/demo-thread-influencer-terms")
    shown = s.wait_for("const m = [...document.querySelectorAll('.message')];"
                       "return m.length === 3 && m.map((e) => ({author: e.querySelector('.message-author').textContent,"
                       " plain: !!e.querySelector('.message-text.plain'),"
                       " text: e.querySelector('.message-text').textContent}));")
    check(shown and shown[0]["author"] == "Maren Dunmore" and all(m["plain"] for m in shown) and
          shown[1]["text"].startswith("Strictly nothing public."),
          f"the demonstration data's plain-text messages show as text, oldest first ({shown and shown[0]})")


def test_meetings(app):
    s = app.session
    invoke(s, "create_meeting", {"projectId": app.project, "title": "Kick-off", "dateIso": "2025-02-14"})
    invoke(s, "create_meeting", {"projectId": app.project, "title": "Retro", "dateIso": "2025-03-20"})
    app.view("meetings")
    s.click(by_role(s, "button", "New note"))
    s.type(by_role(s, "textbox", "Title"), "Planning")
    day = by_role(s, "textbox", "Date")
    s.click(day)
    press(s, "control+a", "2025-02-30")
    s.click(by_role(s, "button", "Create note"))
    refusal = error_of(s, "Couldn't create the meeting note")
    check("2025-02-30" in refusal, f"a day the backend refuses shows its text ({refusal!r})")
    s.click(day)
    press(s, "control+a", "2025-03-01")
    s.click(by_role(s, "button", "Create note"))
    dialog_closed(s)
    clear_notices(s)
    s.wait_for("return document.querySelector('.record-title')?.textContent === 'Planning'")
    subtitle = text_of(s, ".record-subtitle")
    listed = s.execute("return [...document.querySelectorAll('.record-pane-label')].map((e) => e.textContent)")
    check("March 1" in subtitle or "1 March" in subtitle or "Mar 1" in subtitle or "1 Mar" in subtitle,
          f"a note made for 1 March shows 1 March at {ZONE} ({subtitle!r})")
    check(listed == ["Retro", "Planning", "Kick-off", "Press sync"], f"the note lands in date order, newest first ({listed})")
    meeting = next(m["id"] for m in invoke(s, "list_meetings", {"projectId": app.project}) if m["title"] == "Planning")
    focus_editor(s, ".record-detail .content-tree .rich-text")
    press(s, "Agree the launch order")
    wait_until(lambda: json.dumps(invoke(s, "get_node_tree", {"contextId": meeting, "contextType": "meeting"})),
               lambda tree: "launch order" in tree)
    app.reload()
    app.view("meetings", meeting)
    notes = s.wait_for("const e = document.querySelector('.record-detail .content-tree .rich-text');"
                       "return e && e.textContent;")
    check(notes == "Agree the launch order" and "1" in text_of(s, ".record-subtitle"),
          f"the note's content and day survive a reload ({notes!r})")

    s.click(by_role(s, "button", "Rename or re-date"))
    title = by_role(s, "textbox", "Title")
    s.click(title)
    press(s, "control+a", "Planning, moved")
    s.click(by_role(s, "textbox", "Date"))
    press(s, "control+a", "2025-04-02")
    s.click(by_role(s, "button", "Save"))
    s.wait_for("return document.querySelector('.record-title')?.textContent === 'Planning, moved'")
    stored = invoke(s, "get_meeting", {"id": meeting})
    listed = s.execute("return [...document.querySelectorAll('.record-pane-label')].map((e) => e.textContent)")
    check(stored["date"].startswith("2025-04-02") and listed[0] == "Planning, moved",
          f"renamed and re-dated, the note moves to the top ({stored['date']}, {listed})")


def test_people(app):
    s = app.session
    app.view("actors")
    s.click(by_role(s, "button", "New person"))
    s.type(dialog_field(s, "Name"), "Hugo")
    s.type(dialog_field(s, "Last name"), "Lindqvist")
    s.click(by_role(s, "button", "Add person"))
    dialog_closed(s)
    s.wait_for("return document.querySelector('#person-heading')?.textContent === 'Hugo Lindqvist'")
    actor = next(a for a in invoke(s, "list_actors", {"projectId": app.project}) if a["name"] == "Hugo")
    rows = (("role", "Growth lead"), ("timezone", "Europe/Stockholm"), ("", ""))
    for index, (key, value) in enumerate(rows, start=1):
        s.click(by_role(s, "button", "Add attribute"))
        if key:  # the last row stays blank and is left out
            s.type(by_role(s, "textbox", f"Key of attribute {index}"), key)
            s.type(by_role(s, "textbox", f"Value of attribute {index}"), value)
    s.click(by_role(s, "button", "Save changes"))
    stored = wait_until(lambda: invoke(s, "get_actor", {"id": actor["id"]})["attributes"], lambda a: bool(a))
    check(stored == {"role": "Growth lead", "timezone": "Europe/Stockholm"},
          f"attributes edited as rows come back from get_actor as the same map ({stored})")
    s.click(by_role(s, "button", "Remove attribute role"))
    s.click(by_role(s, "button", "Save changes"))
    stored = wait_until(lambda: invoke(s, "get_actor", {"id": actor["id"]})["attributes"], lambda a: "role" not in a)
    check(stored == {"timezone": "Europe/Stockholm"}, f"a removed row leaves the map, saved whole ({stored})")
    listed = s.execute("return [...document.querySelectorAll('.record-pane-label')].map((e) => e.textContent)")
    by_backend = [f"{a['name']} {a['lastName']}".strip() for a in invoke(s, "list_actors", {"projectId": app.project})]
    check(listed == by_backend, f"people are listed in the backend's order ({listed})")


def test_accessibility(app, axe_source, topic):
    s = app.session
    thread = invoke(s, "create_thread", {"topicId": topic, "name": "Checked thread"})["id"]
    invoke(s, "add_message", {"threadId": thread, "body": "Plain words", "author": "Dana Quillon"})
    meeting = invoke(s, "list_meetings", {"projectId": app.project})[0]["id"]
    views = (("a topic", ("topics", topic), ".topic-description .rich-text"),
             ("a thread", ("topics", topic, thread), ".message"),
             ("a meeting note", ("meetings", meeting), ".content-tree .rich-text"),
             ("people", ("actors",), "#person-heading"))
    for what, place, ready in views:
        app.view(*place)
        s.wait_for("return !!document.querySelector(arguments[0])", ready)
        settle_frames(s)
        for theme in THEMES:
            paint(s, theme)
            audit(check, s, axe_source, theme, what)
    paint(s, THEMES[0])


def main():
    tessel, axe_path = (os.path.abspath(argument) for argument in sys.argv[1:3])
    with open(axe_path) as file:
        axe_source = file.read()
    with work_folder("tessel-discussions-e2e-", check) as work:
        app = App(tessel, work)
        try:
            topic = None

            def run(test, *arguments):
                try:
                    return test(app, *arguments)
                except Exception as error:  # one failing step ends its test, not the others
                    check(False, f"{test.__name__}: {type(error).__name__}: {error}")
                    with open(os.path.join(work, f"{test.__name__}.png"), "wb") as file:
                        file.write(app.session.screenshot())
                    app.session.execute("document.querySelector('dialog[open]')?.close()")
                    return None

            topic = run(test_topic)
            if topic:
                run(test_links, topic)
                run(test_thread, topic)
                run(test_long_thread, topic)
            run(test_meetings)
            run(test_people)
            if topic:
                run(test_accessibility, axe_source, topic)
            run(test_plain_messages)
        finally:
            app.close()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
