"""What calls far larger than a person makes cost the app: the real window under Xvfb, driven
through WebDriver (a probe, not a timed test). Each call is built in the page and sent as the page
sends calls (window.tessel.invoke); or posted straight to the message handler, as a script of the
page could try; or announced on the document past window.tessel, to the channel's own script or the
shell's. The
app's own process and its web process are watched through /proc (their peak resident memory reset
before each call), and each figure is printed against the size of the call's input and against
baselines of the same run: how long until the call settled (as a multiple of a call of a person's
size, timed first), how far the app's peak memory rose (as a multiple of the input, and the peak
as a multiple of the app's resident memory before the call), the web process's likewise, and
whether it was refused and with what text.

    python3 on_screen.py python3 call_bounds_bench.py PATH/TO/tessel [--only NAME,NAME]
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_probe import MIB, invoke, launched_app, memory, reset_peak, say, web_process  # noqa: E402

# How long one call may take before it counts as no answer.
PROBE_SECONDS = 240

# Builds a call's arguments in the page from `recipe` (a function's text taking the ids), sends it,
# and answers how long it took to settle and how it settled, with the size of its input. A call
# announced past the bridge that is passed over gets no answer: it settles as passed over after
# a second.
PROBE = """
const [recipe, ids, done] = arguments;
const make = eval(recipe);
(async () => {
const { name, args, raw, announced, shellAnnounced, size, before } = make(ids);
if (before) await before();
const started = performance.now();
const settle = (outcome) => done({ ...outcome, size, ms: performance.now() - started });
let sent;
if (raw !== undefined) {
  try {
    sent = window.webkit.messageHandlers.tessel.postMessage(raw);
  } catch (error) {
    sent = Promise.reject(error);
  }
} else if (announced !== undefined) {
  sent = new Promise((resolve, reject) => {
    const id = 900000000;
    const heard = (event) => {
      if (typeof event.detail !== "string" || !event.detail.startsWith(id + "\\n")) return;
      document.removeEventListener("tessel-command-answer", heard);
      const text = event.detail.slice(String(id).length + 2);
      if (event.detail[String(id).length + 1] === "E") reject(new Error(text));
      else resolve(text);
    };
    document.addEventListener("tessel-command-answer", heard);
    document.dispatchEvent(new CustomEvent("tessel-command-call", { detail:
        typeof announced === "string" ? JSON.stringify({ id }) + "\\n" + announced : announced }));
    setTimeout(() => reject(new Error("passed over: no answer")), 1000);
  });
} else if (shellAnnounced !== undefined) {
  sent = new Promise((resolve, reject) => {
    const id = 900000001;
    const heard = (event) => {
      let answer;
      try {
        answer = JSON.parse(event.detail);
      } catch {
        return;
      }
      if (answer.id !== id) return;
      document.removeEventListener("tessel-shell-answer", heard);
      if (typeof answer.error === "string") reject(new Error(answer.error));
      else resolve(answer.json);
    };
    document.addEventListener("tessel-shell-answer", heard);
    document.dispatchEvent(new CustomEvent("tessel-shell-call", {
      detail: JSON.stringify({ id, name: "shell|emit" }) + "\\n" + shellAnnounced }));
    setTimeout(() => reject(new Error("passed over: no answer")), 1000);
  });
} else {
  sent = window.tessel.invoke(name, args);
}
sent.then(() => settle({ refused: false }),
          (error) => settle({ refused: true, text: String(error.message || error).slice(0, 160) }));
})();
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
    ("update_node_content: 1,048,570 numbers, just under the values bound", """(ids) => {
        const args = { contextId: ids.page, contextType: "wiki", id: ids.pageGroup,
                       content: { nodes: new Array(1048570).fill(0) } };
        return { name: "update_node_content", args, size: JSON.stringify(args).length }; }"""),
    ("update_node_content: a page of 120,000 pasted lines (720,000 values)", """(ids) => {
        const nodes = Array.from({ length: 120000 }, (_, line) => ({
          type: "urn:hd:node:rtt:paragraph", children: [{ type: "urn:hd:node:rtt:text",
          text: "2026-05-01 09:00:00 line " + line + " of the pasted log" }] }));
        const args = { contextId: ids.page, contextType: "wiki", id: ids.pageGroup,
                       content: { nodes } };
        return { name: "update_node_content", args, size: JSON.stringify(args).length }; }"""),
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
    ("create_project: a 300 MB title announced past the bridge", """(ids) => {
        const announced = 'create_project\\n{"name":"' + "n".repeat(300 * 1024 * 1024) + '"}';
        return { announced, size: announced.length }; }"""),
    ("upload_attachment: 256 KiB as a list of numbers (its bound)", """(ids) => {
        const data = new Array(256 * 1024).fill(7);
        return { name: "upload_attachment", size: data.length, args: { projectId: ids.project,
                 filename: "old.bin", mimeType: "application/octet-stream", data } }; }"""),
    ("upload_attachment: 256 KiB and one as a list of numbers", """(ids) => {
        const data = new Array(256 * 1024 + 1).fill(7);
        return { name: "upload_attachment", size: data.length, args: { projectId: ids.project,
                 filename: "old.bin", mimeType: "application/octet-stream", data } }; }"""),
    ("upload_attachment: 20 MB as a list of numbers", """(ids) => {
        const data = new Array(20 * 1024 * 1024).fill(7);
        return { name: "upload_attachment", size: data.length, args: { projectId: ids.project,
                 filename: "old.bin", mimeType: "application/octet-stream", data } }; }"""),
    ("upload_attachment: 101 MB as a list of numbers", """(ids) => {
        const data = new Array(101 * 1024 * 1024).fill(7);
        return { name: "upload_attachment", size: data.length, args: { projectId: ids.project,
                 filename: "old.bin", mimeType: "application/octet-stream", data } }; }"""),
    ("upload_attachment: 20 MB as bytes, through the bridge", """(ids) => {
        const data = new Uint8Array(20 * 1024 * 1024).fill(7);
        return { name: "upload_attachment", size: data.length, args: { projectId: ids.project,
                 filename: "new.bin", mimeType: "application/octet-stream", data } }; }"""),
    ("a typed array posted to the handler: 2 MB", """(ids) => {
        const bytes = new Uint8Array(2 * 1024 * 1024);
        return { raw: { cmd: "upload_attachment", bytes }, size: bytes.length }; }"""),
    ("a typed array posted to the handler: 20 MB", """(ids) => {
        const bytes = new Uint8Array(20 * 1024 * 1024);
        return { raw: { cmd: "upload_attachment", bytes }, size: bytes.length }; }"""),
    ("a typed array announced past the bridge: 20 MB", """(ids) => {
        const bytes = new Uint8Array(20 * 1024 * 1024);
        return { announced: { cmd: "upload_attachment", bytes }, size: bytes.length }; }"""),
    ("create_project: 47 Mi of \"€\" (141 MiB in UTF-8, within the bound in code units)", """(ids) => {
        const name = "€".repeat(47 * 1024 * 1024);
        return { name: "create_project", size: 3 * name.length, args: { name } }; }"""),
    ("create_project: 47 Mi of \"€\" announced past the bridge", """(ids) => {
        const announced = 'create_project\\n{"name":"' + "€".repeat(47 * 1024 * 1024) + '"}';
        return { announced, size: 3 * 47 * 1024 * 1024 }; }"""),
    ("shell|emit: a 300 MB payload", """(ids) => {
        const payload = "p".repeat(300 * 1024 * 1024);
        return { name: "shell|emit", size: payload.length, args: { event: "nobody", payload } }; }"""),
    ("shell|emit: a 300 MB payload announced past the bridge", """(ids) => {
        const shellAnnounced = '{"event":"nobody"}\\n"' + "p".repeat(300 * 1024 * 1024) + '"';
        return { shellAnnounced, size: shellAnnounced.length }; }"""),
    ("shell|emit: 10 MB to as many listeners as 100 asked for", """(ids) => {
        const payload = "e".repeat(10 * 1024 * 1024);
        const before = async () => {
          window.benchHeard = 0;
          for (let count = 0; count < 100; count++) {
            const handler = window.tessel.channel(() => window.benchHeard++);
            try {
              await window.tessel.invoke("shell|listen", { event: "wide", handler });
            } catch {
              break;
            }
          }
        };
        return { name: "shell|emit", size: payload.length, args: { event: "wide", payload }, before }; }"""),
    ("create_project: a 1 MB title (a long string through the messaging)", """(ids) => {
        const name = "n".repeat(1024 * 1024);
        return { name: "create_project", size: name.length, args: { name } }; }"""),
    ("create_project: an 8 MB title", """(ids) => {
        const name = "n".repeat(8 * 1024 * 1024);
        return { name: "create_project", size: name.length, args: { name } }; }"""),
    ("create_project: a 40 MB title", """(ids) => {
        const name = "n".repeat(40 * 1024 * 1024);
        return { name: "create_project", size: name.length, args: { name } }; }"""),
]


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
    with launched_app(tessel, "tessel-call-bounds-bench-") as (session, pid, home):
        session.execute("return true")
        ids = make_records(session)
        data = os.path.join(home, "Library", "Application Support", "hearthdesk")
        web = web_process(pid)
        session.driver.request("POST", session._path("/timeouts"),
                               {"script": PROBE_SECONDS * 1000})
        baseline_ms = None
        for name, recipe in CASES:
            if only and not any(word in name for word in only) and baseline_ms is not None:
                continue
            time.sleep(1)
            resident_before, _ = memory(pid)
            reset_peak(pid)
            web_before = memory(web)[0] if web else 0
            if web:
                reset_peak(web)
            try:
                outcome = session.driver.request(
                    "POST", session._path("/execute/async"),
                    {"script": PROBE, "args": [recipe, ids]}, timeout=PROBE_SECONDS + 30)
            except Exception as error:  # the page froze past the script timeout
                say(f"{name}: no answer ({str(error)[:120]})")
                continue
            _, peak = memory(pid)
            raised = max(0, peak - resident_before)
            web_raised = max(0, memory(web)[1] - web_before) if web else 0
            size = max(outcome["size"], 1)
            if baseline_ms is None:
                # The run's first call warms the page and the app up: the baseline is the
                # median of it and four more of the same.
                times = [outcome["ms"]] + [
                    session.driver.request("POST", session._path("/execute/async"),
                                           {"script": PROBE, "args": [recipe, ids]},
                                           timeout=PROBE_SECONDS + 30)["ms"]
                    for _ in range(4)]
                outcome["ms"] = sorted(times)[2]
                baseline_ms = max(outcome["ms"], 1.0)
            what = f"refused ({outcome.get('text')})" if outcome["refused"] else "stored"
            say(f"{name}: {what}\n    input {outcome['size'] / MIB:.2f} MiB; settled after "
                f"{outcome['ms']:.0f} ms = {outcome['ms'] / baseline_ms:.1f}x the baseline "
                f"call; the app's peak rose by {raised / MIB:.1f} MiB = {raised / size:.2f}x "
                f"the input (peak {peak / max(resident_before, 1):.2f}x its resident memory "
                f"before); the web process's peak, the input's making included, rose by "
                f"{web_raised / MIB:.1f} MiB = {web_raised / size:.2f}x the input")
        largest = max((os.path.getsize(os.path.join(folder, file))
                       for folder, _, files in os.walk(data) for file in files), default=0)
        say(f"largest record file afterwards: {largest / MIB:.2f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
