"""Files reaching the app from the page, in the real window under Xvfb through WebDriver:
- bytes passed to a command travel as they are and are stored unchanged, every byte value and
  more than one of the bridge's pieces;
- a raw byte payload is refused with the command channel's text for its first argument;
- a file dropped on a note is stored and shown; one over the attachments' bound (101 MiB) is
  refused with its notice, and nothing is stored.

    python3 on_screen.py python3 upload_test.py PATH/TO/tessel
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_test import go, invoke  # noqa: E402
from webdriver import Checks, Driver, Session, launcher_env, work_folder  # noqa: E402

check = Checks()

MIB = 1 << 20

CALL = """
const [name, args, done] = arguments;
window.tessel.invoke(name, args).then((value) => done({ value }), (error) => done({ error: error.message }));
"""

UPLOAD_PATTERN = """
const [projectId, size, done] = arguments;
const data = new Uint8Array(size);
for (let i = 0; i < size; i++) data[i] = (i * 7 + (i >> 8)) & 255;
window.tessel.invoke("upload_attachment", { projectId, filename: "pattern.bin", mimeType: "x/y", data })
  .then((value) => done({ value }), (error) => done({ error: error.message }));
"""

RAW_BYTES = """
const done = arguments[0];
window.tessel.invoke("delete_reminder", new ArrayBuffer(3))
  .then((value) => done({ value }), (error) => done({ error: error.message }));
"""

# Drops a file of `size` zero bytes named `name` on the editor, as a person drops one.
DROP = """
const [size, name] = arguments;
const editor = document.querySelector(".wiki-page .rich-text");
const file = new File([new Uint8Array(size)], name, { type: "application/octet-stream" });
const box = editor.getBoundingClientRect();
const data = new DataTransfer();
data.items.add(file);
const event = new Event("drop", { bubbles: true, cancelable: true });
Object.defineProperty(event, "dataTransfer", { value: data });
Object.defineProperty(event, "clientX", { value: box.left + 20 });
Object.defineProperty(event, "clientY", { value: box.top + 10 });
editor.dispatchEvent(event);
"""


def pattern(size):
    return bytes(((i * 7 + (i >> 8)) & 255) for i in range(size))


def main():
    tessel = os.path.abspath(sys.argv[1])
    with work_folder("tessel-upload-e2e-", check) as work:
        home = os.path.join(work, "home")
        os.makedirs(home)
        data_dir = os.path.join(home, "Library", "Application Support", "hearthdesk")
        driver = Driver(launcher_env(home), os.path.join(work, "webdriver.log"))
        try:
            s = Session(driver, tessel, ["--automation"])
            s.wait_for_load("return document.readyState === 'complete' && !!window.tessel")
            invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
            project = invoke(s, "create_project", {"name": "Files"})["id"]
            invoke(s, "set_project_sections", {"id": project, "sections": ["wiki"]})
            page = invoke(s, "create_wiki_page",
                          {"projectId": project, "parentPageId": "", "title": "Drops"})["id"]

            size = 3 * MIB + 5
            answer = s.execute_async(UPLOAD_PATTERN, project, size)
            stored = answer.get("value") or {}
            check(stored.get("size") == size and stored.get("mimeType") == "x/y",
                  f"bytes passed to a command are stored ({str(answer)[:200]})")
            path = os.path.join(data_dir, project, "attachments", f"{stored.get('id')}.bin")
            with open(path, "rb") as content:
                check(content.read() == pattern(size), "every byte arrives as it was sent")

            answer = s.execute_async(RAW_BYTES)
            check(answer == {"error": "invalid args `id` for command `delete_reminder`: command "
                             "delete_reminder expected a value for key id but the IPC call used a "
                             "bytes payload"}, f"a raw byte payload is refused ({answer})")

            s.reload()
            go(s, f"#/project/{project}/wiki/{page}")
            s.wait_for("return !!document.querySelector('.wiki-page .rich-text')", timeout=30)
            s.execute(DROP, 101 * MIB, "huge.bin")
            s.wait_for("return [...document.querySelectorAll('.toast-error .toast-text')]"
                       ".some((n) => n.textContent.includes(arguments[0]))",
                       "Couldn't attach huge.bin: attachment is too large (max 100 MB)",
                       timeout=30)
            check(True, "a dropped file over the bound is refused with its notice")
            s.execute(DROP, 5000, "small.bin")
            s.wait_for("return [...document.querySelectorAll('.rich-text .attachment-chip-name')]"
                       ".some((chip) => chip.textContent === 'small.bin')", timeout=30)
            names = sorted(a["filename"] for a in
                           invoke(s, "list_attachments", {"projectId": project}))
            check(names == ["pattern.bin", "small.bin"],
                  f"a dropped file is stored and shown, the one over the bound is not ({names})")
            s.delete()
        finally:
            driver.stop()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
