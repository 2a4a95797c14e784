"""What dropping a file into a note costs the app: the real window under Xvfb, driven through
WebDriver (a probe, not a timed test). A file is made in the page and dropped on a wiki page's
editor as a person drops one; the app's own process is watched through /proc (its peak resident
memory reset before each drop), and each figure is printed against the size of the file dropped:
- a file over the attachments' bound (101 MiB): how long until the refusal shows, and how much
  the app's memory rose (nothing is read or sent, so it should not rise);
- a 20 MiB file: how much the app's peak memory rose while it was sent and stored, as a multiple
  of the file (at most 3x), and what it holds once the upload is done.

    python3 on_screen.py python3 upload_bench.py PATH/TO/tessel [--sizes 20,101]
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_probe import MIB, invoke, launched_app, memory, reset_peak, say  # noqa: E402

BOUND = 100 * MIB

# Makes a file of `size` bytes in the page (random bytes, so that no two are the same content) and
# drops it on the editor; answers when the page shows either the embed or a refusal, with the time
# from the drop.
DROP = """
const [size, name, done] = arguments;
const editor = document.querySelector(".wiki-page .rich-text");
const content = new Uint8Array(size);
for (let at = 0; at < size; at += 65536) crypto.getRandomValues(content.subarray(at, at + 65536));
const file = new File([content], name, { type: "application/octet-stream" });
// WebKit hands a file made in the page to its network process when its size is first asked, which
// for 101 MiB takes over a second; a file dropped from the desktop has its size at once. The file
// is made whole here, so that the time from the drop is the page's own.
if (file.size !== size) return done({ refused: false, ms: -1 });
const box = editor.getBoundingClientRect();
const data = new DataTransfer();
data.items.add(file);
const event = new Event("drop", { bubbles: true, cancelable: true });
Object.defineProperty(event, "dataTransfer", { value: data });
Object.defineProperty(event, "clientX", { value: box.left + 20 });
Object.defineProperty(event, "clientY", { value: box.top + 10 });
const refused = () => [...document.querySelectorAll(".toast-error .toast-text")]
  .some((notice) => notice.textContent.includes(name));
const embedded = () => [...document.querySelectorAll(".rich-text .attachment-chip-name")]
  .some((chip) => chip.textContent === name);
const started = performance.now();
editor.dispatchEvent(event);
const wait = () => {
  if (refused()) return done({ refused: true, ms: performance.now() - started });
  if (embedded()) return done({ refused: false, ms: performance.now() - started });
  setTimeout(wait, 5);
};
wait();
"""


def main():
    tessel = os.path.abspath(sys.argv[1])
    sizes = ([float(size) for size in sys.argv[sys.argv.index("--sizes") + 1].split(",")]
             if "--sizes" in sys.argv else [101, 20])
    with launched_app(tessel, "tessel-upload-bench-") as (session, pid, _):
        invoke(session, "run_migration", {"onEvent": "__CHANNEL__:0"})
        project = invoke(session, "create_project", {"name": "Uploads"})["id"]
        invoke(session, "set_project_sections", {"id": project, "sections": ["wiki"]})
        page = invoke(session, "create_wiki_page",
                      {"projectId": project, "parentPageId": "", "title": "Drops"})["id"]
        session.reload()
        session.execute(f"location.hash = '#/project/{project}/wiki/{page}'")
        session.wait_for("return !!document.querySelector('.wiki-page .rich-text')", timeout=30)
        for index, size_mib in enumerate(sizes):
            size = int(size_mib * MIB)
            name = f"drop-{index + 1}-{size_mib:g}-mib.bin"
            time.sleep(1)  # let what the page did before settle
            resident_before, _ = memory(pid)
            reset_peak(pid)
            outcome = session.execute_async(DROP, size, name)
            time.sleep(0.5)
            resident_after, peak = memory(pid)
            raised = peak - resident_before
            what = "refused" if outcome["refused"] else "stored"
            say(f"drop of {size_mib:g} MiB ({what} after {outcome['ms']:.0f} ms): the app's "
                f"peak memory rose by {raised / MIB:.1f} MiB = {raised / size:.2f}x the file; "
                f"resident after: {(resident_after - resident_before) / MIB:+.1f} MiB "
                f"({resident_after / MIB:.0f} MiB in all)")
            if size > BOUND and not outcome["refused"]:
                say("  a file over the bound was stored")
    return 0


if __name__ == "__main__":
    sys.exit(main())
