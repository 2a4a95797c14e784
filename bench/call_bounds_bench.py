"""What calls far larger than a person makes cost the app: the real window under Xvfb, driven
through WebDriver (a probe, not a timed test). Each call is built in the page and sent as the page
sends calls (window.tessel.invoke), or posted straight to the message handler where a script could
post it; the app's own process is watched through /proc (its peak resident memory reset before
each call), and each figure is printed against the size of the call's input: how long until the
call settled, how far the app's peak memory rose (as a multiple of the input), whether it was
refused and with what text. A call of a person's size is timed first as the run's baseline.

    python3 on_screen.py python3 call_bounds_bench.py PATH/TO/tessel [--only NAME,NAME]
"""

import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "tests",
                                "e2e"))
from webdriver import Driver, Session, launcher_env  # noqa: E402

MIB = 1 << 20

INVOKE = """
const [name, args, done] = arguments;
window.tessel.invoke(name, args).then(done, (error) => done({ error: String(error) }));
"""

# Builds a call's arguments in the page from `recipe` (a function's text taking the ids), sends it,
# and answers how long it took to settle and how it settled, with the size of its input.
PROBE = """
const [recipe, ids, done] = arguments;
const make = eval(recipe);
const { name, args, raw, size } = make(ids);
const started = performance.now();
const settle = (outcome) => done({ ...outcome, size, ms: performance.now() - started });
const sent = raw
  ? window.webkit.messageHandlers.tessel.postMessage(raw)
  : window.tessel.invoke(name, args);
sent.then(() => settle({ refused: false }),
          (error) => settle({ refused: true, text: String(error.message || error).slice(0, 160) }));
"""

# Each case: its name and the recipe that makes its call. `size` is the input's size in bytes.
NESTED = """
(deep, items) => { let inner = new Array(items).fill(0);
  for (let level = 2; level < deep; level++) inner = [inner]; return { deep: inner }; }
"""
CASES = [
    ("baseline: a 10 KB page of text", """(ids) => {
        const nodes = Array.from({ length: 100 }, () => ({ type: "urn:hd:node:rtt:paragraph",
          children: [{ type: "urn:hd:node:rtt:text", text: "x".repeat(80) }] }));
        const args = { contextId: ids.page, contextType: "wiki", id: ids.pageGroup,
                       content: { nodes } };
        return { name: "update_node_content", args, size: JSON.stringify(args).length }; }"""),
    ("update_node_content: 900,000 numbers at depth 128", f"""(ids) => {{
        const content = ({NESTED})(128, 900000);
        const args = {{ contextId: ids.page, contextType: "wiki", id: ids.pageGroup, content }};
        return {{ name: "update_node_content", args, size: JSON.stringify(args).length }}; }}"""),
    ("update_node_content: a 20 MB array in a task's content", """(ids) => {
        const args = { contextId: ids.task, contextType: "task", id: ids.taskGroup,
                       content: { nodes: new Array(10 * 1024 * 1024).fill(0) } };
        return { name: "update_node_content", args, size: 20 * 1024 * 1024 }; }"""),
    ("create_deadline: a 100 MB description", """(ids) => {
        const description = "d".repeat(100 * 1024 * 1024);
        return { name: "create_deadline", size: description.length, args: { projectId: ids.project,
                 name: "Ship", dateIso: "2026-05-01", description } }; }"""),
    ("add_message: a 9 MB body", """(ids) => {
        const body = "b".repeat(9 * 1024 * 1024);
        return { name: "add_message", size: body.length,
                 args: { threadId: ids.thread, body, author: "me" } }; }"""),
    ("create_reminder: a 100 MB message", """(ids) => {
        const message = "m".repeat(100 * 1024 * 1024);
        return { name: "create_reminder", size: message.length, args: { projectId: ids.project,
                 nodeId: "", contextId: ids.project, contextType: "project", message,
                 triggerAtIso: "2026-05-01T09:00:00Z" } }; }"""),
    ("set_topic_resolution: a 9 MB resolution", """(ids) => {
        const resolution = "r".repeat(9 * 1024 * 1024);
        return { name: "set_topic_resolution", size: resolution.length,
                 args: { id: ids.topic, resolution } }; }"""),
    ("set_task_attributes: 100,000 keys", """(ids) => {
        const attributes = {};
        for (let key = 0; key < 100000; key++) attributes["key " + key] = "value";
        const args = { id: ids.task, attributes };
        return { name: "set_task_attributes", args, size: JSON.stringify(args).length }; }"""),
    ("create_project: a 300 MB title", """(ids) => {
        const name = "n".repeat(300 * 1024 * 1024);
        return { name: "create_project", size: name.length, args: { name } }; }"""),
    ("create_project: a 300 MB title posted to the handler", """(ids) => {
        const raw = 'create_project\\n{"name":"' + "n".repeat(300 * 1024 * 1024) + '"}';
        return { raw, size: raw.length }; }"""),
    ("upload_attachment: 20 MB as a list of numbers", """(ids) => {
        const data = new Array(20 * 1024 * 1024).fill(7);
        return { name: "upload_attachment", size: data.length, args: { projectId: ids.project,
                 filename: "old.bin", mimeType: "application/octet-stream", data } }; }"""),
    ("upload_attachment: 101 MB as a list of numbers", """(ids) => {
        const data = new Array(101 * 1024 * 1024).fill(7);
        return { name: "upload_attachment", size: data.length, args: { projectId: ids.project,
                 filename: "old.bin", mimeType: "application/octet-stream", data } }; }"""),
    ("a typed array posted to the handler: 256 KB", """(ids) => {
        const bytes = new Uint8Array(256 * 1024);
        return { raw: { cmd: "upload_attachment", bytes }, size: bytes.length }; }"""),
]


def invoke(session, name, args):
    answer = session.execute_async(INVOKE, name, args)
    if isinstance(answer, dict) and "error" in answer:
        raise RuntimeError(f"{name}: {answer['error']}")
    return answer


def memory(pid):
    """The process's resident and peak resident memory in bytes."""
    figures = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            name, _, value = line.partition(":")
            if name in ("VmRSS", "VmHWM"):
                figures[name] = int(value.split()[0]) * 1024
    return figures["VmRSS"], figures["VmHWM"]


def reset_peak(pid):
    with open(f"/proc/{pid}/clear_refs", "w") as refs:
        refs.write("5")


def say(text):
    print(text, flush=True)


def make_records(session):
    ids = {}
    invoke(session, "run_migration", {"onEvent": "__CHANNEL__:0"})
    ids["project"] = invoke(session, "create_project", {"name": "Bounds"})["id"]
    ids["page"] = invoke(session, "create_wiki_page", {"projectId": ids["project"],
                                                      "parentPageId": "", "title": "Wide"})["id"]
    ids["task"] = invoke(session, "create_task", {"projectId": ids["project"], "title": "Wide",
                                                  "startNow": False})["id"]
    for record, kind in (("page", "wiki"), ("task", "task")):
        block = invoke(session, "create_node", {"req": {
            "type": f"urn:hd:node:{kind}-block", "parentId": "", "contextId": ids[record],
            "contextType": kind, "position": -1}})["id"]
        ids[record + "Group"] = invoke(session, "create_node", {"req": {
            "type": f"urn:hd:node:{kind}-content-group", "parentId": block,
            "contextId": ids[record], "contextType": kind, "position": -1}})["id"]
    ids["topic"] = invoke(session, "create_topic", {"projectId": ids["project"], "name": "Scope",
                                                   "description": ""})["id"]
    ids["thread"] = invoke(session, "create_thread", {"topicId": ids["topic"],
                                                      "name": "Talk"})["id"]
    return ids


def main():
    tessel = os.path.abspath(sys.argv[1])
    only = (sys.argv[sys.argv.index("--only") + 1].split(",") if "--only" in sys.argv else None)
    work = tempfile.mkdtemp(prefix="tessel-call-bounds-bench-")
    try:
        home = os.path.join(work, "home")
        os.mkdir(home)
        pid_file = os.path.join(work, "pid")
        launcher = os.path.join(work, "tessel-launcher")
        with open(launcher, "w") as script:
            script.write(f'#!/bin/sh\necho $$ > "{pid_file}"\nexec "{tessel}" "$@"\n')
        os.chmod(launcher, 0o755)
        driver = Driver(launcher_env(home), os.path.join(work, "webdriver.log"))
        try:
            session = Session(driver, launcher, ["--automation"])
            session.wait_for_load("return document.readyState === 'complete' && !!window.tessel")
            session.execute("return true")
            with open(pid_file) as pid_text:
                pid = int(pid_text.read())
            ids = make_records(session)
            data = os.path.join(home, "Library", "Application Support", "hearthdesk")
            baseline_ms = None
            for name, recipe in CASES:
                if only and not any(word in name for word in only) and baseline_ms is not None:
                    continue
                time.sleep(1)
                resident_before, _ = memory(pid)
                reset_peak(pid)
                try:
                    outcome = session.execute_async(PROBE, recipe, ids)
                except Exception as error:  # the page froze past the script timeout
                    say(f"{name}: no answer ({str(error)[:120]})")
                    continue
                _, peak = memory(pid)
                raised = max(0, peak - resident_before)
                if baseline_ms is None:
                    baseline_ms = max(outcome["ms"], 1.0)
                what = f"refused ({outcome.get('text')})" if outcome["refused"] else "stored"
                say(f"{name}: {what} after {outcome['ms']:.0f} ms = "
                    f"{outcome['ms'] / baseline_ms:.1f}x the baseline call; the app's peak memory "
                    f"rose by {raised / MIB:.1f} MiB = {raised / max(outcome['size'], 1):.2f}x the "
                    f"input of {outcome['size'] / MIB:.2f} MiB")
            largest = max((os.path.getsize(os.path.join(folder, file))
                           for folder, _, files in os.walk(data) for file in files), default=0)
            say(f"largest record file afterwards: {largest / MIB:.2f} MiB")
            session.delete()
        finally:
            driver.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
