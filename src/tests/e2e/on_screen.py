"""Runs a command on an Xvfb display of its own and ends with the command's status: DISPLAY names
the display, which ends with the command. Unlike xvfb-run -a, commands started side by side (as
CTest runs the window's tests) never land on one display.

    python3 on_screen.py COMMAND [ARGUMENT...]
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import VirtualScreen  # noqa: E402


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    screen = VirtualScreen(width=1280, height=1024)
    try:
        env = dict(os.environ, DISPLAY=screen.display)
        env.pop("XAUTHORITY", None)  # the display asks for no key
        return subprocess.run(sys.argv[1:], env=env).returncode
    finally:
        screen.stop()


if __name__ == "__main__":
    sys.exit(main())
