"""What the probes of the app share: the app launched through WebDriver in a home of its own with
its process id known, calls made as the page makes them (the e2e tests' own invoke), and the
memory of a process read through /proc (its peak resident memory reset before each measure)."""

import contextlib
import os
import shutil
import sys
import tempfile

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


def web_process(pid):
    """The web process serving the app `pid`: a descendant named after WebKit's web process."""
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
    waiting = [pid]
    while waiting:
        for child in children.get(waiting.pop(), []):
            try:
                with open(f"/proc/{child}/comm") as comm:
                    if comm.read().startswith("WebKitWebProces"):
                        return child
            except OSError:
                continue
            waiting.append(child)
    return None
