"""Checks that the application's layers include only downward.

No file outside the desktop layer (src/shell and its tests) includes GTK or WebKit; the command
kernel (src/command) includes no command area, no registry, no shell and nothing of the
application (src/app); a command area (src/commands/<area>) includes no other area, no registry and
no shell; the registry includes no shell; below start-up nothing includes it. An area's
<area>_commands.cpp holds its declaration tables only: what a command runs lives in <area>_api, so
that file has no anonymous namespace of helpers.
Usage: layering_test.py SRC_FOLDER
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)
DESKTOP = ("gtk/", "gdk/", "webkit2/", "webkit/", "jsc/")
ANONYMOUS_NAMESPACE = re.compile(r"^\s*namespace\s*\{", re.MULTILINE)


def refusals(source: pathlib.Path) -> list[str]:
    found = []
    for path in sorted(source.rglob("*")):
        if path.suffix not in (".cpp", ".hpp"):
            continue
        relative = path.relative_to(source).as_posix()
        parts = relative.split("/")
        text = path.read_text(encoding="utf-8")
        if (parts[0] == "commands" and parts[-1].endswith("_commands.cpp")
                and ANONYMOUS_NAMESPACE.search(text)):
            found.append(f"{relative} defines functions of its own: move them into "
                         f"{parts[1]}_api and keep only the declaration tables here")
        for header in INCLUDE.findall(text):
            in_shell = parts[0] == "shell" or parts[:2] == ["tests", "shell"] or parts[:2] == [
                "tests", "e2e"]
            if header.startswith(DESKTOP) and not in_shell:
                found.append(f"{relative} includes {header} outside the desktop layer")
            if parts[0] == "command" and header.startswith(
                    ("commands/", "command_registry/", "shell/", "app/")):
                found.append(f"the command kernel's {relative} includes {header}")
            if parts[0] == "commands" and len(parts) > 2:
                area = parts[1]
                if header.startswith("commands/") and not header.startswith(f"commands/{area}/"):
                    found.append(f"area {area}'s {relative} includes another area's {header}")
                if header.startswith(("command_registry/", "shell/")):
                    found.append(f"area {area}'s {relative} includes {header}")
            if parts[0] == "command_registry" and header.startswith("shell/"):
                found.append(f"the registry's {relative} includes {header}")
            if parts[0] in ("app", "command", "commands", "command_registry") and (
                    header == "app/startup.hpp") and relative != "app/startup.cpp":
                found.append(f"{relative} includes start-up, which sits above it")
    return found


def main() -> int:
    found = refusals(pathlib.Path(sys.argv[1]))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
