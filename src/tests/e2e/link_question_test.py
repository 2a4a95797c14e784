"""Links of rich text leaving the app, in the real window under Xvfb through WebDriver, with a
stand-in `xdg-open` that writes down each target it is given instead of opening it:
- a web link opens at once, with no question;
- a link of another app's scheme (smb:) asks first in a dialog that names the scheme: Cancel and
  Escape open nothing, "Open smb: link" opens it.

    python3 on_screen.py python3 link_question_test.py PATH/TO/tessel
"""

import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_test import go, invoke  # noqa: E402
from webdriver import (Checks, Driver, Session, by_role, launcher_env, press,  # noqa: E402
                       role_present, settle_frames, work_folder)

check = Checks()

WEB = "https://example.com/launch"
SHARE = "smb://fileserver/launch"


def message_with_links():
    """A message body in the editor's form: two words, each a link."""
    def linked(word, href):
        return {"type": "text", "text": word, "marks": [{"type": "link", "attrs": {"href": href}}]}
    return json.dumps({"type": "doc", "content": [{"type": "paragraph", "content": [
        linked("site", WEB), {"type": "text", "text": " and "}, linked("share", SHARE)]}]})


def opened(log):
    """The targets the stand-in opener was given, in order."""
    if not os.path.exists(log):
        return []
    with open(log) as lines:
        return lines.read().splitlines()


def wait_opened(log, count, timeout=10):
    deadline = time.monotonic() + timeout
    while len(opened(log)) < count and time.monotonic() < deadline:
        time.sleep(0.05)
    return opened(log)


def main():
    tessel = os.path.abspath(sys.argv[1])
    with work_folder("tessel-link-question-", check) as work:
        home = os.path.join(work, "home")
        bin_folder = os.path.join(work, "bin")
        os.makedirs(home)
        os.makedirs(bin_folder)
        log = os.path.join(work, "opened")
        opener = os.path.join(bin_folder, "xdg-open")
        with open(opener, "w") as script:
            script.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{log}"\n')
        os.chmod(opener, 0o755)
        env = launcher_env(home)
        env["PATH"] = bin_folder + os.pathsep + env.get("PATH", "")
        driver = Driver(env, os.path.join(work, "webdriver.log"))
        try:
            s = Session(driver, tessel, ["--automation"])
            s.wait_for_load("return document.readyState === 'complete' && !!window.tessel")
            invoke(s, "run_migration", {"onEvent": "__CHANNEL__:0"})
            project = invoke(s, "create_project", {"name": "Links"})["id"]
            invoke(s, "set_project_sections", {"id": project, "sections": ["topics"]})
            topic = invoke(s, "create_topic",
                           {"projectId": project, "name": "Launch", "description": ""})["id"]
            thread = invoke(s, "create_thread", {"topicId": topic, "name": "Where things are"})["id"]
            invoke(s, "add_message", {"threadId": thread, "body": message_with_links(),
                                      "author": ""})
            s.reload()
            go(s, f"#/project/{project}/topics/{topic}/{thread}")
            s.wait_for("return !!document.querySelector('.message .rt-link')")
            settle_frames(s)

            s.click(by_role(s, "button", f"Link {WEB}"))
            check(wait_opened(log, 1) == [WEB], f"a web link opens at once ({opened(log)})")
            check(not role_present(s, "dialog", "Open this https: link?"),
                  "a web link asks nothing")

            title = "Open this smb: link?"
            s.click(by_role(s, "button", f"Link {SHARE}"))
            dialog = by_role(s, "dialog", title)
            check(SHARE in s.text(dialog), "the question names the scheme and shows the link")
            s.click(by_role(s, "button", "Cancel"))
            s.wait_for("return !document.querySelector('dialog[open]')")
            time.sleep(2)  # an opener started anyway would have written by now
            check(opened(log) == [WEB], f"Cancel opens nothing ({opened(log)})")

            s.click(by_role(s, "button", f"Link {SHARE}"))
            by_role(s, "dialog", title)
            press(s, "escape")
            s.wait_for("return !document.querySelector('dialog[open]')")
            time.sleep(2)
            check(opened(log) == [WEB], f"Escape opens nothing ({opened(log)})")

            s.click(by_role(s, "button", f"Link {SHARE}"))
            by_role(s, "dialog", title)
            s.click(by_role(s, "button", "Open smb: link"))
            check(wait_opened(log, 2) == [WEB, SHARE],
                  f"agreeing opens the link with the desktop ({opened(log)})")
            s.wait_for("return !document.querySelector('dialog[open]')")
            check(s.execute("return document.querySelectorAll('.toast-error:not([hidden])').length")
                  == 0, "no error is shown")
            s.delete()
        finally:
            driver.stop()
    return check.exit_code()


if __name__ == "__main__":
    sys.exit(main())
