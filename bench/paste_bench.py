"""What pasting files copied in another program costs the app: the real window under Xvfb, another
X client (desktop_source_probe) owning the clipboard with a file manager's copy, and Ctrl+V pressed
on the X server (a probe, not a timed test). For each paste the app's own process and its web
process (the page) are watched through /proc (their peak resident memory reset before), and three
waits are kept while the files are stored and the note that embeds them is saved, each asked again
10 ms after its answer:
- the app's main loop (GTK's, which draws the window and runs the shell): the probe asks the
  window's X client whether it answers (_NET_WM_PING), which only that loop answers;
- a call from the page through the command channel, which waits on the page's thread and the
  app's main loop both;
- the page's own thread: how late a timer of the page runs; and of that, how long after the key
  the page was handed the paste event (WebKit reads the clipboard for it first, holding the
  page's thread) and how long the page's handlers of the event took; a paste of copied files the
  page takes at its key has no paste event at all. Each figure is printed as a ratio against the
  baseline of the same run, a paste of one 6-byte file, each case pasted into a new note of its
  own:
- copied entries of a 6-byte file (2,000 by default; --entries takes a list, e.g. 2000,20000);
- a few distinct large files (90 MiB each by default);
- with --edit, a plain edit of the note of the most entries and its save, no paste: what the
  note's size costs, to tell from what the paste costs;
- with --over-bound, 20,001 entries, refused whole;
- with --drop N, a drag of N entries from another program's window dropped on a new note.
Each peak is counted from what is resident before its case, so a case after a larger one may reuse
memory the app kept from it: for one case's own figure, run it as the first large case (--large 0
leaves the large files out).

    python3 on_screen.py python3 paste_bench.py PATH/TO/tessel PATH/TO/desktop_source_probe
        [--entries 2000[,20000...]] [--large 5] [--large-mib 90] [--edit] [--over-bound]
        [--drop 20000]
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_probe import (MIB, invoke, launched_app, memory, reset_peak, say,  # noqa: E402
                       web_process)
from desktop_files_test import drag, page_origin  # noqa: E402

EDITOR = ".wiki-page .content-tree:not(.content-loading) .rich-text"

# Calls a cheap command every 10 ms and keeps the longest wait for an answer in window.__longest;
# and keeps in window.__pageLongest the longest the page's own thread was late for a 10 ms timer,
# which tells a wait of the page's own work from a wait of the window's main thread.
WATCH = """
window.__longest = 0;
window.__pageLongest = 0;
window.__watching = true;
const tick = () => {
  if (!window.__watching) return;
  const started = performance.now();
  window.tessel.invoke("list_projects", {}).finally(() => {
    window.__longest = Math.max(window.__longest, performance.now() - started);
    setTimeout(tick, 10);
  });
};
const beat = (due) => {
  if (!window.__watching) return;
  window.__pageLongest = Math.max(window.__pageLongest, performance.now() - due);
  const next = performance.now();
  setTimeout(() => beat(next), 0);
};
tick();
beat(performance.now());
window.__paste = {};
if (!window.__pasteTimed) {
  window.__pasteTimed = true;
  addEventListener("keydown", () => { window.__paste.key = performance.now(); }, true);
  addEventListener("paste", () => { window.__paste.event = performance.now(); }, true);
  addEventListener("paste", () => { window.__paste.handled = performance.now(); });
  const timed = (read) => function (...args) {
    const started = performance.now();
    try {
      return read.apply(this, args);
    } finally {
      window.__paste.reads = (window.__paste.reads ?? 0) + performance.now() - started;
    }
  };
  DataTransfer.prototype.getData = timed(DataTransfer.prototype.getData);
  for (const name of ["types", "files", "items"]) {
    const own = Object.getOwnPropertyDescriptor(DataTransfer.prototype, name);
    Object.defineProperty(DataTransfer.prototype, name, { ...own, get: timed(own.get) });
  }
}
"""

COUNT = """
return {
  embeds: document.querySelectorAll(arguments[0] + ' .attachment-chip, ' + arguments[0]
    + ' .attachment-image').length,
  refused: [...document.querySelectorAll('.toast-error .toast-text')]
    .some((n) => n.textContent.includes('at once is more than')),
};
"""


WINDOWS = {}


def window_of(pid):
    """The X window of the app's window, whose main loop answers the pinger: the one found at the
    first paste, as windows the app opens later (a notice's) may be gone by the next."""
    if pid not in WINDOWS:
        found = subprocess.run(["xdotool", "search", "--pid", str(pid)], check=True,
                               capture_output=True, text=True).stdout.split()
        WINDOWS[pid] = found[-1]
    return WINDOWS[pid]


def saved_after(record, since, timeout=300):
    """Waits until the note's record file was written after `since` (its modification time then)
    and has not changed for a second since: the note's save after the paste has ended."""
    deadline = time.monotonic() + timeout
    last, steady = since, time.monotonic()
    while time.monotonic() < deadline:
        now = os.stat(record).st_mtime_ns if os.path.exists(record) else None
        if now != last:
            last, steady = now, time.monotonic()
        elif now != since and time.monotonic() - steady >= 1:
            return
        time.sleep(0.1)
    raise RuntimeError("the note was never saved")


def paste(session, pids, probe, paths, expect_embeds, record, refused=False, drop_at=None):
    """Pastes `paths` as a file manager's copy (or, with `drop_at`, drags them from another
    program's window and drops them at that point of the screen) and waits for the note's save;
    answers [the peak rise in bytes of each of `pids`, the longest wait in ms, the page thread's
    longest stall in ms, the main loop's longest wait in ms, seconds until the page showed the
    outcome]."""
    with tempfile.NamedTemporaryFile("w", suffix=".list", delete=False) as listing:
        listing.write("\n".join(paths) + "\n")
    mode = ["drag", "1100", "860"] if drop_at else ["files"]
    source = subprocess.Popen([probe, *mode, "@" + listing.name], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    try:
        if source.stdout.readline().strip() != "ready":
            raise RuntimeError("the probe did not start")
        before = session.execute(COUNT, EDITOR)["embeds"]
        time.sleep(1)
        resident_before = [memory(pid)[0] for pid in pids]
        for pid in pids:
            reset_peak(pid)
        pinger = subprocess.Popen([probe, "ping", window_of(pids[0])], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
        if pinger.stdout.readline().strip() != "ready":
            raise RuntimeError("the pinger did not start")
        session.execute(WATCH)
        written = os.stat(record).st_mtime_ns if os.path.exists(record) else None
        started = time.monotonic()
        if drop_at:
            drag((1150, 900), drop_at)
        else:
            subprocess.run(["xdotool", "key", "ctrl+v"], check=True)
        while True:
            state = session.execute(COUNT, EDITOR)
            if (state["refused"] if refused else state["embeds"] >= before + expect_embeds):
                break
            if time.monotonic() - started > 600:
                raise RuntimeError(f"the paste never showed ({state})")
            time.sleep(0.05)
        took = time.monotonic() - started
        if not refused:
            saved_after(record, written)
        longest, stall, timed = session.execute(
            "window.__watching = false;"
            "return [window.__longest, window.__pageLongest, window.__paste];")
        if "event" in timed:
            say(f"  (the paste event came {timed['event'] - timed['key']:.0f} ms after the key; "
                f"its handlers took {timed['handled'] - timed['event']:.0f} ms, of which "
                f"{timed.get('reads', 0):.0f} ms in WebKit's reads of the clipboard's data)")
        elif not drop_at:
            say("  (no paste event: the paste was taken at its key, WebKit never read the list)")
        pinger.terminate()
        main_loop = float(pinger.communicate(timeout=10)[0].split()[-1])
        rises = [memory(pid)[1] - before for pid, before in zip(pids, resident_before)]
        held = memory(pids[0])[0] - resident_before[0]
        say(f"  (the app's resident memory after the paste: {held / MIB:+.1f} MiB)")
        return rises, longest, stall, main_loop, took
    finally:
        source.terminate()
        source.wait(timeout=10)
        os.unlink(listing.name)


def edit(session, pids, record):
    """Types one letter at the end of the note and waits for its save; answers the peak rise in
    bytes of each of `pids`."""
    time.sleep(1)
    written = os.stat(record).st_mtime_ns
    for pid in pids:
        reset_peak(pid)
    before = [memory(pid)[0] for pid in pids]
    subprocess.run(["xdotool", "key", "End", "type", "x"], check=True)
    saved_after(record, written)
    return [memory(pid)[1] - resident for pid, resident in zip(pids, before)]


def record_file(home, page):
    """The record file of the wiki page `page` in the data folder under `home`."""
    for folder, _, names in os.walk(home):
        if f"{page}.json" in names:
            return os.path.join(folder, f"{page}.json")
    raise RuntimeError(f"no record file for the page {page}")


def new_note(session, home, project, title):
    """Opens a new wiki page of the project with the caret in its empty note; answers its record
    file."""
    page = invoke(session, "create_wiki_page",
                  {"projectId": project, "parentPageId": "", "title": title})["id"]
    session.execute(f"location.hash = '#/project/{project}/wiki/{page}'")
    session.wait_for("return !!document.querySelector(arguments[0]) && !document.querySelector("
                     "arguments[0] + ' .attachment-chip, ' + arguments[0] + ' .attachment-image')",
                     EDITOR, timeout=60)
    session.execute("const e = document.querySelector(arguments[0]); e.focus();"
                    "const s = getSelection(); s.selectAllChildren(e); s.collapseToEnd();",
                    EDITOR)
    return record_file(home, page)


def main():
    tessel = os.path.abspath(sys.argv[1])
    probe = os.path.abspath(sys.argv[2])
    entries = ([int(count) for count in sys.argv[sys.argv.index("--entries") + 1].split(",")]
               if "--entries" in sys.argv else [2000])
    drop = int(sys.argv[sys.argv.index("--drop") + 1]) if "--drop" in sys.argv else 0
    large = int(sys.argv[sys.argv.index("--large") + 1]) if "--large" in sys.argv else 5
    large_mib = (int(sys.argv[sys.argv.index("--large-mib") + 1])
                 if "--large-mib" in sys.argv else 90)
    files = tempfile.mkdtemp(prefix="tessel-paste-bench-files-")
    six = os.path.join(files, "six.txt")
    with open(six, "wb") as out:
        out.write(b"six by")
    big = []
    for index in range(large):
        path = os.path.join(files, f"large-{index}.bin")
        with open(path, "wb") as out:
            chunk = os.urandom(MIB)
            for _ in range(large_mib):
                out.write(chunk[:-8] + index.to_bytes(8, "little"))
                chunk = chunk[1:] + chunk[:1]
        big.append(path)
    try:
        with launched_app(tessel, "tessel-paste-bench-") as (session, pid, home):
            invoke(session, "run_migration", {"onEvent": "__CHANNEL__:0"})
            project = invoke(session, "create_project", {"name": "Pastes"})["id"]
            invoke(session, "set_project_sections", {"id": project, "sections": ["wiki"]})
            invoke(session, "create_wiki_page",
                   {"projectId": project, "parentPageId": "", "title": "Pastes"})
            session.reload()
            session.wait_for("return document.readyState === 'complete' && !!window.tessel")
            record = new_note(session, home, project, "One file")
            origin = page_origin(session)
            box = session.execute("const b = document.querySelector(arguments[0])"
                                  ".getBoundingClientRect(); return [b.left, b.top];", EDITOR)
            inside = (int(origin[0] + box[0] + 40), int(origin[1] + box[1] + 12))
            subprocess.run(["xdotool", "mousemove", *map(str, inside)], check=True)

            pids = [pid, web_process(pid)]
            if pids[1] is None:
                raise RuntimeError("no web process found")
            base_rises, base_wait, base_stall, base_loop, base_took = paste(
                session, pids, probe, [six], 1, record)
            base_rises = [max(rise, MIB) for rise in base_rises]
            say(f"baseline, one 6-byte file: peak memory of the app +{base_rises[0] / MIB:.1f} "
                f"MiB, of the page +{base_rises[1] / MIB:.1f} MiB (each at least 1 MiB taken); "
                f"longest wait: of the app's main loop {base_loop:.0f} ms, of a call from the "
                f"page {base_wait:.0f} ms, of the page's own thread {base_stall:.0f} ms; shown "
                f"after {base_took:.1f} s")
            cases = [(f"{count} entries of a 6-byte file", [six] * count, count, False, False)
                     for count in entries]
            if large:
                cases.append((f"{large} files of {large_mib} MiB", big, large, False, False))
            if "--over-bound" in sys.argv:
                cases.append(("20,001 entries (over the bound)", [six] * 20001, 0, True, False))
            if drop:
                cases.append((f"a drop of {drop} entries", [six] * drop, drop, False, True))
            ratio = lambda figure, base: f"{figure / max(base, 1):.2f}x"  # noqa: E731
            most = max(entries)
            for name, paths, embeds, refused, dropped in cases:
                record = new_note(session, home, project, name)
                subprocess.run(["xdotool", "mousemove", *map(str, inside)], check=True)
                rises, wait, stall, loop, took = paste(session, pids, probe, paths, embeds,
                                                       record, refused, inside if dropped else None)
                say(f"{name}: peak memory of the app +{rises[0] / MIB:.1f} MiB = "
                    f"{ratio(rises[0], base_rises[0])} the baseline, of the page "
                    f"+{rises[1] / MIB:.1f} MiB = {ratio(rises[1], base_rises[1])}; longest wait: "
                    f"of the app's main loop {loop:.0f} ms = {ratio(loop, base_loop)}, of a call "
                    f"from the page {wait:.0f} ms = {ratio(wait, base_wait)}, of the page's own "
                    f"thread {stall:.0f} ms = {ratio(stall, base_stall)}; shown after {took:.1f} s")
                if "--edit" in sys.argv and len(paths) == most and not dropped and not refused:
                    edited = edit(session, pids, record)
                    say(f"  a plain edit and save of that note of {most} embeds, no paste: peak "
                        f"memory of the app +{edited[0] / MIB:.1f} MiB = "
                        f"{ratio(edited[0], base_rises[0])} the baseline, of the page "
                        f"+{edited[1] / MIB:.1f} MiB = {ratio(edited[1], base_rises[1])}")
    finally:
        for path in [six, *big]:
            os.unlink(path)
        os.rmdir(files)
    return 0


if __name__ == "__main__":
    sys.exit(main())
