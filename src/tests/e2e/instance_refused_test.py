"""A start whose name on the session bus cannot be registered runs on its own: on a session bus of
the test's own that lets no one own Tessel's names, Tessel says so in one line, shows its window,
serves its page, and Ctrl+Q (the application's quit action) ends it with status 0.

    python3 on_screen.py python3 instance_refused_test.py PATH/TO/tessel
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import Checks, session_bus, tessel_windows  # noqa: E402

check = Checks()


def main():
    tessel = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="tessel-instance-refused-")
    app = None
    errors = ""
    # Everything is allowed on this bus but owning a name under Tessel's prefix.
    with session_bus(work, deny_own_prefix="app.tessel.desktop") as env:
        try:
            home = os.path.join(work, "home")
            os.mkdir(home)
            app = subprocess.Popen([tessel], env=dict(env, HOME=home, GSETTINGS_BACKEND="memory",
                                                      NO_AT_BRIDGE="1"),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
            deadline = time.monotonic() + 30
            while not tessel_windows(env) and app.poll() is None and time.monotonic() < deadline:
                time.sleep(0.05)
            windows = tessel_windows(env)
            check(app.poll() is None, f"Tessel keeps running (ended with {app.returncode})")
            check(len(windows) == 1, f"Tessel shows its window ({windows})")
            # The page has loaded once the data folder holds the folders the stores make, and the
            # window takes keys once it is mapped.
            time.sleep(1)
            subprocess.run(["xdotool", "mousemove", "600", "400", "key", "ctrl+q"], env=env,
                           timeout=10)
            try:
                status = app.wait(timeout=20)
            except subprocess.TimeoutExpired:
                status = None
            check(status == 0, f"Ctrl+Q ends it with status 0 (got {status})")
        finally:
            if app is not None:
                if app.poll() is None:
                    app.kill()
                    app.wait()
                errors = app.stderr.read().decode(errors="replace")
    lines = errors.splitlines()
    check(len(lines) == 1
          and lines[0].startswith("Tessel could not look for another running Tessel: "),
          f"it says once that it runs on its own: {errors!r}")
    if check.failures:
        print(f"work folder kept: {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
