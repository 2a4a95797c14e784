"""The page's benchmark: the real window under Xvfb, driven through WebDriver (not a timed test).

Prints, each as the median of several runs and as a ratio against its baseline measured in the
same run:
- the frame with 50 projects rendered, from navigation start, against the same frame with none;
- the app interactive from launch, against the window's own start (launch until WebDriver's
  session is ready, which the page cannot make faster);
- a wiki page of 2,000 paragraphs opened (from following its link until every paragraph is in the
  editor and painted), against an empty page opened the same way;
- keystroke handling while saves run: typing in bursts on that page, the 95th percentile of the
  time from when a key was due until the editor had taken it in, against the frame budget (16 ms);
- a board of 1,000 tasks painted, from the task list's answer, against a board of 10 tasks from
  the same answer (and against the 300 ms allowed);
- a keyboard move of a card on that board, from the key until the card is in its new column,
  against one frame measured in the same run;
- a thread of 1,000 messages opened (from following its link until every message is painted),
  against a thread of one message opened the same way, and against the 500 ms allowed;
- a sent message shown: from the backend's answer until the message is painted, against the
  send's own round trip (Ctrl+Enter until the answer), and against the 100 ms allowed.

    xvfb-run -a python3 page_bench.py PATH/TO/tessel [--runs N]
"""

import json
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "tests",
                                "e2e"))
from webdriver import Driver, Session, launcher_env  # noqa: E402

SHOWN = ("const m = performance.getEntriesByName(arguments[0]);"
         "return m.length ? m[0].startTime : null;")
INVOKE = """
const [name, args, done] = arguments;
window.tessel.invoke(name, args).then(done, (error) => done(String(error)));
"""


def frame_time(session):
    session.execute("location.reload()")
    session.wait_for("return document.readyState === 'complete'")
    return session.wait_for(SHOWN, "tessel:projects-shown", timeout=30)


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


def editor_figures(session, runs):
    project = session.execute_async(INVOKE, "create_project", {"name": "Long pages"})["id"]
    session.execute_async(INVOKE, "set_project_sections", {"id": project, "sections": ["wiki"]})
    long_page = wiki_page(session, project, "Long page", paragraphs(2000))
    empty_page = wiki_page(session, project, "Empty page", [])
    # The page lists the projects once; it learns of the one just made on a reload.
    session.execute("location.reload()")
    session.wait_for("return document.readyState === 'complete' && !!window.tessel", timeout=30)
    session.execute_async(OPEN_PAGE, empty_page, 1)  # loads the editor's chunks once
    empty = [session.execute_async(OPEN_PAGE, empty_page, 1) for _ in range(runs)]
    full = [session.execute_async(OPEN_PAGE, long_page, 2000) for _ in range(runs)]
    delays = session.execute_async(TYPE_IN_BURSTS, 8, 25, 30, 430)
    delays.sort()
    return statistics.median(full), statistics.median(empty), delays[int(len(delays) * 0.95)], delays


MAKE_TASKS = """
const [projectId, from, count, done] = arguments;
(async () => {
  for (let index = from; index < from + count; index++) {
    const title = `Task ${index + 1}: keep the launch on track`;
    await window.tessel.invoke("create_task", { projectId, title, startNow: index % 3 === 1 });
  }
})().then(() => done(true), (error) => done(String(error)));
"""

BOARD_SHOWN = """
const m = (name) => performance.getEntriesByName(name)[0]?.startTime;
const shown = m("tessel:board-shown"), listed = m("tessel:tasks-listed");
return shown !== undefined && listed !== undefined ? shown - listed : null;
"""

# Moves the first card of To do one column right and back, `moves` times, each from the key until
# the card stands in its new column; answers those times and the frame's length meanwhile.
KEY_MOVES = """
const [moves, done] = arguments;
const columnOf = (card) => card.closest(".board-cell")?.dataset.column;
const times = [];
const press = (card, key) => new Promise((resolve) => {
  const id = card.dataset.task;
  const from = columnOf(card);
  const started = performance.now();
  const observer = new MutationObserver(() => {
    const now = document.querySelector(`.card-title[data-task="${CSS.escape(id)}"]`);
    if (now && columnOf(now) !== from) {
      observer.disconnect();
      times.push(performance.now() - started);
      requestAnimationFrame(() => setTimeout(() => resolve(now), 20));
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
  done({ times, frames: frames.slice(1) });
})();
"""


def board_time(session, hash_route):
    session.execute("location.hash = arguments[0]; window.beforeReload = true;"
                    "setTimeout(() => location.reload(), 0)", hash_route)
    session.wait_for("return !window.beforeReload && document.readyState === 'complete'", timeout=30)
    return session.wait_for(BOARD_SHOWN, timeout=60)


def board_figures(session, runs):
    big = session.execute_async(INVOKE, "create_project", {"name": "Big board"})["id"]
    small = session.execute_async(INVOKE, "create_project", {"name": "Small board"})["id"]
    for start in range(0, 1000, 100):  # in parts, each well within WebDriver's script time
        session.execute_async(MAKE_TASKS, big, start, 100)
    session.execute_async(MAKE_TASKS, small, 0, 10)
    big_board, small_board = f"#/project/{big}/tasks", f"#/project/{small}/tasks"
    board_time(session, small_board)  # loads the board's chunk once
    few = [board_time(session, small_board) for _ in range(runs)]
    many = [board_time(session, big_board) for _ in range(runs)]
    moved = session.execute_async(KEY_MOVES, max(5, runs))
    return (statistics.median(many), statistics.median(few), statistics.median(moved["times"]),
            statistics.median(moved["frames"]))
OPEN_THREAD = """
const [hash, count, done] = arguments;
location.hash = "#/";
requestAnimationFrame(() => requestAnimationFrame(() => {
  const started = performance.now();
  location.hash = hash;
  const wait = () => {
    if (document.querySelectorAll(".thread-view .message").length >= count) {
      requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - started)));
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
    session.execute("location.reload()")  # the page learns of the new project
    session.wait_for("return document.readyState === 'complete' && !!window.tessel")
    session.execute_async(OPEN_THREAD, hashes["short"], 1)  # loads the view's and editor's chunks once
    short = [session.execute_async(OPEN_THREAD, hashes["short"], 1) for _ in range(runs)]
    long = [session.execute_async(OPEN_THREAD, hashes["long"], 1000) for _ in range(runs)]
    session.wait_for("return !!document.querySelector('.composer-editor .rich-text')")
    sends = [session.execute_async(SEND_MESSAGE, index) for index in range(runs)]
    return (statistics.median(long), statistics.median(short),
            statistics.median(shown for _, shown in sends), statistics.median(trip for trip, _ in sends))


def main():
    tessel = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 7
    work = tempfile.mkdtemp(prefix="tessel-page-bench-")
    try:
        home = os.path.join(work, "home")
        os.mkdir(home)
        driver = Driver(launcher_env(home), os.path.join(work, "webdriver.log"))
        try:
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
            long_page, empty_page, keystroke, delays = editor_figures(session, runs)
            big_board, small_board, key_move, frame_length = board_figures(session, runs)
            long_thread, short_thread, message_shown, round_trip = thread_figures(session, runs)
            session.delete()
        finally:
            driver.stop()
        load = os.getloadavg()
        frame, baseline = statistics.median(full), statistics.median(empty)
        launch, start = statistics.median(interactive), statistics.median(launches)
        print(f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
        print(f"frame with 50 projects rendered, from navigation start: {frame:.1f} ms, "
              f"{frame / baseline:.2f}x the frame with none ({baseline:.1f} ms)")
        print(f"app interactive, from launch: {launch:.0f} ms, {launch / start:.2f}x the window's "
              f"own start ({start:.0f} ms)")
        print(f"wiki page of 2,000 paragraphs opened: {long_page:.0f} ms, {long_page / empty_page:.2f}x "
              f"an empty page ({empty_page:.0f} ms); {long_page / 500:.2f}x the 500 ms allowed")
        print(f"keystroke handling while saves run, p95 of {len(delays)} keys: {keystroke:.1f} ms, "
              f"{keystroke / 16:.2f}x the 16 ms frame (median {statistics.median(delays):.1f} ms)")
        print(f"board of 1,000 tasks painted, from the list's answer: {big_board:.0f} ms, "
              f"{big_board / small_board:.2f}x a board of 10 ({small_board:.0f} ms); "
              f"{big_board / 300:.2f}x the 300 ms allowed")
        print(f"keyboard move on that board, key to card in its new column: {key_move:.1f} ms, "
              f"{key_move / frame_length:.2f}x a frame ({frame_length:.1f} ms)")
        print(f"thread of 1,000 messages opened: {long_thread:.0f} ms, {long_thread / short_thread:.2f}x a "
              f"thread of one ({short_thread:.0f} ms); {long_thread / 500:.2f}x the 500 ms allowed")
        print(f"sent message shown after the backend's answer: {message_shown:.1f} ms, "
              f"{message_shown / round_trip:.2f}x the send's round trip ({round_trip:.1f} ms); "
              f"{message_shown / 100:.2f}x the 100 ms allowed")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
