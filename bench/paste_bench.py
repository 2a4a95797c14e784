"""What pasting files copied in another program costs the app: the real window under Xvfb, another
X client (desktop_source_probe) owning the clipboard with a file manager's copy, and Ctrl+V pressed
on the X server (a probe, not a timed test). For each paste the app's own process and its web
process (the page) are watched through /proc (their peak resident memory reset before), and three
waits are kept while the files are stored, each asked again 10 ms after its answer:
- the app's main loop (GTK's, which draws the window and runs the shell): the probe asks the
  window's X client whether it answers (_NET_WM_PING), which only that loop answers;
- a call from the page through the command channel, which waits on the page's thread and the
  app's main loop both;
- the page's own thread: how late a timer of the page runs; and of that, how long after the key
  the page was handed the paste event (WebKit reads the clipboard for it first, holding the
  page's thread) and how long the page's handlers of the event took. Each figure is printed
as a ratio against the baseline of the same run, a paste of one 6-byte file:
- copied entries of a 6-byte file (2,000 by default);
- a few distinct large files (90 MiB each by default);
- with --over-bound, 20,001 entries, refused whole.

    python3 on_screen.py python3 paste_bench.py PATH/TO/tessel PATH/TO/desktop_source_probe
        [--entries 2000] [--large 5] [--large-mib 90] [--over-bound]
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_probe import (MIB, invoke, launched_app, memory, reset_peak, say,  # noqa: E402
                       web_process)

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


def paste(session, pids, probe, paths, expect_embeds, refused=False):
    """Pastes `paths` as a file manager's copy; answers [the peak rise in bytes of each of `pids`,
    the longest wait in ms, the page thread's longest stall in ms, seconds until the page showed
    the outcome]."""
    with tempfile.NamedTemporaryFile("w", suffix=".list", delete=False) as listing:
        listing.write("\n".join(paths) + "\n")
    source = subprocess.Popen([probe, "files", "@" + listing.name], stdout=subprocess.PIPE,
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
        started = time.monotonic()
        subprocess.run(["xdotool", "key", "ctrl+v"], check=True)
        while True:
            state = session.execute(COUNT, EDITOR)
            if (state["refused"] if refused else state["embeds"] >= before + expect_embeds):
                break
            if time.monotonic() - started > 600:
                raise RuntimeError(f"the paste never showed ({state})")
            time.sleep(0.05)
        took = time.monotonic() - started
        longest, stall, timed = session.execute(
            "window.__watching = false;"
            "return [window.__longest, window.__pageLongest, window.__paste];")
        say(f"  (the paste event came {timed['event'] - timed['key']:.0f} ms after the key; its "
            f"handlers took {timed['handled'] - timed['event']:.0f} ms, of which "
            f"{timed.get('reads', 0):.0f} ms in WebKit's reads of the clipboard's data)")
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


def main():
    tessel = os.path.abspath(sys.argv[1])
    probe = os.path.abspath(sys.argv[2])
    entries = (int(sys.argv[sys.argv.index("--entries") + 1])
               if "--entries" in sys.argv else 2000)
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
        with launched_app(tessel, "tessel-paste-bench-") as (session, pid, _):
            invoke(session, "run_migration", {"onEvent": "__CHANNEL__:0"})
            project = invoke(session, "create_project", {"name": "Pastes"})["id"]
            invoke(session, "set_project_sections", {"id": project, "sections": ["wiki"]})
            page = invoke(session, "create_wiki_page",
                          {"projectId": project, "parentPageId": "", "title": "Pastes"})["id"]
            session.reload()
            session.execute(f"location.hash = '#/project/{project}/wiki/{page}'")
            session.wait_for(f"return !!document.querySelector({EDITOR!r})", timeout=60)
            session.execute("const e = document.querySelector(arguments[0]); e.focus();"
                            "const s = getSelection(); s.selectAllChildren(e); s.collapseToEnd();",
                            EDITOR)
            subprocess.run(["xdotool", "mousemove", "640", "300"], check=True)

            pids = [pid, web_process(pid)]
            if pids[1] is None:
                raise RuntimeError("no web process found")
            base_rises, base_wait, base_stall, base_loop, base_took = paste(
                session, pids, probe, [six], 1)
            base_rises = [max(rise, MIB) for rise in base_rises]
            say(f"baseline, one 6-byte file: peak memory of the app +{base_rises[0] / MIB:.1f} "
                f"MiB, of the page +{base_rises[1] / MIB:.1f} MiB (each at least 1 MiB taken); "
                f"longest wait: of the app's main loop {base_loop:.0f} ms, of a call from the "
                f"page {base_wait:.0f} ms, of the page's own thread {base_stall:.0f} ms; shown "
                f"after {base_took:.1f} s")
            cases = [
                (f"{entries} entries of a 6-byte file", [six] * entries, entries, False),
                (f"{large} files of {large_mib} MiB", big, large, False),
            ]
            if "--over-bound" in sys.argv:
                cases.append(("20,001 entries (over the bound)", [six] * 20001, 0, True))
            for name, paths, embeds, refused in cases:
                rises, wait, stall, loop, took = paste(session, pids, probe, paths, embeds,
                                                       refused)
                ratio = lambda figure, base: f"{figure / max(base, 1):.2f}x"  # noqa: E731
                say(f"{name}: peak memory of the app +{rises[0] / MIB:.1f} MiB = "
                    f"{ratio(rises[0], base_rises[0])} the baseline, of the page "
                    f"+{rises[1] / MIB:.1f} MiB = {ratio(rises[1], base_rises[1])}; longest wait: "
                    f"of the app's main loop {loop:.0f} ms = {ratio(loop, base_loop)}, of a call "
                    f"from the page {wait:.0f} ms = {ratio(wait, base_wait)}, of the page's own "
                    f"thread {stall:.0f} ms = {ratio(stall, base_stall)}; shown after {took:.1f} s")
    finally:
        for path in [six, *big]:
            os.unlink(path)
        os.rmdir(files)
    return 0


if __name__ == "__main__":
    sys.exit(main())
