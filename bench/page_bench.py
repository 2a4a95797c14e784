"""The page's benchmark: the real window under Xvfb, driven through WebDriver (not a timed test).

Prints, each as the median of several runs and as a ratio against its baseline measured in the
same run:
- the frame with 50 projects rendered, from navigation start, against the same frame with none;
- the app interactive from launch, against the window's own start (launch until WebDriver's
  session is ready, which the page cannot make faster).

    xvfb-run -a python3 page_bench.py PATH/TO/tessel [--runs N]
"""

import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "tests",
                                "e2e"))
from webdriver import Driver, Session, launcher_env  # noqa: E402

SHOWN = ("const m = performance.getEntriesByName(arguments[0]);"
         "return m.length ? m[0].startTime : null;")
INVOKE = """
const [name, args, done] = arguments;
window.tessel.invoke(name, args).then(done, (error) => done(String(error)));
"""


def frame_time(session):
    session.execute("location.reload()")
    session.wait_for("return document.readyState === 'complete'")
    return session.wait_for(SHOWN, "tessel:projects-shown", timeout=30)


def main():
    tessel = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 7
    work = tempfile.mkdtemp(prefix="tessel-page-bench-")
    try:
        home = os.path.join(work, "home")
        os.mkdir(home)
        driver = Driver(launcher_env(home), os.path.join(work, "webdriver.log"))
        try:
            launches, interactive = [], []
            for _ in range(max(3, runs // 2)):
                started = time.monotonic()
                session = Session(driver, tessel, ["--automation"])
                ready = time.monotonic()
                session.wait_for(SHOWN, "tessel:interactive", timeout=30)
                shown = time.monotonic()
                launches.append((ready - started) * 1000)
                interactive.append((shown - started) * 1000)
                session.delete()
            session = Session(driver, tessel, ["--automation"])
            session.wait_for(SHOWN, "tessel:interactive", timeout=30)
            empty = [frame_time(session) for _ in range(runs)]
            session.execute_async(INVOKE, "run_migration", {"onEvent": "__CHANNEL__:0"})
            for index in range(50):
                session.execute_async(INVOKE, "create_project", {"name": f"Project {index + 1:02}"})
            full = [frame_time(session) for _ in range(runs)]
            session.delete()
        finally:
            driver.stop()
        load = os.getloadavg()
        frame, baseline = statistics.median(full), statistics.median(empty)
        launch, start = statistics.median(interactive), statistics.median(launches)
        print(f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
        print(f"frame with 50 projects rendered, from navigation start: {frame:.1f} ms, "
              f"{frame / baseline:.2f}x the frame with none ({baseline:.1f} ms)")
        print(f"app interactive, from launch: {launch:.0f} ms, {launch / start:.2f}x the window's "
              f"own start ({start:.0f} ms)")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
