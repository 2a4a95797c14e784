"""Installing Tessel into a fresh prefix: the program, a desktop entry that desktop-file-validate
accepts and that names the installed program, and the icon in every hicolor size.

    python3 install_test.py BUILD_FOLDER
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import Checks  # noqa: E402

SIZES = (16, 24, 32, 48, 64, 128, 256, 512)

check = Checks()


def png_size(path):
    with open(path, "rb") as png:
        header = png.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def main():
    build = os.path.abspath(sys.argv[1])
    prefix = tempfile.mkdtemp(prefix="tessel install ")
    try:
        installed = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                                   capture_output=True, text=True, timeout=60)
        check(installed.returncode == 0, f"cmake --install succeeds ({installed.stderr!r})")
        program = os.path.join(prefix, "bin", "tessel")
        check(os.access(program, os.X_OK), "the program is installed")

        entry = os.path.join(prefix, "share", "applications", "tessel.desktop")
        check(os.path.isfile(entry), "the desktop entry is installed")
        if os.path.isfile(entry):
            valid = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
            check(valid.returncode == 0 and valid.stdout.strip() == "",
                  f"desktop-file-validate accepts it ({valid.stdout!r})")
            with open(entry) as text:
                lines = text.read().splitlines()
            check(f'Exec="{program}"' in lines and f"TryExec={program}" in lines,
                  f"it starts the installed program, its path quoted ({lines})")
            check("Icon=tessel" in lines, "it names the icon")

        icons = os.path.join(prefix, "share", "icons", "hicolor")
        for size in SIZES:
            path = os.path.join(icons, f"{size}x{size}", "apps", "tessel.png")
            check(os.path.isfile(path) and png_size(path) == (size, size),
                  f"the {size}x{size} icon is installed at its size")
        check(os.path.isfile(os.path.join(icons, "scalable", "apps", "tessel.svg")),
              "the scalable icon is installed")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
