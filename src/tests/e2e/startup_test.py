"""Start-up as a process: a fresh HOME for each case, the exit status and standard error checked.

    python3 on_screen.py python3 startup_test.py PATH/TO/tessel PATH/TO/tessel_without_main_window
"""

import os
import subprocess
import sys
import tempfile

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def run(binary, home, timeout=60, cwd=None, arguments=(), output=False):
    """Runs `binary` with HOME set to `home` (left unset when `home` is None); returns its status
    and standard error, and its standard output too when `output` is set."""
    env = dict(os.environ, GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1")
    env.pop("HOME", None)
    if home is not None:
        env["HOME"] = home
    done = subprocess.run([binary, *arguments], env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=timeout)
    if output:
        return done.returncode, done.stderr.decode(), done.stdout.decode()
    return done.returncode, done.stderr.decode()


def main():
    tessel, without_main = (os.path.abspath(path) for path in sys.argv[1:3])

    with tempfile.TemporaryDirectory() as home:
        # The data folder cannot be made: "Library" is a file.
        open(os.path.join(home, "Library"), "w").close()
        status, errors = run(tessel, home)
        check(status == 1, f"a data folder that cannot be made ends start-up with 1 (got {status})")
        lines = errors.splitlines()
        # The settings cannot be read either, which is a settings problem of its own; no restore
        # ran, so nothing speaks of one.
        check(len(lines) >= 1 and lines[-1].startswith("Tessel could not start: storage: ")
              and "Library" in lines[-1] and not any(line.startswith("restore: ") for line in lines),
              f"it says why: {errors!r}")

    with tempfile.TemporaryDirectory() as home:
        # The settings name a data folder inside a file: no restore ran there, so the one line
        # says why the folder cannot be used.
        settings_dir = os.path.join(home, "Library", "Application Support", "hearthdesk")
        os.makedirs(settings_dir)
        open(os.path.join(home, "a-file"), "w").close()
        with open(os.path.join(settings_dir, "settings.json"), "w") as settings:
            settings.write('{"jsonDataDir": "%s"}' % os.path.join(home, "a-file", "data"))
        status, errors = run(tessel, home)
        lines = errors.splitlines()
        check(status == 1 and len(lines) == 1
              and lines[0].startswith("Tessel could not start: storage: ")
              and "a-file" in lines[0] and "restore" not in errors,
              f"a data folder inside a file ends start-up with 1 and one line: {errors!r}")

    with tempfile.TemporaryDirectory() as home:
        # A settings file that does not decode: one problem line, and start-up goes on to the
        # window step, where this configuration has no window "main".
        settings_dir = os.path.join(home, "Library", "Application Support", "hearthdesk")
        os.makedirs(settings_dir)
        with open(os.path.join(settings_dir, "settings.json"), "w") as settings:
            settings.write("{not json")
        status, errors = run(without_main, home)
        lines = errors.splitlines()
        check(status == 101, f"a configuration without the window main ends with 101 (got {status})")
        check(len(lines) >= 2 and lines[0].startswith("settings: ")
              and lines[0].endswith(" (using defaults where needed)")
              and "settings.json" in lines[0], f"the settings problem comes first: {errors!r}")
        check(any(line.startswith("Failed to setup app: error encountered during setup hook: ")
                  and "no window" in line for line in lines)
              and "Tessel could not start" not in errors,
              f"the set-up failure is reported: {errors!r}")

    # "--help" prints the usage and ends; an argument not understood prints it as a refusal. Neither
    # opens anything: the fresh HOME stays empty.
    cases = [
        (["--automation", "--help"], 0, "stdout"),
        (["--automation", "notes.txt"], 2, "stderr"),
    ]
    for arguments, expected, stream in cases:
        with tempfile.TemporaryDirectory() as home:
            status, errors, printed = run(tessel, home, arguments=arguments, output=True)
            text = printed if stream == "stdout" else errors
            other = errors if stream == "stdout" else printed
            check(status == expected and "--automation" in text and "--inspect" in text
                  and other == "" and os.listdir(home) == [],
                  f"{' '.join(arguments)} ends with {expected}, the usage on {stream} and nothing "
                  f"made (got {status}: {printed!r} {errors!r} {os.listdir(home)})")
            if expected == 2:
                check(text.startswith(f'tessel: unknown argument "{arguments[-1]}"'),
                      f"the refusal names the argument ({text.splitlines()[:1]})")

    for home in ("", None):
        # Without a home folder the settings folder, and so the default data folder, is taken
        # relative to the working folder; start-up goes on to the window step.
        with tempfile.TemporaryDirectory() as work:
            status, errors = run(without_main, home, cwd=work)
            what = "an empty HOME" if home == "" else "no HOME"
            check(status == 101, f"with {what} start-up goes on (got {status}: {errors!r})")
            check(os.path.isdir(os.path.join(work, "Library", "Application Support", "hearthdesk",
                                             "tasks")),
                  f"with {what} the data folder is made under the working folder")

    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
