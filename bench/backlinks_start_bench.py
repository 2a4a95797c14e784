"""The first find_wiki_backlinks of a start, alone (page_bench's realistic part measures it beside
the board, at far greater length): on the realistic folders (support/data_folder.hpp, written by
page_folder) of each size, several starts of the real window, each asking find_wiki_backlinks
once the backend's background fill has ended, and as many asking at the interactive mark; each
first call against the warm calls of its own start, with the load average.

    python3 on_screen.py python3 backlinks_start_bench.py PATH/TO/tessel
        --folder-writer PATH/TO/page_folder [--runs N] [--sizes 10000,50000] [--folder-cache DIR]
"""

import os
import shutil
import sys
import tempfile

import page_bench
from page_bench import INVOKE, SHOWN, Driver, Session, backlinks_line, backlinks_start, say


def first_page(driver, tessel):
    """The first wiki page of the first listed project that has one, as page_bench asks it."""
    session = Session(driver, tessel, ["--automation"])
    try:
        session.wait_for_load(SHOWN, "tessel:interactive")
        for project in session.execute_async(INVOKE, "list_projects", {}):
            pages = session.execute_async(INVOKE, "list_wiki_pages", {"projectId": project["id"]})
            if pages:
                return pages[0]["id"]
        raise RuntimeError("no wiki page in the folder")
    finally:
        session.delete()


def main():
    tessel = os.path.abspath(sys.argv[1])
    argument = lambda name, default: (sys.argv[sys.argv.index(name) + 1] if name in sys.argv
                                      else default)
    runs = int(argument("--runs", "5"))
    sizes = [int(size) for size in argument("--sizes", "10000").split(",")]
    writer = argument("--folder-writer", None)
    if writer is None:
        say("--folder-writer PATH/TO/page_folder is needed")
        return 2
    if "--folder-cache" in sys.argv:
        page_bench.FOLDER_CACHE[0] = os.path.abspath(argument("--folder-cache", None))
    work = tempfile.mkdtemp(prefix="tessel-backlinks-bench-")
    try:
        page_bench.load_line("before")
        for tasks in sizes:
            home, _ = page_bench.realistic_home(work, tessel, writer, tasks)
            driver = Driver(page_bench.launcher_env(home), os.path.join(work, f"webdriver-{tasks}.log"))
            try:
                page = first_page(driver, tessel)
                after_fill, at_interactive = [], []
                for _ in range(runs):
                    for after, figures in ((True, after_fill), (False, at_interactive)):
                        result, session = backlinks_start(driver, tessel, page, after)
                        session.delete()
                        figures.append(result)
            finally:
                driver.stop()
            folder = f"realistic folder of {tasks:,} tasks"
            say(backlinks_line(folder, after_fill, True))
            say(backlinks_line(folder, at_interactive, False))
        page_bench.load_line("after")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
