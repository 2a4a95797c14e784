"""One Tessel per settings folder and one process per data folder, as processes on a session bus
of the test's own:
- a second start with the same HOME shows the running window (hidden first) and ends with status
  0, writing nothing;
- a start under another HOME whose settings name the same data folder ends with status 1 and its
  line, writing nothing; so does a start under automation, which never joins another;
- Quit, asked for over the bus, ends the first one with status 0.

    python3 on_screen.py python3 instance_test.py PATH/TO/tessel
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import Checks, session_bus, snapshot, tessel_windows  # noqa: E402

check = Checks()


def folder_held(path, pid):
    """Whether process `pid` holds the lock on the data folder. Read from /proc/locks rather than
    tried: a try takes the lock for a moment, and a Tessel starting in that moment is refused."""
    try:
        inode = os.stat(path).st_ino
    except FileNotFoundError:
        return False
    with open("/proc/locks") as locks:
        for line in locks:
            # "1: FLOCK  ADVISORY  WRITE 4242 00:2f:1234 0 EOF"; a waiter's line has "->" second.
            fields = line.split()
            if (len(fields) > 5 and fields[1] == "FLOCK" and fields[4] == str(pid)
                    and fields[5].rsplit(":", 1)[-1] == str(inode)):
                return True
    return False


def tessel_env(base, home):
    env = dict(base, HOME=home, GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")
    return env


def bus_names(env):
    listed = subprocess.run(
        ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
         "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.ListNames"],
        env=env, capture_output=True, text=True, timeout=10)
    return [name.strip(" '") for name in listed.stdout.strip("()[], \n").split(",")]


def main():
    tessel = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="tessel-instance-")
    first = None
    with session_bus(work) as base:
        try:
            home = os.path.join(work, "home")
            os.mkdir(home)
            data_dir = os.path.join(home, "Library", "Application Support", "hearthdesk")

            first = subprocess.Popen([tessel], env=tessel_env(base, home), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            deadline = time.monotonic() + 30
            while (not folder_held(data_dir, first.pid) and first.poll() is None
                   and time.monotonic() < deadline):
                time.sleep(0.05)
            check(folder_held(data_dir, first.pid), "the first Tessel holds its data folder")
            names = [name for name in bus_names(base) if name.startswith("app.tessel.desktop.")]
            check(len(names) == 1, f"the first Tessel owns its name on the session bus ({names})")
            while not tessel_windows(base) and first.poll() is None and time.monotonic() < deadline:
                time.sleep(0.05)
            time.sleep(1)  # the page's first commands write nothing, but let them finish

            # The same HOME again: the running one is asked to show its window, hidden here first.
            windows = tessel_windows(base)
            check(len(windows) == 1, f"the first Tessel shows one window ({windows})")
            if first.poll() is not None:
                check(False, f"the first Tessel is still running (it ended with {first.returncode})")
                return 1
            for window in windows:
                subprocess.run(["xdotool", "windowunmap", "--sync", window], env=base, timeout=10)
            check(tessel_windows(base) == [], "its window is hidden")
            before = snapshot(home)
            second = subprocess.run([tessel], env=tessel_env(base, home), stdin=subprocess.DEVNULL,
                                    capture_output=True, text=True, timeout=30)
            check(second.returncode == 0 and second.stderr == "",
                  f"a second start shows the first window and ends with 0 "
                  f"({second.returncode}, {second.stderr!r})")
            check(first.poll() is None, "the first Tessel keeps running")
            deadline = time.monotonic() + 10
            while tessel_windows(base) != windows and time.monotonic() < deadline:
                time.sleep(0.05)
            check(tessel_windows(base) == windows, "the first Tessel shows its window again")
            check(snapshot(home) == before, "the second start writes nothing")

            # Another HOME whose settings name the same data folder: refused before writing.
            other = os.path.join(work, "other")
            other_settings = os.path.join(other, "Library", "Application Support", "hearthdesk")
            os.makedirs(other_settings)
            settings_text = json.dumps({"jsonDataDir": data_dir})
            with open(os.path.join(other_settings, "settings.json"), "w") as settings:
                settings.write(settings_text)
            before = snapshot(home, other)
            refusal = f"Tessel could not start: the data folder {data_dir} is in use by another Tessel"
            for what, args, env_home in (("another HOME", [], other),
                                         ("automation", ["--automation"], home)):
                refused = subprocess.run([tessel, *args], env=tessel_env(base, env_home),
                                         stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                         timeout=30)
                check(refused.returncode == 1 and refused.stderr.splitlines() == [refusal],
                      f"a start with {what} on the same data folder is refused with 1 and its line "
                      f"({refused.returncode}, {refused.stderr!r})")
            check(snapshot(home, other) == before, "the refused starts write nothing")

            # Quit over the bus ends the first one as closing its window does.
            path = "/" + names[0].replace(".", "/") if names else "/"
            subprocess.run(["gdbus", "call", "--session", "--dest", names[0] if names else "none",
                            "--object-path", path, "--method", "org.gtk.Actions.Activate", "quit",
                            "[]", "{}"], env=base, capture_output=True, timeout=10)
            try:
                status = first.wait(timeout=20)
            except subprocess.TimeoutExpired:
                status = None
            check(status == 0, f"Quit ends the first Tessel with status 0 (got {status})")
        finally:
            if first is not None and first.poll() is None:
                first.kill()
                first.wait()
            if first is not None and first.stderr is not None:
                errors = first.stderr.read().decode(errors="replace")
                if errors:
                    print(f"first Tessel's standard error:\n{errors}")
    if check.failures:
        print(f"work folder kept: {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
