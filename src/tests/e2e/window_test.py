"""End-to-end test of the real window: Tessel started by WebKitWebDriver on a fresh HOME under
Xvfb, driven through its page as a person would (clicks and typing) and through the page's
command bridge, then closed by deleting the WebDriver session.

    python3 on_screen.py python3 window_test.py PATH/TO/tessel
"""

import json
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import CHANNEL_POST, Driver, Session, launcher_env, png_pixels  # noqa: E402

DEFAULT_BACKGROUND = (0x13, 0x13, 0x15)

INVOKE = """
const [name, args, done] = arguments;
window.tessel.invoke(name, args).then(
  (value) => done({ resolved: true, value }),
  (error) => done({ resolved: false, error: error instanceof Error, message: error.message }));
"""

# Hands back the answer as the page holds it, written out again by the page, so that the order of
# its keys can be read.
INVOKE_AS_TEXT = """
const [name, args, done] = arguments;
window.tessel.invoke(name, args).then(
  (value) => done({ resolved: true, text: JSON.stringify(value) }),
  (error) => done({ resolved: false, message: error.message }));
"""

CONFIG_KEYS = ["jsonDataDir", "attachmentsDir", "backupsDir", "atlassianEmail",
               "atlassianJiraToken", "atlassianConfluenceToken", "overviewFilters",
               "reminderPanelProject", "dueWindows", "dataVersion", "theme"]
# Every key a task can carry, in the order of its transfer record; absent ones are left out.
TASK_KEYS = ["id", "projectId", "deadlineId", "nodeId", "contextId", "contextType", "groupId",
             "statusId", "priority", "dependsOn", "title", "position", "checklist", "startedAt",
             "doneAt", "attributes", "nodes", "createdAt", "updatedAt"]

# Hands back the answer as the page holds it, written out again, with the addresses the bridge
# had fetched on the way (its reader, a worker, is told each one), what fetching the first of them
# once more gives, and the answer's text as the backend wrote it, asked anew and parsed whole.
INVOKE_WATCHING_FETCHES = CHANNEL_POST + """
const [name, args, done] = arguments;
const original = Worker.prototype.postMessage;
const fetched = [];
Worker.prototype.postMessage = function (message, ...rest) {
  if (message && typeof message.url === "string") fetched.push(new URL(message.url).pathname);
  return original.call(this, message, ...rest);
};
window.tessel.invoke(name, args).then(
  async (value) => {
    Worker.prototype.postMessage = original;
    const again = fetched.length === 0 ? null
        : await fetch(fetched[0]).then((response) => response.status, () => "refused");
    const reply = await channelPost(name + "\\n" + JSON.stringify(args));
    // A held answer is served as raw deflate of the backend's text.
    const whole = typeof reply === "string" ? reply : await new Response((await fetch(reply.fetch))
        .body.pipeThrough(new DecompressionStream("deflate-raw"))).text();
    done({ resolved: true, text: JSON.stringify(value), fetched, again,
           same: JSON.stringify(JSON.parse(whole)) === JSON.stringify(value) });
  },
  (error) => {
    Worker.prototype.postMessage = original;
    done({ resolved: false, message: error.message });
  });
"""

DEEP_INVOKE = """
const [depth, done] = arguments;
let value = 1;
for (let i = 0; i < depth; i++) value = [value];
window.tessel.invoke("list_projects", { value }).then(
  (answer) => done({ resolved: true, answer }),
  (error) => done({ resolved: false, message: error.message }));
"""

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def as_pairs(session, name, args):
    """The answer of command `name` as the page holds it: objects as lists of (key, value) pairs
    in the page's key order."""
    answer = session.execute_async(INVOKE_AS_TEXT, name, args)
    if not answer["resolved"]:
        return answer["message"]
    return json.loads(answer["text"], object_pairs_hook=list)


def keys(pairs):
    return [key for key, _ in pairs] if isinstance(pairs, list) else pairs


def member(pairs, key):
    return next((value for name, value in pairs if name == key), None)


def check_key_order(session, project_id):
    """Answers reach the page with their keys in the order the backend wrote them, nested records
    included."""
    status = as_pairs(session, "create_status", {"name": "Review"})
    check(keys(status) == ["id", "name"], f"create_status keeps its key order ({keys(status)})")

    info = as_pairs(session, "get_info", {})
    check(keys(info) == ["config", "defaultJsonDir", "configPath", "currentDataDir"],
          f"get_info keeps its key order ({keys(info)})")
    config = member(info, "config") or []
    check(keys(config) == CONFIG_KEYS, f"get_info's config keeps its key order ({keys(config)})")
    check(keys(member(config, "overviewFilters") or [])
          == ["projectFilter", "resourceType", "priorityFilter"]
          and keys(member(config, "dueWindows") or []) == ["reminderDays", "deadlineDays"],
          "the settings nested in the config keep their key order")

    task = as_pairs(session, "create_task",
                    {"projectId": project_id, "title": "Write notes", "startNow": True})
    task_id = member(task, "id") if isinstance(task, list) else None
    session.execute_async(INVOKE, "add_checklist_item", {"taskId": task_id, "text": "first"})
    session.execute_async(INVOKE, "add_checklist_item", {"taskId": task_id, "text": "second"})
    tasks = as_pairs(session, "list_tasks", {})
    listed = next((t for t in tasks if member(t, "id") == task_id), []) if isinstance(
        tasks, list) else []
    present = keys(listed)
    check("checklist" in present and "startedAt" in present
          and present == [key for key in TASK_KEYS if key in present],
          f"a listed task keeps its key order ({present})")
    items = member(listed, "checklist") or []
    check(len(items) == 2 and all(keys(item) == ["id", "text", "done"] for item in items),
          f"its checklist items keep their key order ({[keys(item) for item in items]})")


def check_large_answer(session, project_id):
    """An answer too large for the script reply reaches the page through one fetch from the app's
    own address, exactly as the backend wrote it (a long list read in several pieces off the main
    thread, brackets, commas and escapes inside its texts included), and that address serves it
    only once; a small answer comes in the reply."""
    # One-line texts are bounded at 64 KiB, so the large answer is twenty tasks of about 62 KB each,
    # more than two of the pieces the page reads a list in.
    base = " ".join(["Étude — \u2028 <a&b> \"q\" \\ ✓ [x], {y}: \\\""] * 1450)
    titles = [f"{number} {base}" for number in range(20)]
    created = [session.execute_async(INVOKE, "create_task",
                                     {"projectId": project_id, "title": title, "startNow": False})
               for title in titles]
    check(all(c["resolved"] and c["value"].get("title") == title
              for c, title in zip(created, titles)),
          "twenty tasks with titles of 62 KB are created and answered in full "
          f"({[c.get('message') or c.get('value', {}).get('title', '')[:20] for c in created]})")
    listed = session.execute_async(INVOKE_WATCHING_FETCHES, "list_tasks", {})
    tasks = json.loads(listed["text"], object_pairs_hook=list) if listed["resolved"] else []
    found = [next((t for t in tasks if member(t, "title") == title), []) for title in titles]
    check(len(listed.get("text", "").encode()) > 1024 * 1024 and all(found) and all(
        keys(task) == [k for k in TASK_KEYS if k in keys(task)] for task in found),
          "the large answer arrives with the titles and the keys in order")
    check(listed.get("same") is True,
          "the large answer is what JSON.parse makes of the backend's whole text")
    fetched = listed.get("fetched", [])
    check(len(fetched) == 1 and fetched[0].startswith("/.answer/") and len(fetched[0]) == 9 + 36,
          f"the large answer is fetched once from a path of its own ({fetched})")
    check(listed.get("again") == "refused",
          f"a held answer is served only once ({listed.get('again')})")
    small = session.execute_async(INVOKE_WATCHING_FETCHES, "list_projects", {})
    check(small["resolved"] and small["fetched"] == [] and small.get("same") is True,
          "a small answer comes in the reply")
    for task in found:
        session.execute_async(INVOKE, "delete_task", {"id": member(task, "id")})


def wait_for_status(path, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(path) as status:
                text = status.read().strip()
            if text:
                return int(text)
        time.sleep(0.05)
    return None


def snapshot(folder):
    """Every file under `folder` with its size and modification time."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            info = os.stat(path)
            files[os.path.relpath(path, folder)] = (info.st_size, info.st_mtime_ns)
    return files


def main():
    tessel = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="tessel-e2e-")
    home = os.path.join(work, "home")
    os.mkdir(home)
    status_file = os.path.join(work, "status")
    # WebKitWebDriver starts the binary itself; a launcher records how the app ends.
    launcher = os.path.join(work, "tessel-launcher")
    with open(launcher, "w") as script:
        script.write(f'#!/bin/sh\n"{tessel}" "$@"\necho $? > "{status_file}"\n')
    os.chmod(launcher, 0o755)

    driver = Driver(launcher_env(home), os.path.join(work, "webdriver.log"))
    try:
        session = Session(driver, launcher, ["--automation"])
        session.wait_for_load("return document.readyState === 'complete' && !!window.tessel")
        check(session.execute("return document.title") == "Tessel", "the page loads")

        data_dir = os.path.join(home, "Library", "Application Support", "hearthdesk")
        check(os.path.isdir(data_dir), "start-up made the data folder")

        # Loading the page changes no data: a reload leaves every file as it was.
        session.wait_for("return !document.getElementById('projects-empty').hidden")
        before = snapshot(home)
        session.reload("return document.readyState === 'complete' && !!window.tessel"
                       " && !document.getElementById('projects-empty').hidden")
        check(snapshot(home) == before, "loading the page changes no file")

        # A project created by clicking appears in the list and on disk.
        session.type(session.find("#new-project-name"), "  Launch plan  ")
        session.click(session.find("#create-project"))
        name = session.wait_for(
            "const n = document.querySelector('#project-list .project-name');"
            "return n && n.textContent;")
        check(name == "Launch plan", f"the new project is listed by its trimmed name ({name!r})")
        project_id = session.execute(
            "return document.querySelector('#project-list .project').dataset.id")
        project_file = os.path.join(data_dir, project_id, "project.json")
        check(os.path.isfile(project_file), "the new project is on disk")
        if os.path.isfile(project_file):
            with open(project_file) as stored:
                record = json.load(stored)
            check(record.get("name") == "Launch plan" and record.get("sections") == ["wiki"],
                  "the stored project has the trimmed name and the wiki section")

        # Commands through the page's bridge: an answer, and rejections as Errors.
        listed = session.execute_async(INVOKE, "list_projects", {})
        check(listed["resolved"] and [p["id"] for p in listed["value"]] == [project_id],
              "list_projects answers the one project")
        refused = session.execute_async(INVOKE, "create_project", {"name": 7})
        check(not refused["resolved"] and refused["error"] and refused["message"] ==
              "invalid args `name` for command `create_project`: invalid type: integer `7`, "
              "expected a string", "a bad argument rejects with an Error carrying the text")
        unknown = session.execute_async(INVOKE, "no_such_command", {})
        check(not unknown["resolved"] and unknown["message"] == "Command no_such_command not found",
              "an unknown command is refused by name")

        check_key_order(session, project_id)
        check_large_answer(session, project_id)

        # A rejected command shows its text on the page.
        session.click(session.find("#create-project"))
        shown = session.wait_for(
            "const b = document.getElementById('error');"
            "return !b.hidden && document.getElementById('error-text').textContent;")
        check(shown == "project name cannot be empty", f"the rejection is shown ({shown!r})")
        session.click(session.find("#error-dismiss"))

        # Arguments nested past the limit are refused, and deeper ones fail without a hang.
        deep = session.execute_async(DEEP_INVOKE, 10001)
        check(deep["message"] == "invalid command arguments: nested more than 10000 levels deep",
              f"arguments nested too deeply are refused ({deep})")
        deeper = session.execute_async(DEEP_INVOKE, 200000)
        check(not deeper["resolved"], f"far deeper arguments are refused at once ({deeper})")

        # The window never leaves the app's own page.
        session.execute("location.href = 'https://example.invalid/';")
        time.sleep(0.5)
        check(session.execute("return location.href").startswith("tessel://localhost/"),
              "navigating away from the app's page is refused")

        # The screenshot shows the default theme's background.
        session.execute_async("const done = arguments[0];"
                              "requestAnimationFrame(() => requestAnimationFrame(() => done()));")
        width, height, rows = png_pixels(session.screenshot())
        corner = rows[height - 4][width - 4][:3]
        check(corner == DEFAULT_BACKGROUND, f"the background is #131315 (got {corner})")

        session.delete()
        status = wait_for_status(status_file, 20)
        check(status == 0, f"deleting the session ends the app with status 0 (got {status})")
    finally:
        driver.stop()
        if failures:
            print(f"e2e work folder kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
