"""What the probes of the app share: the app launched through WebDriver in a home of its own with
its process id known, calls made as the page makes them (the e2e tests' own invoke), and the
memory of a process read through /proc (its peak resident memory reset before each measure)."""

import contextlib
import mmap
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "tests",
                                "e2e"))
from page_test import invoke  # noqa: E402,F401
from webdriver import Driver, Session, launcher_env  # noqa: E402

MIB = 1 << 20


def say(text):
    print(text, flush=True)


@contextlib.contextmanager
def launched_app(tessel, prefix):
    """Launches `tessel` in a new home under a temporary folder and waits for its page; yields
    [the session, the app's process id, the home]. Everything is stopped and removed after."""
    work = tempfile.mkdtemp(prefix=prefix)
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
            with open(pid_file) as pid_text:
                pid = int(pid_text.read())
            yield session, pid, home
            session.delete()
        finally:
            driver.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)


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
    """Makes the peak resident memory start again from what is resident now."""
    with open(f"/proc/{pid}/clear_refs", "w") as refs:
        refs.write("5")


def descendants(pid):
    """The processes started by the process `pid`, and by those, and so on."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found = []
    waiting = [pid]
    while waiting:
        for child in children.get(waiting.pop(), []):
            found.append(child)
            waiting.append(child)
    return found


def web_processes(pid):
    """The web processes serving the app `pid`: its descendants named after WebKit's web process."""
    found = []
    for child in descendants(pid):
        try:
            with open(f"/proc/{child}/comm") as comm:
                if comm.read().startswith("WebKitWebProces"):
                    found.append(child)
        except OSError:
            continue
    return found


def web_process(pid):
    """The web process serving the app `pid`, or None."""
    found = web_processes(pid)
    return found[0] if found else None


def stat_minor_faults(text):
    """The minor faults in the text of a /proc stat file (a process's or a thread's)."""
    return int(text.rsplit(")", 1)[1].split()[7])


def minor_faults(pid):
    """How many times the process `pid` has touched a page the kernel had to give it first."""
    with open(f"/proc/{pid}/stat") as stat:
        return stat_minor_faults(stat.read())


def tree_minor_faults(pid):
    """The minor faults of the process `pid` and of every process it started that still runs."""
    total = 0
    for process in [pid, *descendants(pid)]:
        with contextlib.suppress(OSError, ValueError, IndexError):
            total += minor_faults(process)
    return total


def thread_minor_faults(pid):
    """[(process name, thread name, minor faults)] for each thread of the process `pid` and of every
    process it started, most faults first."""
    found = []
    for process in [pid, *descendants(pid)]:
        with contextlib.suppress(OSError):
            with open(f"/proc/{process}/comm") as comm:
                name = comm.read().strip()
            for thread in os.listdir(f"/proc/{process}/task"):
                with contextlib.suppress(OSError, ValueError, IndexError):
                    with open(f"/proc/{process}/task/{thread}/stat") as stat:
                        text = stat.read()
                    thread_name = text.split("(", 1)[1].rsplit(")", 1)[0]
                    found.append((name, thread_name, stat_minor_faults(text)))
    return sorted(found, key=lambda row: -row[2])


def fresh_page_cost(pages=8192):
    """This machine's cost in seconds of a process's first touch of one page of fresh memory: the
    time to write one byte to each page of a new mapping, less the same writes once the pages are
    there. Virtual machines can make it many times a bare machine's."""
    size = pages * mmap.PAGESIZE
    costs = []
    for _ in range(3):
        with mmap.mmap(-1, size) as fresh:
            started = time.perf_counter()
            for offset in range(0, size, mmap.PAGESIZE):
                fresh[offset] = 1
            first = time.perf_counter() - started
            started = time.perf_counter()
            for offset in range(0, size, mmap.PAGESIZE):
                fresh[offset] = 2
            again = time.perf_counter() - started
        costs.append(max(first - again, 0.0) / pages)
    return min(costs)
