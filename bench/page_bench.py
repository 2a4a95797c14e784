"""The page's benchmark: the real window under Xvfb, driven through WebDriver (not a timed test).

Prints, each as the median of several runs and as a ratio against its baseline measured in the
same run:
- the frame with 50 projects rendered, from navigation start, against the same frame with none;
- the app interactive from launch, against the window's own start (launch until WebDriver's
  session is ready, which the page cannot make faster);
- a wiki page of 2,000 paragraphs opened (from following its link until every paragraph is in the
  editor and painted), against an empty page opened the same way;
- keystroke handling while saves run: typing in bursts on that page, the 95th percentile of the
  time from a key until the editor had taken it in, against the frame budget (16 ms): typed as a
  keyboard does (WebDriver's key events, from each event's time), and through execCommand (from
  when the key was due), which costs WebKit several times more per key on a long page; beside it,
  the longest frame (and the 95th percentile) while typing with key events and saving;
- a board of 1,000 tasks painted (its first screenful of cards), from the task list's answer,
  against a board of 10 tasks from the same answer (and against the 300 ms allowed); beside it, the
  time until every card has its place (the cards in view drawn, the others stood for by spacers);
- a keyboard move of a card on that board, from the key until the card is in its new column, and
  until the frame that shows it there is drawn, against one frame measured in the same run, and
  against the least any change on that board takes to be drawn: one card's colour changed;
- a thread of 1,000 messages opened (from following its link until its latest message is painted
  in view), against a thread of one message opened the same way, and against the 500 ms allowed;
  beside it, the time until every message is painted;
- a sent message shown: from the backend's answer until the message is painted, against the
  send's own round trip (Ctrl+Enter until the answer), and against the 100 ms allowed;
- the overview of 2,000 tasks, 500 reminders and 200 deadlines rendered, from the last answer
  until it is shown, against the overview of an empty folder, and against the 300 ms allowed;
- the quick switcher filtering 5,000 entries, from a keystroke until its list is drawn, against
  the switcher over its actions alone, and against the 16 ms frame;
- with the demonstration data, the first visit of each view (the page loaded anew, then the view's
  address followed, until nothing in it is loading and that frame is painted), and the quick
  switcher's first opening (Ctrl+K until its first screenful of rows is drawn) and a later one,
  each against the frame with no projects measured at the start, and against the 100 ms allowed;
- the quick switcher over 2,000 tasks and 200 wiki pages, typed with real key presses through the
  X server at a person's pace (150 ms a key): each key, from its press until the switcher's rows
  for it are drawn, against the same keys typed into a plain text field on the page, from the
  press until the field's echo is drawn, in the same run; and its opening (Ctrl+K pressed until
  its list is drawn), against the 100 ms allowed, with the longest frame while it opens;
- a board of 10,000 tasks: its first opening after the page loads (from following its address
  until its first screenful is painted), against the backend's writing of the task list (asked
  through the bridge's message, until the reply that names where the written answer is held) and
  against the list's whole round trip in the page, and its opening again after another view,
  against the 100 ms allowed; beside them, the list's fetch and JSON.parse against its writing, and
  the list delivered to the page by the bridge against its fair floor (as for the realistic folders);
- realistic folders (support/data_folder.hpp, written by page_folder: every record kind, in 20
  projects) of 10,000 and 50,000 tasks, each opened at launch: the app launched and a project's
  board followed at once, until the board's first frame is painted, and until the first frame
  painted with the cards that stay (every cell in view holds drawn at least the cards the complete
  board shows in view: the list arrives in position order, so those are its first cards), each against a
  bare web view (WebKitGTK's MiniBrowser) launched the same way until its first frame, with the pages of
  fresh memory the app's processes touched until the cards that stay were painted against the bare
  view's until its first frame, and what those first touches cost at this machine's price of one
  (measured first: a virtual machine can make it many times a bare machine's); the longest main-thread
  block in the page's first 15 s (a 10 ms timer's lateness, watched from when WebDriver first
  reaches the page), against the 100 ms allowed; list_tasks delivered to the page (from the reply
  naming where it is held until the parsed list is in the page) against the fair floor: the same
  bytes read from a Blob with a stream reader and parsed with JSON.parse;
  and the first find_wiki_backlinks against the warm calls of the same start: asked once the
  backend's background fill has ended (its fill thread gone), and in another start asked at the
  interactive mark (against the 1 s allowed too).

    python3 on_screen.py python3 page_bench.py PATH/TO/tessel [--runs N]
        [--only editor,board,thread,views,switcher,visits,large,realistic]
        [--folder-writer PATH/TO/page_folder] [--folder-cache DIR] [--sizes 10000,50000]
        [--verbose] [--without-backlinks]
"""

import ctypes
import glob
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import uuid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "tests",
                                "e2e"))
from webdriver import CHANNEL_POST, Driver, Session, launcher_env  # noqa: E402
from app_probe import fresh_page_cost, thread_minor_faults, tree_minor_faults  # noqa: E402

SHOWN = ("const m = performance.getEntriesByName(arguments[0]);"
         "return m.length ? m[0].startTime : null;")
INVOKE = """
const [name, args, done] = arguments;
window.tessel.invoke(name, args).then(done, (error) => done(String(error)));
"""


def frame_time(session):
    return session.reload(SHOWN, "tessel:projects-shown")


OPEN_PAGE = """
const [hash, paragraphs, done] = arguments;
location.hash = "#/";
requestAnimationFrame(() => requestAnimationFrame(() => {
  const started = performance.now();
  location.hash = hash;
  const wait = () => {
    const editor = document.querySelector(".wiki-page .rich-text");
    if (editor && editor.childElementCount >= paragraphs) {
      requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - started)));
    } else {
      requestAnimationFrame(wait);
    }
  };
  wait();
}));
"""

# Types `bursts` bursts of `keys` characters, one every `gap` ms, with a pause after each burst long
# enough for its save to start; answers, per key, how late the editor had it after it was due.
TYPE_IN_BURSTS = """
const [bursts, keys, gap, pause, done] = arguments;
const editor = document.querySelector(".wiki-page .rich-text");
editor.focus();
const selection = getSelection();
selection.selectAllChildren(editor.lastElementChild);
selection.collapseToEnd();
const delays = [];
let due = performance.now() + gap;
let typed = 0;
const total = bursts * keys;
const step = async () => {
  document.execCommand("insertText", false, "x");
  await Promise.resolve();
  await Promise.resolve();
  delays.push(performance.now() - due);
  typed++;
  if (typed === total) return done(delays);
  due += typed % keys === 0 ? pause : gap;
  setTimeout(step, Math.max(0, due - performance.now()));
};
setTimeout(step, gap);
"""


# Readies the long page for typing with real key events: per key, from the key event's own time
# until the editor had taken it in (its input handled and the promise jobs after it run).
ARM_KEYS = """
const editor = document.querySelector(".wiki-page .rich-text");
editor.focus();
const selection = getSelection();
selection.selectAllChildren(editor.lastElementChild);
selection.collapseToEnd();
window.benchDelays = [];
window.benchFrames = [];
let last = performance.now();
const frame = (now) => {
  window.benchFrames.push(now - last);
  last = now;
  if (window.benchDelays !== null) requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
let stamp = 0;
editor.addEventListener("keydown", (event) => { stamp = event.timeStamp; }, true);
editor.addEventListener("input", () => {
  const from = stamp;
  Promise.resolve().then(() => Promise.resolve()).then(() => window.benchDelays.push(performance.now() - from));
}, true);
"""


def type_keys_in_bursts(session, bursts, keys, gap, pause):
    """Types through WebDriver, as a keyboard does, in the same bursts as TYPE_IN_BURSTS; answers
    each key's time from its event until the editor had it, and the length of every frame from the
    first key until the last save has settled."""
    session.execute(ARM_KEYS)
    actions = []
    for _ in range(bursts):
        for _ in range(keys):
            actions += [{"type": "keyDown", "value": "y"}, {"type": "keyUp", "value": "y"},
                        {"type": "pause", "duration": gap}]
        actions.append({"type": "pause", "duration": pause})
    # On a loaded machine the 200 keys take WebDriver well past its usual 30 s.
    session.driver.request("POST", session._path("/actions"),
                           {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]},
                           timeout=180)
    session.driver.request("DELETE", session._path("/actions"))
    delays = session.wait_for("const d = window.benchDelays;"
                              "return d.length === arguments[0] && d;", bursts * keys)
    # The frames until the last burst's save has settled.
    time.sleep(pause / 1000 + 1)
    frames = session.execute("window.benchDelays = null; return window.benchFrames.slice(1);")
    return delays, sorted(frames)


def paragraphs(count):
    return [{"type": "urn:hd:node:rtt:paragraph",
             "children": [{"type": "urn:hd:node:rtt:text",
                           "text": f"Paragraph {index + 1}: the launch plan keeps its notes here, "
                                   "one line after another, as a long page would."}]}
            for index in range(count)]


def wiki_page(session, project, title, nodes):
    page = session.execute_async(INVOKE, "create_wiki_page",
                                 {"projectId": project, "parentPageId": "", "title": title})["id"]
    session.execute_async(INVOKE, "ensure_node_context",
                          {"contextId": page, "contextType": "wiki", "projectId": project})
    block = session.execute_async(INVOKE, "create_node", {"req": {
        "type": "urn:hd:node:wiki-block", "parentId": "", "contextId": page, "contextType": "wiki",
        "content": {}, "position": -1}})
    session.execute_async(INVOKE, "create_node", {"req": {
        "type": "urn:hd:node:wiki-content-group", "parentId": block["id"], "contextId": page,
        "contextType": "wiki", "content": {"nodes": nodes}, "position": -1}})
    return f"#/project/{project}/wiki/{page}"


def open_figures(session, runs):
    """Opens the long page and the empty one; answers the long page's address and both times."""
    project = session.execute_async(INVOKE, "create_project", {"name": "Long pages"})["id"]
    session.execute_async(INVOKE, "set_project_sections", {"id": project, "sections": ["wiki"]})
    long_page = wiki_page(session, project, "Long page", paragraphs(2000))
    empty_page = wiki_page(session, project, "Empty page", [])
    # The page lists the projects once; it learns of the one just made on a reload.
    session.reload()
    session.execute_async(OPEN_PAGE, empty_page, 1)  # loads the editor's chunks once
    empty = [session.execute_async(OPEN_PAGE, empty_page, 1) for _ in range(runs)]
    full = [session.execute_async(OPEN_PAGE, long_page, 2000) for _ in range(runs)]
    return long_page, statistics.median(full), statistics.median(empty)


def typing_figures(session, long_page):
    delays = sorted(session.execute_async(TYPE_IN_BURSTS, 8, 25, 30, 430))
    session.execute_async(OPEN_PAGE, long_page, 2000)  # the page as it was stored, anew
    keys, frames = type_keys_in_bursts(session, 8, 25, 30, 430)
    return sorted(keys), delays, frames


MAKE_TASKS = """
const [projectId, from, count, done] = arguments;
(async () => {
  for (let index = from; index < from + count; index++) {
    const title = `Task ${index + 1}: keep the launch on track`;
    await window.tessel.invoke("create_task", { projectId, title, startNow: index % 3 === 1 });
  }
})().then(() => done(true), (error) => done(String(error)));
"""

# From the task list's answer: [until the board's first frame is painted, until every card is].
BOARD_SHOWN = """
const m = (name) => performance.getEntriesByName(name)[0]?.startTime;
const shown = m("tessel:board-shown"), complete = m("tessel:board-complete"), listed = m("tessel:tasks-listed");
return shown !== undefined && complete !== undefined && listed !== undefined ? [shown - listed, complete - listed] : null;
"""

# Moves the first card of To do one column right and back, `moves` times, each from the key until
# the card stands in its new column, and until the frame that shows it there is drawn; answers
# those times, the frame's length meanwhile, and as often the time until a change of one card's
# colour is drawn, made at the same pace.
KEY_MOVES = """
const [moves, done] = arguments;
const columnOf = (card) => card.closest(".board-cell")?.dataset.column;
const times = [], drawn = [];
const press = (card, key) => new Promise((resolve) => {
  const id = card.dataset.task;
  const from = columnOf(card);
  const started = performance.now();
  const observer = new MutationObserver(() => {
    const now = document.querySelector(`.card-title[data-task="${CSS.escape(id)}"]`);
    if (now && columnOf(now) !== from) {
      observer.disconnect();
      times.push(performance.now() - started);
      requestAnimationFrame(() => setTimeout(() => {
        drawn.push(performance.now() - started);
        setTimeout(() => resolve(now), 20);
      }, 0));
    }
  });
  observer.observe(document.querySelector(".board-grid"), { childList: true, subtree: true });
  card.focus();
  card.dispatchEvent(new KeyboardEvent("keydown", { key, altKey: true, bubbles: true, cancelable: true }));
});
(async () => {
  let card = document.querySelector('.board-cell[data-column="0"] .card-title');
  for (let index = 0; index < moves; index++) {
    card = await press(card, "ArrowRight");
    card = await press(card, "ArrowLeft");
  }
  const painted = [];
  for (let index = 0; index < 2 * moves; index++) {
    const started = performance.now();
    card.closest(".card").style.backgroundColor = index % 2 === 0 ? "#fde8ef" : "";
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => {
      painted.push(performance.now() - started);
      setTimeout(resolve, 20);
    }, 0)));
  }
  const frames = [];
  let last = performance.now();
  await new Promise((resolve) => {
    const tick = (now) => {
      frames.push(now - last);
      last = now;
      if (frames.length < 30) requestAnimationFrame(tick); else resolve();
    };
    requestAnimationFrame(tick);
  });
  done({ times, drawn, painted, frames: frames.slice(1) });
})();
"""


def board_time(session, hash_route):
    session.execute("location.hash = arguments[0]", hash_route)
    return session.reload(BOARD_SHOWN)


def board_figures(session, runs):
    big = session.execute_async(INVOKE, "create_project", {"name": "Big board"})["id"]
    small = session.execute_async(INVOKE, "create_project", {"name": "Small board"})["id"]
    for start in range(0, 1000, 100):  # in parts, each well within WebDriver's script time
        session.execute_async(MAKE_TASKS, big, start, 100)
    session.execute_async(MAKE_TASKS, small, 0, 10)
    big_board, small_board = f"#/project/{big}/tasks", f"#/project/{small}/tasks"
    board_time(session, small_board)  # loads the board's chunk once
    few = [board_time(session, small_board)[0] for _ in range(runs)]
    many = [board_time(session, big_board) for _ in range(runs)]
    moved = session.execute_async(KEY_MOVES, max(5, runs))
    return (statistics.median(shown for shown, _ in many), statistics.median(every for _, every in many),
            statistics.median(few), statistics.median(moved["times"]), statistics.median(moved["drawn"]),
            statistics.median(moved["frames"]), statistics.median(moved["painted"]))
# Opens a thread of `count` messages; answers [from following its link until its latest message is
# painted in view, until every message is painted].
OPEN_THREAD = """
const [hash, count, done] = arguments;
location.hash = "#/";
requestAnimationFrame(() => requestAnimationFrame(() => {
  const started = performance.now();
  let latest = null;
  location.hash = hash;
  const painted = (then) => requestAnimationFrame(() => requestAnimationFrame(() => then(performance.now() - started)));
  const wait = () => {
    const shown = document.querySelectorAll(".thread-view .message");
    const last = shown[shown.length - 1];
    if (latest === null && last && last.textContent.includes(`Message ${count}:`) &&
        last.getBoundingClientRect().bottom <= innerHeight) {
      latest = false;
      painted((time) => (latest = time));
    }
    if (shown.length >= count && latest !== null) {
      painted((time) => {
        const settle = () => (latest ? done([latest, time]) : requestAnimationFrame(settle));
        settle();
      });
    } else {
      requestAnimationFrame(wait);
    }
  };
  wait();
}));
"""

# Sends one message from the composer with Ctrl+Enter; answers [from the key to the backend's
# answer, from the answer until the new message is painted].
SEND_MESSAGE = """
const [index, done] = arguments;
const editor = document.querySelector(".composer-editor .rich-text");
editor.focus();
document.execCommand("insertText", false, `Reply ${index}: agreed, the codes go out on Monday.`);
const list = document.querySelector(".thread-view .message-list");
const before = list.children.length;
performance.clearMarks("tessel:message-stored");
const observer = new MutationObserver(() => {
  if (list.children.length === before) return;
  observer.disconnect();
  requestAnimationFrame(() => requestAnimationFrame(() => {
    const painted = performance.now();
    const stored = performance.getEntriesByName("tessel:message-stored")[0].startTime;
    done([stored - sent, painted - stored]);
  }));
});
observer.observe(list, { childList: true });
const sent = performance.now();
editor.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", code: "Enter", ctrlKey: true, bubbles: true, cancelable: true }));
"""


def message_body(index):
    return json.dumps({"type": "doc", "content": [{"type": "paragraph", "content": [
        {"type": "text", "text": f"Message {index + 1}: "},
        {"type": "text", "text": "the embargo", "marks": [{"type": "bold"}]},
        {"type": "text", "text": " holds until launch day, and the promo codes go out one per person."}]}]})


def thread_figures(session, runs):
    project = session.execute_async(INVOKE, "create_project", {"name": "Long threads"})["id"]
    session.execute_async(INVOKE, "set_project_sections", {"id": project, "sections": ["topics"]})
    topic = session.execute_async(INVOKE, "create_topic",
                                  {"projectId": project, "name": "Launch", "description": ""})["id"]
    hashes = {}
    for name, count in (("short", 1), ("long", 1000)):
        thread = session.execute_async(INVOKE, "create_thread", {"topicId": topic, "name": name})["id"]
        for index in range(count):
            session.execute_async(INVOKE, "add_message",
                                  {"threadId": thread, "body": message_body(index), "author": "Maren Dunmore"})
        hashes[name] = f"#/project/{project}/topics/{topic}/{thread}"
    session.reload()  # the page learns of the new project
    session.execute_async(OPEN_THREAD, hashes["short"], 1)  # loads the view's and editor's chunks once
    short = [session.execute_async(OPEN_THREAD, hashes["short"], 1)[0] for _ in range(runs)]
    long = [session.execute_async(OPEN_THREAD, hashes["long"], 1000) for _ in range(runs)]
    session.wait_for("return !!document.querySelector('.composer-editor .rich-text')")
    sends = [session.execute_async(SEND_MESSAGE, index) for index in range(runs)]
    return (statistics.median(latest for latest, _ in long), statistics.median(every for _, every in long),
            statistics.median(short), statistics.median(shown for _, shown in sends),
            statistics.median(trip for trip, _ in sends))
# Creates records through the bridge in batches, so WebDriver's script time is never reached.
CREATE_MANY = """
const [name, requests, done] = arguments;
(async () => {
  for (const request of requests) await window.tessel.invoke(name, request);
})().then(() => done(null), (error) => done(String(error)));
"""


def create_many(session, name, requests):
    for start in range(0, len(requests), 50):
        failed = session.execute_async(CREATE_MANY, name, requests[start:start + 50])
        if failed:
            raise RuntimeError(f"{name}: {failed}")


def add_tasks(session, projects, unfinished, done):
    """Adds tasks as copies of one the program wrote, each with its own id, title and position:
    creating thousands one by one would take minutes, as each new task is placed among all."""
    data = session.execute_async(INVOKE, "get_info", {})["currentDataDir"]
    sample = session.execute_async(INVOKE, "create_task",
                                   {"projectId": projects[0], "title": "Sample", "startNow": False})
    path = os.path.join(data, "tasks", f"{sample['id']}.json")
    with open(path, encoding="utf-8") as file:
        stored = json.load(file)
    os.remove(path)
    priorities = ("urgent", "high", "normal", "low", "none")
    for index in range(unfinished + done):
        changes = {"id": str(uuid.uuid4()), "projectId": projects[index % len(projects)],
                   "title": f"Task {index + 1} of the plan review", "position": (index + 1) * 1024,
                   "priority": priorities[index % len(priorities)]}
        task = {}
        for key, value in stored.items():
            if key == "createdAt" and index >= unfinished:
                task["doneAt"] = stored["updatedAt"]  # in the place the program writes it
            task[key] = changes.get(key, value)
        with open(os.path.join(data, "tasks", f"{task['id']}.json"), "w", encoding="utf-8") as file:
            json.dump(task, file, indent=2, ensure_ascii=False)


OVERVIEW_RENDER = ("const [answers, shown] = ['tessel:overview-answers', 'tessel:overview-shown']"
                   ".map((name) => performance.getEntriesByName(name)[0]);"
                   "return answers && shown ? [shown.startTime - answers.startTime] : null;")


def overview_time(session):
    session.execute("location.hash = '#/overview'")
    session.wait_for("return !!document.querySelector('.overview-filters')", timeout=60)
    return session.reload(OVERVIEW_RENDER)[0]


# Types `text` into the switcher one character a frame, as the person would, and answers each
# keystroke's time from its input event until the list was drawn.
FILTER_KEYSTROKES = """
const [text, done] = arguments;
const field = document.querySelector(".switcher-input");
performance.clearMeasures("tessel:switcher-filter");
let typed = 0;
const step = () => {
  if (typed === text.length) {
    return done(performance.getEntriesByName("tessel:switcher-filter").map((entry) => entry.duration));
  }
  field.value = text.slice(0, ++typed);
  field.dispatchEvent(new InputEvent("input", { bubbles: true }));
  requestAnimationFrame(() => requestAnimationFrame(step));
};
step();
"""

SWITCHER_QUERIES = ("plan review", "task 4711", "deadline 1", "zzz", "project")


def switcher_keystrokes(session):
    reads = "return performance.getEntriesByName('tessel:switcher-index-read').length"
    before = session.execute(reads)
    session.execute("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'k', ctrlKey: true}))")
    session.wait_for("return !!document.querySelector('.switcher-input')")
    # Each opening reads the index anew; the keystrokes are timed once it is read.
    session.wait_for(reads + " > arguments[0]", before, timeout=60)
    delays = []
    for query in SWITCHER_QUERIES:
        delays += session.execute_async(FILTER_KEYSTROKES, query)
    session.execute("document.querySelector('dialog.switcher').dispatchEvent(new Event('cancel'))")
    return sorted(delays)


def time_view_figures(session, runs):
    """The overview and the switcher, first over an empty folder, then over a full one."""
    overview_empty = [overview_time(session) for _ in range(runs)]
    switcher_empty = switcher_keystrokes(session)
    projects = [session.execute_async(INVOKE, "create_project", {"name": f"Programme {index + 1}"})["id"]
                for index in range(10)]
    add_tasks(session, projects, 2000, 2800)
    create_many(session, "create_deadline", [
        {"projectId": projects[index % 10], "name": f"Deadline {index + 1}",
         "dateIso": f"2026-{index % 12 + 1:02}-{index % 28 + 1:02}T00:00:00Z", "description": ""}
        for index in range(200)])
    create_many(session, "create_reminder", [
        {"projectId": projects[index % 10], "nodeId": "", "contextId": "", "contextType": "",
         "message": f"Reminder {index + 1}", "triggerAtIso": f"2026-{index % 12 + 1:02}-{index % 28 + 1:02}T09:00:00Z"}
        for index in range(500)])
    session.execute_async(INVOKE, "save_due_windows", {"reminderDays": 3650, "deadlineDays": 3650})
    overview_full = [overview_time(session) for _ in range(runs)]
    switcher_full = switcher_keystrokes(session)
    return (statistics.median(overview_full), statistics.median(overview_empty),
            switcher_full, switcher_empty)


def start_figures(driver, tessel, runs):
    """The app's start and the frame: opens the session the other parts use and answers it."""
    launches, interactive = [], []
    for _ in range(max(3, runs // 2)):
        started = time.monotonic()
        session = Session(driver, tessel, ["--automation"])
        ready = time.monotonic()
        session.wait_for(SHOWN, "tessel:interactive", timeout=30)
        shown = time.monotonic()
        launches.append((ready - started) * 1000)
        interactive.append((shown - started) * 1000)
        session.delete()
    session = Session(driver, tessel, ["--automation"])
    session.wait_for(SHOWN, "tessel:interactive", timeout=30)
    empty = [frame_time(session) for _ in range(runs)]
    session.execute_async(INVOKE, "run_migration", {"onEvent": "__CHANNEL__:0"})
    for index in range(50):
        session.execute_async(INVOKE, "create_project", {"name": f"Project {index + 1:02}"})
    full = [frame_time(session) for _ in range(runs)]
    frame, baseline = statistics.median(full), statistics.median(empty)
    EMPTY_FRAME[0] = baseline
    launch, start = statistics.median(interactive), statistics.median(launches)
    say(f"frame with 50 projects rendered, from navigation start: {frame:.1f} ms, "
        f"{frame / baseline:.2f}x the frame with none ({baseline:.1f} ms)")
    say(f"app interactive, from launch: {launch:.0f} ms, {launch / start:.2f}x the window's "
        f"own start ({start:.0f} ms)")
    return session


def print_editor(session, runs):
    address, long_page, empty_page = open_figures(session, runs)
    say(f"wiki page of 2,000 paragraphs opened: {long_page:.0f} ms, {long_page / empty_page:.2f}x "
        f"an empty page ({empty_page:.0f} ms); {long_page / 500:.2f}x the 500 ms allowed")
    keys, delays, frames = typing_figures(session, address)
    for how, times in (("key events", keys), ("execCommand", delays)):
        p95 = times[int(len(times) * 0.95)]
        say(f"keystroke handling while saves run, typed as {how}, p95 of {len(times)} keys: "
            f"{p95:.1f} ms, {p95 / 16:.2f}x the 16 ms frame (median {statistics.median(times):.1f} ms)")
    say(f"longest frame while typing and saving, of {len(frames)} frames: {frames[-1]:.1f} ms, "
        f"{frames[-1] / 16:.2f}x the 16 ms frame (p95 {frames[int(len(frames) * 0.95)]:.1f} ms, "
        f"median {statistics.median(frames):.1f} ms)")


def print_board(session, runs):
    big_board, every_card, small_board, key_move, key_drawn, frame_length, floor = board_figures(session, runs)
    say(f"board of 1,000 tasks painted, from the list's answer: {big_board:.0f} ms, "
        f"{big_board / small_board:.2f}x a board of 10 ({small_board:.0f} ms); "
        f"{big_board / 300:.2f}x the 300 ms allowed; every card in its place after {every_card:.0f} ms")
    say(f"keyboard move on that board, key to card in its new column: {key_move:.1f} ms, "
        f"{key_move / frame_length:.2f}x a frame ({frame_length:.1f} ms); until the frame showing it "
        f"is drawn: {key_drawn:.1f} ms, {key_drawn / frame_length:.2f}x a frame, {key_drawn / floor:.2f}x "
        f"one card's colour changed on that board ({floor:.1f} ms)")


def print_thread(session, runs):
    long_thread, every_message, short_thread, message_shown, round_trip = thread_figures(session, runs)
    say(f"thread of 1,000 messages opened, its latest painted in view: {long_thread:.0f} ms, "
        f"{long_thread / short_thread:.2f}x a thread of one ({short_thread:.0f} ms); "
        f"{long_thread / 500:.2f}x the 500 ms allowed; every message painted after {every_message:.0f} ms")
    say(f"sent message shown after the backend's answer: {message_shown:.1f} ms, "
        f"{message_shown / round_trip:.2f}x the send's round trip ({round_trip:.1f} ms); "
        f"{message_shown / 100:.2f}x the 100 ms allowed")


def print_time_views(session, runs):
    overview, overview_empty, filtering, filtering_empty = time_view_figures(session, runs)
    say(f"overview of 2,000 tasks, 500 reminders and 200 deadlines rendered after its answers: "
        f"{overview:.0f} ms, {overview / max(overview_empty, 1):.2f}x an empty folder's "
        f"({overview_empty:.0f} ms); {overview / 300:.2f}x the 300 ms allowed")
    p95 = filtering[int(len(filtering) * 0.95)]
    p95_empty = filtering_empty[int(len(filtering_empty) * 0.95)]
    say(f"switcher filtering 5,000 entries, p95 of {len(filtering)} keystrokes: {p95:.1f} ms, "
        f"{p95 / max(p95_empty, 0.1):.2f}x its actions alone ({p95_empty:.1f} ms); "
        f"{p95 / 16:.2f}x the 16 ms frame (median {statistics.median(filtering):.1f} ms)")


class XKeyboard:
    """Key presses through the X server (XTest), as a keyboard's reach the window: through GTK and
    WebKit's input handling to the page, unlike WebDriver's key actions. Each press answers the
    wall-clock time (ms) it was sent at, which the page's Date.now() is compared with."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtest = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("XKeyboard: no X display (run under on_screen.py)")

    def point(self, x, y):
        """Moves the pointer to (x, y): with no window manager, the window under it takes the keys."""
        self.xtest.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XSync(self.display, 0)

    def press(self, *names):
        """Presses the keys named (X keysyms: "Control_L", "k", "space", "Escape") together."""
        codes = [self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
                 for name in names]
        sent = time.time() * 1000
        for code in codes:
            self.xtest.XTestFakeKeyEvent(self.display, code, 1, 0)
        for code in reversed(codes):
            self.xtest.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)
        return sent

    def type(self, text, gap):
        """Types `text` (lower-case letters, digits and spaces) one key every `gap` ms; answers when
        each key was sent."""
        sent = []
        due = time.monotonic()
        for character in text:
            sent.append(self.press("space" if character == " " else character))
            due += gap / 1000
            time.sleep(max(0.0, due - time.monotonic()))
        return sent

    def close(self):
        self.x11.XCloseDisplay(self.display)


# Watches a field for the person's typing: per value the field takes, the wall-clock time of the
# first frame drawn after the page shows it: the field's own echo, or with `listed`, the
# switcher's rows for that text (its list names the text its matches are for). A later text shown
# first stands for the earlier ones it replaced.
ARM_ECHOES = """
const [selector, listed] = arguments;
const field = document.querySelector(selector);
const waiting = [];
window.benchEchoes = [];
const shown = (value) => !listed || document.getElementById("switcher-list")?.dataset.query === value;
const poll = () => {
  let last = -1;
  waiting.forEach((value, index) => { if (shown(value)) last = index; });
  if (last >= 0) {
    const drawn = waiting.splice(0, last + 1);
    setTimeout(() => { const at = Date.now(); for (const value of drawn) window.benchEchoes.push([value, at]); }, 0);
  }
  if (waiting.length > 0) requestAnimationFrame(poll);
};
field.addEventListener("input", () => {
  waiting.push(field.value);
  if (waiting.length === 1) requestAnimationFrame(poll);
});
"""

# Waits for the switcher opened by a key press to draw its list with `wanted` entries or more;
# answers the wall-clock time of that frame and the longest frame from `since` (the press) until a
# second after it.
ARM_OPENING = """
const [wanted] = arguments;
window.benchOpened = null;
const frames = [];
let last = performance.now();
let opened = null;
const tick = (now) => {
  frames.push(now - last);
  last = now;
  if (opened === null && document.querySelectorAll("dialog.switcher[open] .switcher-option").length >= wanted) {
    setTimeout(() => { opened = Date.now(); }, 0);
  }
  if (opened === null || Date.now() - opened < 1000) requestAnimationFrame(tick);
  else window.benchOpened = [opened, Math.max(...frames)];
};
requestAnimationFrame(tick);
"""

PLAIN_FIELD = """
const field = document.createElement("input");
field.type = "text";
field.id = "bench-plain";
field.setAttribute("aria-label", "Plain field");
field.style.cssText = "position: fixed; top: 70px; left: 360px; width: 400px; z-index: 1000; font-size: 18px;";
document.body.append(field);
"""

SWITCHER_TYPED = ("plan review", "page 42", "launch list", "task 1999")


def typed_delays(session, keyboard, selector, listed, text):
    """Types `text` into the field at `selector` (cleared first) through the X server; answers each
    key's time from its press until what it changed was drawn."""
    session.execute("const f = document.querySelector(arguments[0]); f.focus();"
                    "if (f.value !== '') { f.value = ''; f.dispatchEvent(new InputEvent('input', {bubbles: true})); }",
                    selector)
    time.sleep(0.4)
    session.execute(ARM_ECHOES, selector, listed)
    sent = keyboard.type(text, 150)
    echoes = dict(session.wait_for("const e = window.benchEchoes; return e.length >= arguments[0] && e;",
                                   len(text), timeout=30))
    return [echoes[text[:index + 1]] - at for index, at in enumerate(sent) if text[:index + 1] in echoes]


def switcher_typing_figures(session, runs):
    """The switcher over 2,000 tasks and 200 wiki pages, against a plain field, in the same run."""
    projects = [session.execute_async(INVOKE, "create_project", {"name": f"Launch {index + 1}"})["id"]
                for index in range(10)]
    for project in projects:
        session.execute_async(INVOKE, "set_project_sections", {"id": project, "sections": ["tasks", "wiki"]})
    add_tasks(session, projects, 2000, 0)
    create_many(session, "create_wiki_page", [
        {"projectId": projects[index % 10], "parentPageId": "", "title": f"Page {index + 1}: launch checklist"}
        for index in range(200)])
    keyboard = XKeyboard()
    try:
        fresh_page(session, "#/")
        session.execute(PLAIN_FIELD)
        keyboard.point(100, 400)
        reads = "return performance.getEntriesByName('tessel:switcher-index-read').length"
        plain, switcher, openings, longest = [], [], [], []
        for run in range(runs):
            for text in SWITCHER_TYPED:
                before = session.execute(reads)
                session.execute("document.activeElement?.blur()")
                session.execute(ARM_OPENING, 16)
                pressed = keyboard.press("Control_L", "k")
                opened, frame = session.wait_for("return window.benchOpened", timeout=30)
                openings.append(opened - pressed)
                longest.append(frame)
                session.wait_for(reads + " > arguments[0]", before, timeout=60)
                switcher += typed_delays(session, keyboard, ".switcher-input", True, text)
                keyboard.press("Escape")
                session.wait_for("return !document.querySelector('dialog.switcher')")
                plain += typed_delays(session, keyboard, "#bench-plain", False, text)
    finally:
        keyboard.close()
    return sorted(switcher), sorted(plain), sorted(openings), sorted(longest)


def print_switcher(session, runs):
    switcher, plain, openings, longest = switcher_typing_figures(session, runs)
    median, plain_median = statistics.median(switcher), statistics.median(plain)
    p95, plain_p95 = switcher[int(len(switcher) * 0.95)], plain[int(len(plain) * 0.95)]
    say(f"quick switcher over 2,000 tasks and 200 wiki pages, key pressed (X server) until its rows are "
        f"drawn, {len(switcher)} keys: median {median:.0f} ms, {median / plain_median:.2f}x a plain field's "
        f"echo ({plain_median:.0f} ms); p95 {p95:.0f} ms, {p95 / plain_p95:.2f}x the plain field's p95 "
        f"({plain_p95:.0f} ms); slowest {switcher[-1]:.0f} ms, {switcher[-1] / plain[-1]:.2f}x the plain "
        f"field's slowest ({plain[-1]:.0f} ms); 1.5x allowed")
    opening = statistics.median(openings)
    say(f"quick switcher over 2,000 tasks and 200 wiki pages opened, Ctrl+K pressed (X server) until its "
        f"list is drawn, {len(openings)} openings: median {opening:.0f} ms, {opening / 100:.2f}x the 100 ms "
        f"allowed, {opening / plain_median:.2f}x a plain field's echo; slowest {openings[-1]:.0f} ms; "
        f"longest frame while opening: median {statistics.median(longest):.0f} ms, "
        f"{statistics.median(longest) / 100:.2f}x the 100 ms allowed (slowest {longest[-1]:.0f} ms)")


# Follows `hash` from the address the page stands at, and answers the time until the content area
# holds `root`, nothing in it is loading (no "Loading…" text; nothing busy either, unless `busy` is
# allowed: a long board places its cards out of view after its first screenful) and that frame is
# painted.
# Whether a content area still shows something loading; `busyAllowed` is set by the script.
AREA_LOADING = """
const loading = (area) => (!busyAllowed && !!area.querySelector('[aria-busy="true"]')) ||
  [...area.querySelectorAll("p, span, div")].some((element) =>
    element.childElementCount === 0 && element.textContent.trim().startsWith("Loading"));
"""
VISIT = """
const [hash, root] = arguments;
const busyAllowed = arguments.length > 3 && arguments[2];
const done = arguments[arguments.length - 1];
const content = () => document.getElementById("content");
""" + AREA_LOADING + """requestAnimationFrame(() => requestAnimationFrame(() => {
  const started = performance.now();
  let finished = false;
  const check = () => {
    if (finished) return;
    const area = content();
    if (!area || !area.querySelector(root) || loading(area)) return;
    finished = true;
    observer.disconnect();
    requestAnimationFrame(() => setTimeout(() => done(performance.now() - started), 0));
  };
  const observer = new MutationObserver(check);
  observer.observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true });
  location.hash = hash;
  const poll = () => { check(); if (!finished) requestAnimationFrame(poll); };
  poll();
}));
"""

# Opens the switcher with Ctrl+K and answers the time until its list holds `wanted` entries or more
# (records, not only actions) and that frame is painted.
OPEN_SWITCHER = """
const [wanted, done] = arguments;
requestAnimationFrame(() => requestAnimationFrame(() => {
  const started = performance.now();
  let finished = false;
  const check = () => {
    if (finished) return;
    const options = document.querySelectorAll("dialog.switcher[open] .switcher-option").length;
    if (options < wanted) return;
    finished = true;
    observer.disconnect();
    requestAnimationFrame(() => setTimeout(() => done(performance.now() - started), 0));
  };
  const observer = new MutationObserver(check);
  observer.observe(document.body, { childList: true, subtree: true });
  window.dispatchEvent(new KeyboardEvent("keydown", { key: "k", ctrlKey: true }));
  const poll = () => { check(); if (!finished) requestAnimationFrame(poll); };
  poll();
}));
"""

CLOSE_SWITCHER = ("const d = document.querySelector('dialog.switcher');"
                  "if (d) d.dispatchEvent(new Event('cancel'));")


def fresh_page(session, hash_route):
    """Loads the page anew at `hash_route` and waits until it is interactive and quiet."""
    session.execute("location.hash = arguments[0]", hash_route)
    session.reload(SHOWN, "tessel:interactive")
    time.sleep(0.3)


def visit_figures(session, runs):
    """The first visit of each view with the demonstration data, and the switcher's openings."""
    session.execute_async(INVOKE, "purge_all_data", {})
    failed = session.execute_async(INVOKE, "seed_demo_data", {})
    if isinstance(failed, str):
        raise RuntimeError(f"seed_demo_data: {failed}")
    listed = session.execute_async(INVOKE, "list_projects", {})
    project = listed[0]["id"]
    base = f"#/project/{project}"
    views = [
        ("projects", "#/", "#create-project-form", "#/settings/appearance"),
        ("overview", "#/overview", ".overview .overview-grid", "#/"),
        ("settings", "#/settings/appearance", ".settings", "#/"),
        ("home", f"{base}/home", ".project-home", "#/"),
        ("tasks", f"{base}/tasks", ".board-view", "#/"),
        ("wiki", f"{base}/wiki", ".wiki-layout", "#/"),
        ("meeting notes", f"{base}/meetings", ".records-layout", "#/"),
        ("topics", f"{base}/topics", ".records-layout", "#/"),
        ("people", f"{base}/actors", ".records-layout", "#/"),
        ("deadlines", f"{base}/deadlines", ".deadlines-view", "#/"),
        ("standups", f"{base}/standups", ".standups-view", "#/"),
    ]
    # The lazy chunks (board, editor) come from the app's own scheme; each is loaded once first, as
    # the first visit of any view after the app starts finds them read from disk already.
    for _, route, root, start in views:
        fresh_page(session, start)
        session.execute_async(VISIT, route, root)
    visits = {}
    for name, route, root, start in views:
        times = []
        for _ in range(runs):
            fresh_page(session, start)
            times.append(session.execute_async(VISIT, route, root))
        visits[name] = statistics.median(times)
    first, later = [], []
    for _ in range(runs):
        fresh_page(session, "#/")
        first.append(session.execute_async(OPEN_SWITCHER, 16))
        session.execute(CLOSE_SWITCHER)
        time.sleep(0.3)
        later.append(session.execute_async(OPEN_SWITCHER, 16))
        session.execute(CLOSE_SWITCHER)
    return visits, statistics.median(first), statistics.median(later)


def print_visits(session, runs):
    visits, first, later = visit_figures(session, runs)
    for name, shown in visits.items():
        say(f"first visit of {name} with the demonstration data: {shown:.0f} ms, "
            f"{shown / EMPTY_FRAME[0]:.2f}x the frame with no projects ({EMPTY_FRAME[0]:.0f} ms); "
            f"{shown / 100:.2f}x the 100 ms allowed")
    for name, shown in (("first opening", first), ("later opening", later)):
        say(f"quick switcher's {name} with the demonstration data, until its list is drawn: {shown:.0f} ms, "
            f"{shown / EMPTY_FRAME[0]:.2f}x the frame with no projects; {shown / 100:.2f}x the 100 ms allowed")


LIST_ROUND_TRIP = """
const done = arguments[0];
const started = performance.now();
window.tessel.invoke("list_tasks", {}).then((list) => done([performance.now() - started, list.length]),
                                             (error) => done(String(error)));
"""

# list_tasks asked through the channel's own message and its held answer fetched: heldListTasks()
# answers [until the reply that names where the answer is held (the backend has read the tasks and
# written the answer; one small message there and back besides), the fetch of those bytes (held as
# raw deflate) inflated to text, the text], or what went wrong.
HELD_LIST_TASKS = CHANNEL_POST + """
async function heldListTasks() {
  const started = performance.now();
  const reply = await channelPost("list_tasks\\n{}");
  if (typeof reply === "string") return "the answer came in the reply, not held to be fetched";
  const written = performance.now();
  const body = (await fetch(reply.fetch, { cache: "no-store" })).body;
  const text = await new Response(body.pipeThrough(new DecompressionStream("deflate-raw"))).text();
  return [written - started, performance.now() - written, text];
}
"""

# list_tasks in its parts: the backend's work, the fetch, then JSON.parse.
LIST_IN_PARTS = HELD_LIST_TASKS + """
const done = arguments[0];
(async () => {
  const held = await heldListTasks();
  if (typeof held === "string") return held;
  const [written, fetched, text] = held;
  const parsing = performance.now();
  const list = JSON.parse(text);
  return [written, fetched, performance.now() - parsing, text.length, list.length];
})().then(done, (error) => done(String(error)));
"""


def large_board_figures(session, runs):
    project = session.execute_async(INVOKE, "create_project", {"name": "Ten thousand"})["id"]
    add_tasks(session, [project], 10000, 0)
    board = f"#/project/{project}/tasks"
    trips, parts, delivered = [], [], []
    for _ in range(runs):
        trip = session.execute_async(LIST_ROUND_TRIP)
        if isinstance(trip, str):
            raise RuntimeError(f"list_tasks: {trip}")
        trips.append(trip[0])
        part = session.execute_async(LIST_IN_PARTS)
        if isinstance(part, str):
            raise RuntimeError(f"list_tasks in parts: {part}")
        parts.append(part)
        delivery = session.execute_async(LIST_DELIVERED)
        if isinstance(delivery, str):
            raise RuntimeError(f"list_tasks delivered: {delivery}")
        delivered.append(delivery)
    first, again = [], []
    for _ in range(runs):
        fresh_page(session, "#/")
        first.append(session.execute_async(VISIT, board, ".board-view .card", True))
        session.execute_async(VISIT, "#/overview", ".overview .overview-grid")
        again.append(session.execute_async(VISIT, board, ".board-view .card", True))
    written, fetched, parsed = (statistics.median(part[index] for part in parts) for index in range(3))
    return {"first": statistics.median(first), "again": statistics.median(again),
            "trip": statistics.median(trips), "written": written, "fetched": fetched,
            "parsed": parsed, "megabytes": parts[0][3] / 1e6, "delivered": delivered}


def print_large_board(session, runs):
    figures = large_board_figures(session, runs)
    first, trip, written = figures["first"], figures["trip"], figures["written"]
    say(f"task list of 10,000 tasks ({figures['megabytes']:.1f} MB): written by the backend, until the "
        f"reply naming where it is held: {written:.0f} ms; fetched as text {figures['fetched']:.0f} ms, "
        f"{figures['fetched'] / written:.2f}x; JSON.parse {figures['parsed']:.0f} ms, "
        f"{figures['parsed'] / written:.2f}x; whole round trip {trip:.0f} ms, {trip / written:.2f}x")
    say(delivered_line("task list of 10,000 tasks", figures["delivered"]))
    say(f"board of 10,000 tasks, first opening after the page loads, its first screenful painted: "
        f"{first:.0f} ms, {first / written:.2f}x the backend's writing of the task list "
        f"({written:.0f} ms; 3x allowed), {first / trip:.2f}x the task list's round trip in the page")
    say(f"board of 10,000 tasks opened again after another view, its first screenful painted: "
        f"{figures['again']:.0f} ms, {figures['again'] / 100:.2f}x the 100 ms allowed")


# ---- A realistic workspace opened at launch (the folders of support/data_folder.hpp) ----

# A bare page for the baseline: the first frame of a WebKitGTK view showing a line of text.
BARE_PAGE = ("data:text/html,<!doctype html><meta charset=utf-8><title>Bare</title><p>Bare</p>"
             "<script>requestAnimationFrame(() => setTimeout(() => performance.mark('bench:bare-shown'), 0));"
             "</script>")
# WebKitGTK's own small browser, installed with its library.
MINIBROWSER = next(iter(glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser")), "MiniBrowser")

# The wall-clock time (ms since the epoch) of the first mark named arguments[0], or null.
MARKED_AT = ("const m = performance.getEntriesByName(arguments[0]);"
             "return m.length ? performance.timeOrigin + m[0].startTime : null;")

# Watches the main thread from now until 15 s after the page's start: a timer due every 10 ms, and
# the three longest times over 50 ms it came late (the main thread busy with something else
# meanwhile), each with when it began. Answers the page's time now: what came before is not seen.
WATCH_MAIN_THREAD = """
window.benchBlocks = { longest: [], done: false };
window.benchWatchEnd = 15000;
const every = 10;
let last = performance.now();
const tick = () => {
  const now = performance.now();
  const late = now - last - every;
  if (late > 50) window.benchBlocks.longest.push([Math.round(late), Math.round(last)]);
  last = now;
  if (now < window.benchWatchEnd) setTimeout(tick, every);
  else window.benchBlocks.done = true;
};
setTimeout(tick, every);
return performance.now();
"""

# Watches the board as it fills: after each frame that changed how many cards a cell holds drawn
# from its top (spacers standing for cards not drawn yet do not count), the wall-clock time once
# that frame is painted and each cell's count ("row:column"); once the board is marked complete,
# how many cards of each cell in view are (partly) in view, from the top.
WATCH_BOARD_FILL = """
window.benchFill = { records: [], needed: null };
const key = (cell) => cell.dataset.row + ":" + cell.dataset.column;
// How many cards of each cell are drawn from its top, with no spacer or gap between them: the
// cards a cell holds and not merely has room for.
const counts = () => {
  const held = {};
  for (const cell of document.querySelectorAll(".board-cell")) {
    const drawn = new Set();
    for (const item of cell.querySelectorAll("li[data-index]")) drawn.add(Number(item.dataset.index));
    let top = 0;
    while (drawn.has(top)) top++;
    held[key(cell)] = top;
  }
  return held;
};
const inView = () => {
  const scroller = document.querySelector(".board-scroller").getBoundingClientRect();
  const view = { top: Math.max(0, scroller.top), bottom: Math.min(innerHeight, scroller.bottom),
                 left: Math.max(0, scroller.left), right: Math.min(innerWidth, scroller.right) };
  const needed = {};
  for (const cell of document.querySelectorAll(".board-cell")) {
    const r = cell.getBoundingClientRect();
    if (r.right <= view.left || r.left >= view.right || r.bottom <= view.top || r.top >= view.bottom) continue;
    let cards = 0;
    for (const item of cell.querySelectorAll("li[data-index]")) {
      const b = item.getBoundingClientRect();
      if (b.top < view.bottom && b.bottom > view.top) cards = Math.max(cards, Number(item.dataset.index) + 1);
    }
    needed[key(cell)] = cards;
  }
  return needed;
};
let last = "";
const step = () => {
  const now = counts();
  const text = JSON.stringify(now);
  if (text !== last && text !== "{}") {
    last = text;
    setTimeout(() => window.benchFill.records.push([performance.timeOrigin + performance.now(), now]), 0);
  }
  if (performance.getEntriesByName("tessel:board-complete").length > 0) {
    window.benchFill.needed = inView();
    return;
  }
  requestAnimationFrame(step);
};
requestAnimationFrame(step);
"""


def filled_at(fill):
    """The wall-clock time of the first frame painted with every cell in view holding the cards
    it shows in view once complete (WATCH_BOARD_FILL's records)."""
    needed = fill["needed"]
    for at, counts in fill["records"]:
        if all(counts.get(cell, 0) >= cards for cell, cards in needed.items()):
            return at
    raise RuntimeError(f"the board never held the cards in view: {needed}")


# The page's own marks of its start, in ms from its navigation start.
START_MARKS = """
const at = (name) => { const m = performance.getEntriesByName(name); return m.length ? Math.round(m[0].startTime) : null; };
return { interactive: at("tessel:interactive"), listed: at("tessel:tasks-listed"), shown: at("tessel:board-shown"),
         long: performance.getEntriesByType("measure").filter((m) => m.duration > 16)
           .map((m) => [m.name, Math.round(m.startTime), Math.round(m.duration)]) };
"""


# The members the page leaves out of each task as it reads the task list (web/src/state/tasks).
PAGE_LEAVES_OUT = ["nodes"]

# list_tasks delivered to the page by the bridge, against the fair floor. The bridge's delivery runs
# from the reply naming where the answer is held (heard on its way to the bridge) until the page
# holds the parsed list; the floor is the same bytes (the backend's text, asked again) read from a
# Blob with a stream reader, decoded and parsed with JSON.parse, one step after the other:
# [backend's work, delivered, floor, bytes, the lists equal]. With members named in the first
# argument, the list is asked for as the page asks for it, those members left out of each task; the
# floor is then the text of that list alone (written beforehand), read and parsed the same way.
LIST_DELIVERED = HELD_LIST_TASKS + """
const leftOut = arguments.length > 1 ? arguments[0] : [];
const done = arguments[arguments.length - 1];
(async () => {
  let replied = null;
  const heard = (event) => {
    const detail = String(event.detail);
    if (replied === null && detail[detail.indexOf("\\n") + 1] === "F") replied = performance.now();
  };
  window.addEventListener("tessel-command-answer", heard, true);
  const started = performance.now();
  let list;
  try {
    list = await window.tessel.invoke("list_tasks", {}, undefined, leftOut);
  } finally {
    window.removeEventListener("tessel-command-answer", heard, true);
  }
  const delivered = performance.now();
  if (replied === null) return "the answer came in the reply, not held to be fetched";
  const held = await heldListTasks();
  if (typeof held === "string") return held;
  let text = held[2];
  if (leftOut.length > 0) {
    const kept = JSON.parse(text);
    for (const task of kept) for (const name of leftOut) delete task[name];
    text = JSON.stringify(kept);
  }
  const bytes = new TextEncoder().encode(text);
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/json" }));
  const floorStarted = performance.now();
  const reader = (await fetch(url)).body.getReader();
  const decoder = new TextDecoder();
  const parts = [];
  for (;;) {
    const { done: ended, value } = await reader.read();
    if (ended) break;
    parts.push(decoder.decode(value, { stream: true }));
  }
  parts.push(decoder.decode());
  const floorList = JSON.parse(parts.join(""));
  const floor = performance.now() - floorStarted;
  URL.revokeObjectURL(url);
  const same = floorList.length === list.length && JSON.stringify(floorList) === JSON.stringify(list);
  return [replied - started, delivered - replied, floor, bytes.length, same];
})().then(done, (error) => done(String(error)));
"""


def delivered_line(what, delivered, as_the_page=False):
    """The line of list_tasks delivered to the page against its fair floor (LIST_DELIVERED runs);
    `as_the_page`: asked for as the page asks for it, each task's content left out."""
    if not all(run[4] for run in delivered):
        raise RuntimeError(f"{what}: the list delivered differs from JSON.parse of the same bytes")
    median = lambda index: statistics.median(run[index] for run in delivered)  # noqa: E731
    if as_the_page:
        return (f"{what}: list_tasks as the page asks for it, each task's content left out "
                f"({delivered[0][3] / 1e6:.1f} MB kept), delivered: {median(1):.0f} ms, "
                f"{median(1) / median(2):.2f}x the kept text read from a Blob with a stream reader and parsed "
                f"({median(2):.0f} ms; 1.5x allowed); lists equal to JSON.parse of the whole text, less that")
    return (f"{what}: list_tasks ({delivered[0][3] / 1e6:.1f} MB) delivered to the page, from the reply "
            f"naming it until the parsed list is held: {median(1):.0f} ms, {median(1) / median(2):.2f}x the "
            f"same bytes read from a Blob with a stream reader and parsed ({median(2):.0f} ms; 1.5x allowed); "
            f"the backend's work before it {median(0):.0f} ms; lists equal to JSON.parse of the whole text")


def slow_script(session, script, *args, timeout=300):
    """execute_async for a script that may take minutes on a large folder."""
    session.driver.request("POST", session._path("/timeouts"), {"script": timeout * 1000})
    return session.driver.request("POST", session._path("/execute/async"),
                                  {"script": script, "args": list(args)}, timeout=timeout + 10)


# One find_wiki_backlinks from the page, timed from the call until its answer.
BACKLINKS = """
const [pageId, done] = arguments;
const started = performance.now();
window.tessel.invoke("find_wiki_backlinks", { pageId }).then(
  () => done(performance.now() - started), (error) => done(String(error)));
"""
# The name the backend gives its thread that reads the records in from start; the thread ends
# when that background fill has.
FILL_THREAD = "held-fill"


def app_processes(driver, tessel):
    """The ids of the running processes of the binary `tessel` that `driver` started."""
    binary = os.path.realpath(tessel)
    found = set()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.path.realpath(f"/proc/{entry}/exe") != binary:
                continue
            pid = int(entry)
            # Started by this driver: its parent, or an ancestor, is the driver's process.
            ancestor = pid
            while ancestor > 1 and ancestor != driver.process.pid:
                with open(f"/proc/{ancestor}/stat") as stat:
                    ancestor = int(stat.read().rsplit(")", 1)[1].split()[1])
            if ancestor == driver.process.pid:
                found.add(pid)
        except (OSError, ValueError, IndexError):
            continue
    return found


def fill_running(pid):
    """Whether the backend `pid` still runs its background fill (its fill thread is alive)."""
    for thread in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{thread}/comm") as comm:
                if comm.read().strip() == FILL_THREAD:
                    return True
        except OSError:
            continue
    return False


def wait_for_fill(pid, timeout=600):
    """Waits until the backend `pid` has ended its background fill (begun before its window shows,
    so before the page is interactive); answers when that was seen, in ms since the epoch."""
    deadline = time.monotonic() + timeout
    while fill_running(pid):
        if time.monotonic() > deadline:
            raise RuntimeError("the background fill did not end")
        time.sleep(0.02)
    return time.time() * 1000


def backlinks_start(driver, tessel, page, after_fill):
    """Launches the app and, once it is interactive, asks find_wiki_backlinks for `page` first at
    once, or (`after_fill`) once the backend's background fill has ended; then three times more,
    warm, after the fill. Answers [the first call, the warm calls' median, the fill's end after
    launch (ms), the load average when the first call was asked] and the session."""
    before = app_processes(driver, tessel)
    launched = time.time() * 1000
    session = Session(driver, tessel, ["--automation"])
    started = app_processes(driver, tessel) - before
    if len(started) != 1:
        raise RuntimeError(f"the app's process is not known: {sorted(started)}")
    pid = started.pop()
    session.wait_for_load(SHOWN, "tessel:interactive")
    filled = wait_for_fill(pid) if after_fill else None
    load = os.getloadavg()[0]
    first = slow_script(session, BACKLINKS, page)
    if isinstance(first, str):
        raise RuntimeError(f"find_wiki_backlinks: {first}")
    if filled is None:
        filled = wait_for_fill(pid)
    warm = [slow_script(session, BACKLINKS, page) for _ in range(3)]
    return (first, statistics.median(warm), filled - launched, load), session


def realistic_home(work, tessel, writer, tasks):
    """A HOME whose data folder is the realistic one of `tasks` tasks; answers it with the path of
    the data folder."""
    home = os.path.join(work, f"home-{tasks}")
    os.mkdir(home)
    driver = Driver(launcher_env(home), os.path.join(work, f"webdriver-{tasks}.log"))
    try:
        session = Session(driver, tessel, ["--automation"])
        session.wait_for_load(SHOWN, "tessel:interactive")
        data = session.execute_async(INVOKE, "get_info", {})["currentDataDir"]
        session.execute_async(INVOKE, "run_migration", {"onEvent": "__CHANNEL__:0"})
        session.delete()
    finally:
        driver.stop()
    written = os.path.join(FOLDER_CACHE[0], str(tasks)) if FOLDER_CACHE[0] else None
    if written and not os.path.isdir(os.path.join(written, "tasks")):
        subprocess.run([writer, str(tasks), written], check=True)
    if written:
        shutil.copytree(written, data, dirs_exist_ok=True)
    else:
        subprocess.run([writer, str(tasks), data], check=True)
    return home, data


def started_faults(driver, binary):
    """The pages of fresh memory that the running `binary` started by `driver`, with the processes it
    started (its web and network processes), has touched since it started. With --verbose, says the
    threads that touched most (a thread that has ended counts in its process's total alone)."""
    processes = app_processes(driver, binary)
    if VERBOSE[0]:
        threads = {}
        for pid in processes:
            for process, thread, faults in thread_minor_faults(pid):
                threads[(process, thread)] = threads.get((process, thread), 0) + faults
        top = sorted(threads.items(), key=lambda item: -item[1])[:10]
        say("  fresh pages by thread: " + ", ".join(f"{p}/{t} {n}" for (p, t), n in top))
    return sum(tree_minor_faults(pid) for pid in processes)


def board_at_launch(driver, tessel, board, watch):
    """Launches the app and follows `board` at once; answers [launch until the board's first frame
    is painted, launch until its first frame painted with the cards that stay, the longest
    main-thread block in the first 15 s (or None unless `watch`), the session, the pages of fresh
    memory the app's processes touched until the cards that stay were painted]."""
    launched = time.time() * 1000
    session = Session(driver, tessel, ["--automation"])
    ready = time.time() * 1000
    # Retried while the page is still loading past WebDriver's page-load time (a busy machine).
    since = session.wait_for(WATCH_MAIN_THREAD, timeout=60) if watch else None
    session.wait_for(WATCH_BOARD_FILL + "return true;", timeout=60)
    session.wait_for("if (location.hash !== arguments[0]) location.hash = arguments[0]; return true;", board,
                     timeout=60)
    shown = session.wait_for(MARKED_AT, "tessel:board-shown", timeout=120)
    fill = session.wait_for("return window.benchFill.needed && window.benchFill;", timeout=180)
    faults = started_faults(driver, tessel)
    filled = filled_at(fill)
    longest = None
    if watch:
        # Watched for 15 s, and on until a second after the board's first frame when that is later.
        session.execute("window.benchWatchEnd = Math.max(15000, performance.now() + 1000);")
        blocks = session.wait_for("return window.benchBlocks.done && window.benchBlocks;", timeout=60)
        origin = session.execute("return performance.timeOrigin;")
        early = [late for late, at in blocks["longest"] if at < 15000]
        longest = (max([0] + early), max([0] + [late for late, _ in blocks["longest"]]))
        WATCHED_FROM.append(since)
        if VERBOSE[0]:
            top = sorted(blocks["longest"], reverse=True)[:4]
            say(f"  page start {origin - launched:.0f} ms after launch; watch from {since:.0f} ms "
                f"(session ready {ready - origin:.0f} ms); longest blocks [ms, at] {top}; "
                f"marks {session.execute(START_MARKS)}; filled {filled - launched:.0f} ms after launch, "
                f"{len(fill['records'])} frames changed counts, cards in view {fill['needed']}")
    return shown - launched, filled - launched, longest, session, faults


class BareSession(Session):
    """A session of WebKitGTK's own small browser, a bare web view started as the app is."""

    def __init__(self, driver):
        self.driver = driver
        capabilities = {"browserName": "MiniBrowser",
                        "webkitgtk:browserOptions": {"binary": MINIBROWSER, "args": ["--automation"]},
                        "timeouts": {"pageLoad": 5000, "script": 20000, "implicit": 0}}
        value = driver.request("POST", "/session", {"capabilities": {"alwaysMatch": capabilities}},
                               timeout=60)
        self.id = value["sessionId"]


def bare_first_paint(driver):
    launched = time.time() * 1000
    session = BareSession(driver)
    session.driver.request("POST", session._path("/url"), {"url": BARE_PAGE})
    shown = session.wait_for(MARKED_AT, "bench:bare-shown", timeout=60)
    faults = started_faults(driver, MINIBROWSER)
    session.delete()
    return shown - launched, faults


def realistic_figures(work, tessel, writer, tasks, runs):
    home, data = realistic_home(work, tessel, writer, tasks)
    driver = Driver(launcher_env(home), os.path.join(work, f"webdriver-{tasks}-runs.log"))
    try:
        bare_starts = [bare_first_paint(driver) for _ in range(runs)]
        bare = [paint for paint, _ in bare_starts]
        shown, filled, blocks, delivered, backlinks, after_fill, faults = [], [], [], [], [], [], []
        as_the_page = []
        project = page = None
        for run in range(runs):
            if project is None:
                session = Session(driver, tessel, ["--automation"])
                session.wait_for_load(SHOWN, "tessel:interactive")
                listed = session.execute_async(INVOKE, "list_projects", {})
                project = listed[0]["id"]
                for candidate in listed:
                    pages = session.execute_async(INVOKE, "list_wiki_pages", {"projectId": candidate["id"]})
                    if pages:
                        page = pages[0]["id"]
                        break
                session.delete()
            board = f"#/project/{project}/tasks"
            paint, full, longest, session, touched = board_at_launch(driver, tessel, board, True)
            faults.append(touched)
            shown.append(paint)
            filled.append(full)
            blocks.append(longest)
            session.delete()
            if WITHOUT_BACKLINKS[0]:
                session = Session(driver, tessel, ["--automation"])
                session.wait_for_load(SHOWN, "tessel:interactive")
            else:
                # The first backlinks call at the interactive mark, and in another start the first
                # once the background fill has ended; each against warm calls after the fill.
                figures, session = backlinks_start(driver, tessel, page, True)
                after_fill.append(figures)
                session.delete()
                figures, session = backlinks_start(driver, tessel, page, False)
                backlinks.append(figures)
            for _ in range(2):
                delivery = slow_script(session, LIST_DELIVERED)
                if isinstance(delivery, str):
                    raise RuntimeError(f"list_tasks delivered: {delivery}")
                delivered.append(delivery)
                delivery = slow_script(session, LIST_DELIVERED, PAGE_LEAVES_OUT)
                if isinstance(delivery, str):
                    raise RuntimeError(f"list_tasks delivered as the page asks: {delivery}")
                as_the_page.append(delivery)
            session.delete()
    finally:
        driver.stop()
    return {"bare": statistics.median(bare), "shown": statistics.median(shown),
            "filled": statistics.median(filled), "filled_runs": filled, "bare_runs": bare,
            "longest": statistics.median(early for early, _ in blocks),
            "worst": max(early for early, _ in blocks),
            "until_shown": statistics.median(every for _, every in blocks),
            "delivered": delivered, "as_the_page": as_the_page,
            "backlinks": backlinks, "after_fill": after_fill, "faults": statistics.median(faults),
            "bare_faults": statistics.median(touched for _, touched in bare_starts)}


def print_realistic(work, tessel, writer, runs):
    page_cost = fresh_page_cost()
    say(f"this machine's first touch of a page of fresh memory: {page_cost * 1e6:.1f} us")
    for tasks in REALISTIC_SIZES:
        f = realistic_figures(work, tessel, writer, tasks, runs)
        goal = 1.5 * f["bare"] + 100 if tasks <= 10000 else 2.5 * f["bare"]
        goal_text = "1.5x + 100 ms" if tasks <= 10000 else "2.5x"
        say(f"realistic folder of {tasks:,} tasks in 20 projects: launch to the board's first paint "
            f"{f['shown']:.0f} ms, {f['shown'] / f['bare']:.2f}x a bare web view's first paint "
            f"({f['bare']:.0f} ms)")
        say(f"realistic folder of {tasks:,} tasks: launch to the board's first paint with the cards that "
            f"stay {f['filled']:.0f} ms, {f['filled'] / f['bare']:.2f}x a bare web view's first paint "
            f"({f['bare']:.0f} ms; goal {goal_text} = {goal:.0f} ms, {f['filled'] / goal:.2f}x of it); "
            f"each start {[round(run) for run in f['filled_runs']]}, bare {[round(run) for run in f['bare_runs']]}")
        say(f"realistic folder of {tasks:,} tasks: pages of fresh memory the app's processes touched from "
            f"launch until the cards that stay were painted: {f['faults']:.0f}, {f['faults'] / f['bare_faults']:.2f}x "
            f"a bare web view's until its first paint ({f['bare_faults']:.0f}); their first touches cost about "
            f"{f['faults'] * page_cost:.2f} s of processor time on this machine, on all threads together "
            f"(a bare web view's {f['bare_faults'] * page_cost:.2f} s)")
        say(f"realistic folder of {tasks:,} tasks: longest main-thread block in the first 15 s "
            f"{f['longest']:.0f} ms (worst run {f['worst']:.0f} ms), {f['longest'] / 100:.2f}x the 100 ms allowed "
            f"(watched from {statistics.median(WATCHED_FROM):.0f} ms after the page's start, as soon as "
            f"WebDriver reaches it); until a second after the board's first paint: "
            f"{f['until_shown']:.0f} ms, {f['until_shown'] / 100:.2f}x")
        WATCHED_FROM.clear()
        say(delivered_line(f"realistic folder of {tasks:,} tasks", f["delivered"]))
        say(delivered_line(f"realistic folder of {tasks:,} tasks", f["as_the_page"], True))
        if not WITHOUT_BACKLINKS[0]:
            say(backlinks_line(f"realistic folder of {tasks:,} tasks", f["after_fill"], True))
            say(backlinks_line(f"realistic folder of {tasks:,} tasks", f["backlinks"], False))


def backlinks_line(folder, starts, after_fill):
    """The first find_wiki_backlinks of each start against the warm calls of the same start."""
    ratios = [first / warm for first, warm, _, _ in starts]
    first = statistics.median(first for first, _, _, _ in starts)
    warm = statistics.median(warm for _, warm, _, _ in starts)
    filled = statistics.median(filled for _, _, filled, _ in starts)
    loads = [round(load, 1) for _, _, _, load in starts]
    if after_fill:
        return (f"{folder}: first find_wiki_backlinks once the background fill has ended "
                f"{first:.1f} ms, {statistics.median(ratios):.2f}x its warm call ({warm:.1f} ms; "
                f"2x allowed); each start {[round(r, 2) for r in ratios]}; the fill ended "
                f"{filled:.0f} ms after launch; load {loads}")
    return (f"{folder}: first find_wiki_backlinks at the interactive mark {first:.0f} ms, "
            f"{first / 1000:.2f}x the 1 s allowed, {statistics.median(ratios):.2f}x its warm call "
            f"({warm:.1f} ms); each start {[round(r, 2) for r in ratios]}; load {loads}")


PARTS = {"editor": print_editor, "board": print_board, "thread": print_thread,
         "views": print_time_views, "switcher": print_switcher,
         "visits": print_visits, "large": print_large_board}
# Parts that start the app anew on folders of their own, with no session of the others.
OWN_STARTS = {"realistic": print_realistic}
REALISTIC_SIZES = (10000, 50000)
# A folder the realistic folders are written into once and copied from (--folder-cache DIR).
FOLDER_CACHE = [None]
# When the main thread's watch began in each launch, ms after the page's start.
WATCHED_FROM = []
# --verbose: each launch's main-thread blocks and marks besides the figures.
VERBOSE = [False]
# --without-backlinks: the realistic folders' starts without the find_wiki_backlinks ones (which
# wait for the background fill to end): the board's figures and list_tasks delivered alone.
WITHOUT_BACKLINKS = [False]

# The frame with no projects, measured at the start: the baseline of the first visits.
EMPTY_FRAME = [1.0]


def say(line):
    print(line, flush=True)


def load_line(when):
    load = os.getloadavg()
    say(f"load average {when}: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")


def main():
    tessel = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 7
    # --only board,thread measures the start and those parts alone.
    only = (sys.argv[sys.argv.index("--only") + 1].split(",") if "--only" in sys.argv
            else list(PARTS) + list(OWN_STARTS))
    unknown = [part for part in only if part not in PARTS and part not in OWN_STARTS]
    if unknown:
        say(f"unknown parts {unknown}; the parts are {', '.join(list(PARTS) + list(OWN_STARTS))}")
        return 2
    writer = sys.argv[sys.argv.index("--folder-writer") + 1] if "--folder-writer" in sys.argv else None
    if "--folder-cache" in sys.argv:
        FOLDER_CACHE[0] = os.path.abspath(sys.argv[sys.argv.index("--folder-cache") + 1])
    VERBOSE[0] = "--verbose" in sys.argv
    WITHOUT_BACKLINKS[0] = "--without-backlinks" in sys.argv
    if "--sizes" in sys.argv:
        global REALISTIC_SIZES
        REALISTIC_SIZES = tuple(int(size) for size in sys.argv[sys.argv.index("--sizes") + 1].split(","))
    if any(part in OWN_STARTS for part in only) and writer is None:
        say("the realistic part needs --folder-writer PATH/TO/page_folder")
        return 2
    work = tempfile.mkdtemp(prefix="tessel-page-bench-")
    try:
        home = os.path.join(work, "home")
        os.mkdir(home)
        driver = Driver(launcher_env(home), os.path.join(work, "webdriver.log"))
        try:
            load_line("before")
            shared = [part for part in only if part in PARTS]
            if shared:
                session = start_figures(driver, tessel, runs)
                for part in shared:
                    PARTS[part](session, runs)
                session.delete()
            for part in only:
                if part in OWN_STARTS:
                    OWN_STARTS[part](work, tessel, writer, runs)
            load_line("after")
        finally:
            driver.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
