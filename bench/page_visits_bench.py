"""The first visit of every view on a large workspace: the real window under Xvfb, driven through
WebDriver (not a timed test).

On the realistic folders of page_bench (support/data_folder.hpp, written by page_folder: every record
kind, in 20 projects) of 10,000 and 50,000 tasks, the app is started once per folder; for each view
the page is loaded anew at a start place, the task list it asks for at its start is waited for, and
then the view is visited: its address followed (or, for the reminders, the bell pressed), until the
view's content is in place, nothing in it is loading and that frame is painted. Per view it prints
the median time of that first visit, against the same visit of a page with nothing to read ("There
is nothing at this address.", the cost of a route change alone) measured in the same run and
against the 100 ms allowed, and the median time until the content was in place in the document
(before the frame that paints it): the window delivers that frame on its own schedule, which on a
loaded machine comes long after the page is done, so the two together tell the page's own work
from the wait for the frame. It also prints the commands the visit called: list_tasks above all,
which at 50,000 tasks moves some 78 MB and which only the board may ask for (and then only when the
page does not hold the tasks yet).

Beside each view it prints how many pages of fresh memory the page's web process touched during the
visit (the kernel's minor faults: WebKit's new painted tiles, the script heap growing), against the
baseline visit's, and what those first touches cost at this machine's price of one, measured at the
start: on a virtual machine that price can be many times a bare machine's, and it then makes up
much of a visit that the page's own work does not explain.

    python3 on_screen.py python3 page_visits_bench.py PATH/TO/tessel --folder-writer PATH/TO/page_folder
        [--folder-cache DIR] [--sizes 10000,50000] [--runs N] [--only overview,wiki,...] [--trace]

With --trace it also prints, for each measured visit, where its time went: each command it called
(when it was sent and answered, the answer's size, and how long parsing that answer alone takes),
the times the main thread was busy for 8 ms or more (the page parsing and drawing), the page's own
performance marks, and when the content was in place and painted, all in ms from the visit's start.

With --folder-cache the folders are written once into DIR and copied from there on later runs.
"""

import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_bench  # noqa: E402
from app_probe import fresh_page_cost, memory, minor_faults, web_processes  # noqa: E402
from page_bench import AREA_LOADING, INVOKE, MARKED_AT, SHOWN, fresh_page, load_line, realistic_home, say, slow_script  # noqa: E402
from webdriver import Driver, Session, launcher_env  # noqa: E402

# Counts the commands the page calls from now on, by name, as the page announces each call to the
# bridge on the document; notes when a call or an answer was last seen.
COUNT_CALLS = """
if (!window.benchCounting) {
  window.benchCounting = true;
  window.benchLastSeen = performance.now();
  document.addEventListener("tessel-command-answer", () => { window.benchLastSeen = performance.now(); });
  document.addEventListener("tessel-command-call", (event) => {
    window.benchLastSeen = performance.now();
    const detail = String(event.detail);
    const cut = detail.indexOf("\\n");
    let name = "";
    try { name = JSON.parse(detail.slice(0, cut)).cmd || ""; } catch (error) { name = ""; }
    if (!name) {
      const text = detail.slice(cut + 1);
      const end = text.indexOf("\\n");
      name = end > 0 ? text.slice(0, end) : "";
    }
    if (name) window.benchCalls[name] = (window.benchCalls[name] || 0) + 1;
  });
}
window.benchCalls = {};
"""

# Whether the page has called nothing and been answered nothing for `arguments[0]` ms: its start-up
# reading (the read-ahead of the overview and the board's lists) is over.
QUIET = "return performance.now() - window.benchLastSeen >= arguments[0];"

# Visits a view: follows `hash` (or, when it is null, clicks `press`) and answers the time until the
# element `area` holds `root`, nothing in it is loading (no "Loading…" text; nothing busy either,
# unless `busy` is allowed: a long board places its cards out of view after its first screenful)
# and that frame is painted, with the time until that content was in place. Answers a text instead
# when `root` is not there after `limit` ms,
# naming what the area shows, so a view that never comes is told rather than waited for.
VISIT = """
const [hash, press, areaSelector, root, busyAllowed, limit, done] = arguments;
""" + AREA_LOADING + """requestAnimationFrame(() => requestAnimationFrame(() => {
  const started = performance.now();
  window.benchVisitStarted = started;
  let finished = false;
  const finish = (answer) => {
    finished = true;
    observer.disconnect();
    clearTimeout(timer);
    done(answer);
  };
  const check = () => {
    if (finished) return;
    const area = document.querySelector(areaSelector);
    if (!area || !area.querySelector(root) || loading(area)) return;
    finished = true;
    const inPlace = performance.now() - started;
    requestAnimationFrame(() => setTimeout(() => finish([performance.now() - started, inPlace]), 0));
  };
  const observer = new MutationObserver(check);
  observer.observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true });
  const timer = setTimeout(() => {
    if (finished) return;
    const area = document.querySelector(areaSelector);
    finish(`not shown after ${limit} ms: ${area ? area.innerText.slice(0, 300) : "no " + areaSelector}`);
  }, limit);
  if (hash !== null) location.hash = hash;
  else document.querySelector(press).click();
  const poll = () => { check(); if (!finished) requestAnimationFrame(poll); };
  poll();
}));
"""

# Follows a visit for --trace: every command call and its answer by the call's id, and the times
# the main thread was busy, seen as a message posted to itself arriving late.
TRACE = """
window.benchTrace = { calls: {}, blocks: [], running: true };
const trace = window.benchTrace;
if (!window.benchTracing) {
  window.benchTracing = true;
  document.addEventListener("tessel-command-call", (event) => {
    if (!window.benchTrace.running) return;
    const detail = String(event.detail);
    const cut = detail.indexOf("\\n");
    let head = {};
    try { head = JSON.parse(detail.slice(0, cut)); } catch (error) { head = {}; }
    const text = detail.slice(cut + 1);
    const end = text.indexOf("\\n");
    const name = head.cmd || (end > 0 ? text.slice(0, end) : "?");
    window.benchTrace.calls[head.id] = { name, sent: performance.now() };
  });
  document.addEventListener("tessel-command-answer", (event) => {
    if (!window.benchTrace.running) return;
    const detail = String(event.detail);
    const cut = detail.indexOf("\\n");
    const call = window.benchTrace.calls[Number(detail.slice(0, cut))];
    if (!call) return;
    call.answered = performance.now();
    call.kind = detail[cut + 1];
    call.size = detail.length - cut - 2;
    if (call.kind === "T") call.text = detail.slice(cut + 2);
  });
}
const channel = new MessageChannel();
let last = performance.now();
channel.port1.onmessage = () => {
  const now = performance.now();
  if (now - last >= 8) trace.blocks.push([last, now - last]);
  last = now;
  if (trace.running) channel.port2.postMessage(0);
};
channel.port2.postMessage(0);
"""

# Ends the trace and answers it relative to the visit's start, with the time parsing each text
# answer alone takes now.
TRACE_END = """
const trace = window.benchTrace;
trace.running = false;
const start = window.benchVisitStarted;
const calls = Object.values(trace.calls).map((call) => {
  let parse = null;
  if (call.text !== undefined) {
    const before = performance.now();
    JSON.parse(call.text);
    parse = performance.now() - before;
  }
  return [call.name, call.sent - start, call.answered === undefined ? null : call.answered - start,
          call.kind || "", call.size || 0, parse];
});
const marks = performance.getEntriesByType("mark").filter((mark) => mark.startTime >= start - 50)
  .map((mark) => [mark.name, mark.startTime - start]);
return { calls, blocks: trace.blocks.map(([at, length]) => [at - start, length]), marks };
"""


def print_trace(name, shown, in_place, trace):
    say(f"  trace of {name}: in place at {in_place:.0f} ms, painted at {shown:.0f} ms")
    for called, sent, answered, kind, size, parse in sorted(trace["calls"], key=lambda call: call[1]):
        answer = f"answered at {answered:.0f} ms ({kind} {size:,} chars" if answered is not None else "not answered ("
        parsed = f", parsed alone in {parse:.1f} ms)" if parse is not None else ")"
        say(f"    {called}: sent at {sent:.0f} ms, {answer}{parsed}")
    if trace.get("marks"):
        say("    the page's marks: " + ", ".join(f"{mark} at {at:.0f}" for mark, at in trace["marks"]))
    blocks = [block for block in trace["blocks"] if block[0] + block[1] > -50 and block[0] < shown + 200]
    say("    main thread busy: " + (", ".join(f"{at:.0f}+{length:.0f}" for at, length in blocks) or "never 8 ms"))


CONTENT = "#content"


def first_with(projects, section):
    """The first project that shows `section` (every project shows home and tasks): a realistic
    folder switches each section on in some projects only."""
    for project in projects:
        if section in ("home", "tasks") or project.get("sections") is None or section in project["sections"]:
            return project["id"]
    return None


def views_of(session):
    """The views to visit: [name, how it is reached (a hash, or a button to press), the area the
    view draws in, the element its content stands in, whether it may stay busy, the start place]."""
    projects = session.execute_async(INVOKE, "list_projects", {})
    # The folder's projects switch on the other sections only; the first one shows its standups too.
    if first_with(projects, "standups") is None:
        first = projects[0]
        session.execute_async(INVOKE, "set_project_sections",
                              {"id": first["id"], "sections": [*(first.get("sections") or []), "standups"]})
        projects = session.execute_async(INVOKE, "list_projects", {})
    views = [
        ("nothing here (baseline)", "#/nothing-here", None, CONTENT, "div.empty-state", False, "#/"),
        ("all projects", "#/", None, CONTENT, "#create-project-form", False, "#/nothing-here"),
        ("overview", "#/overview", None, CONTENT, ".overview .overview-grid", False, "#/"),
        ("reminders pane", None, "button.bell", "#side-pane", ".reminders-pane", False, "#/"),
        ("without a project", "#/without-project", None, CONTENT, ".without-project-main", False, "#/"),
    ]
    for tab in ("appearance", "data", "integrations", "backups", "demo", "erase"):
        views.append((f"settings: {tab}", f"#/settings/{tab}", None, CONTENT, ".settings-body", False, "#/"))
    roots = {"home": ".project-home", "tasks": ".board-view .card", "wiki": ".wiki-layout",
             "meetings": ".records-layout", "topics": ".records-layout", "actors": ".records-layout",
             "deadlines": ".deadlines-view", "standups": ".standups-view"}
    for section, root in roots.items():
        project = first_with(projects, section)
        if project is None:
            say(f"no project shows {section}; its view is not visited")
            continue
        views.append((section, f"#/project/{project}/{section}", None, CONTENT, root, section == "tasks", "#/"))
    # One record of each kind opened by its address, in the first project that holds one.
    items = (("wiki page", "wiki", "list_wiki_pages", ".wiki-page .rich-text"),
             ("meeting note", "meetings", "list_meetings", ".record-detail"),
             ("topic", "topics", "list_topics", ".record-detail"),
             ("person", "actors", "list_actors", ".record-detail"))
    for name, section, lister, root in items:
        for project in projects:
            if first_with([project], section) is None:
                continue
            records = session.execute_async(INVOKE, lister, {"projectId": project["id"]})
            if isinstance(records, list) and records:
                views.append((name, f"#/project/{project['id']}/{section}/{records[0]['id']}", None, CONTENT,
                              root, False, "#/"))
                break
    return views


def page_process(app):
    """The web process that holds the page of the app `app`: of the app's web processes, the one with
    the most resident memory."""
    return max(web_processes(app), key=lambda pid: memory(pid)[0])


def visit(session, app, view, limit, traced=False):
    """Loads the page anew at the view's start place, waits for the task list the page asks for at
    its start, and visits the view; answers [its time until painted, until in place, the commands it
    called by name, the pages of fresh memory the page's web process touched meanwhile]."""
    _, hash_route, press, area, root, busy, start = view
    fresh_page(session, start)
    session.wait_for(MARKED_AT, "tessel:tasks-listed", timeout=300)
    # The visit starts once the page's own start-up reading is over, as a person's first click
    # comes a moment after the page is shown: else the visit would be measured against it.
    session.execute(COUNT_CALLS)
    session.wait_for(QUIET, 1000, timeout=120)
    session.execute(COUNT_CALLS)
    if traced:
        session.execute(TRACE)
    page = page_process(app)
    faults = minor_faults(page)
    shown = slow_script(session, VISIT, hash_route, press, area, root, busy, limit, timeout=limit // 1000 + 30)
    faults = minor_faults(page) - faults
    if isinstance(shown, str):
        raise RuntimeError(f"{view[0]}: {shown}")
    # Calls a view makes once its content is drawn (a second screenful, a look-ahead) count too.
    session.execute_async("const done = arguments[0]; setTimeout(done, 1000);")
    if traced:
        print_trace(view[0], shown[0], shown[1], session.execute(TRACE_END))
    return shown[0], shown[1], session.execute("return window.benchCalls;"), faults


def visit_figures(work, tessel, writer, tasks, runs, only, limit, traced):
    home, _ = realistic_home(work, tessel, writer, tasks)
    driver = Driver(launcher_env(home), os.path.join(work, f"webdriver-visits-{tasks}.log"))
    try:
        session = Session(driver, tessel, ["--automation"])
        session.wait_for_load(SHOWN, "tessel:interactive", timeout=120)
        app = next(iter(page_bench.app_processes(driver, tessel)))
        views = [view for view in views_of(session) if not only or view[0] in only or view[0].startswith("nothing")]
        # The lazy chunks (board, editor) come from the app's own scheme; each is read once first, as
        # a person's first visit after the app starts finds them read already.
        for view in views:
            visit(session, app, view, limit)
        figures = {}
        for view in views:
            measured = [visit(session, app, view, limit, traced) for _ in range(runs)]
            calls = {}
            for _, _, called, _ in measured:
                for name, count in called.items():
                    calls[name] = max(calls.get(name, 0), count)
            figures[view[0]] = (statistics.median(time for time, _, _, _ in measured),
                                statistics.median(time for _, time, _, _ in measured), calls,
                                statistics.median(faults for _, _, _, faults in measured))
        session.delete()
    finally:
        driver.stop()
    return figures


def print_figures(tasks, figures, page_cost):
    base, base_in_place, _, base_faults = figures["nothing here (baseline)"]
    say(f"realistic folder of {tasks:,} tasks: baseline, the visit of an address with nothing to read: "
        f"{base:.0f} ms painted, {base_in_place:.0f} ms in place, {base_faults:.0f} pages of fresh memory touched")
    failing = []
    for name, (shown, in_place, calls, faults) in figures.items():
        listed = calls.get("list_tasks", 0)
        others = ", ".join(f"{called} {count}" for called, count in sorted(calls.items()) if called != "list_tasks")
        say(f"realistic folder of {tasks:,} tasks: first visit of {name}: {shown:.0f} ms, {shown / base:.2f}x "
            f"the baseline, {shown / 100:.2f}x the 100 ms allowed; in place at {in_place:.0f} ms; "
            f"list_tasks called {listed} times"
            f" (other calls: {others or 'none'}); the web process touched {faults:.0f} pages of fresh memory, "
            f"{faults / max(base_faults, 1):.2f}x the baseline's, about {faults * page_cost * 1000:.0f} ms "
            f"of first touches on this machine")
        if shown > 100 or (listed and name != "tasks"):
            failing.append(name)
    say(f"realistic folder of {tasks:,} tasks: views over 100 ms or listing the tasks: {', '.join(failing) or 'none'}")


def main():
    args = sys.argv[1:]

    def option(name, default=None):
        return args[args.index(name) + 1] if name in args else default

    tessel = os.path.abspath(args[0])
    writer = option("--folder-writer")
    if writer is None:
        say("page_visits_bench needs --folder-writer PATH/TO/page_folder")
        return 2
    runs = int(option("--runs", "3"))
    sizes = [int(size) for size in option("--sizes", "10000,50000").split(",")]
    only = option("--only", "").split(",") if "--only" in args else []
    limit = int(option("--limit-ms", "60000"))
    if "--folder-cache" in args:
        page_bench.FOLDER_CACHE[0] = os.path.abspath(option("--folder-cache"))
    work = tempfile.mkdtemp(prefix="tessel-visits-bench-")
    try:
        load_line("before")
        page_cost = fresh_page_cost()
        say(f"this machine's first touch of a page of fresh memory: {page_cost * 1e6:.1f} us")
        for tasks in sizes:
            print_figures(tasks, visit_figures(work, tessel, os.path.abspath(writer), tasks, runs, only, limit,
                                               "--trace" in args), page_cost)
            load_line(f"after {tasks:,} tasks")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
