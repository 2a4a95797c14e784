"""A small W3C WebDriver client over Python's standard library, enough to drive Tessel's window
through WebKitWebDriver: sessions, elements, clicks, typing, scripts and screenshots, plus the
PNG reading needed to look at a screenshot's pixels."""

import base64
import contextlib
import ctypes
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import traceback
import urllib.error
import urllib.request
import zlib

ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"


class WebDriverError(Exception):
    pass


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def listens_on(pid, port):
    """Whether the process `pid` itself listens on 127.0.0.1:`port`: a port found free can be
    taken by another test's driver before this one binds it, and a connection would then reach
    that one."""
    inodes = set()
    with open("/proc/net/tcp") as table:
        for line in table.readlines()[1:]:
            fields = line.split()
            if fields[1] == f"0100007F:{port:04X}" and fields[3] == "0A":  # LISTEN
                inodes.add(f"socket:[{fields[9]}]")
    if not inodes:
        return False
    folder = f"/proc/{pid}/fd"
    try:
        for name in os.listdir(folder):
            with contextlib.suppress(OSError):
                if os.readlink(os.path.join(folder, name)) in inodes:
                    return True
    except OSError:
        pass
    return False


class Driver:
    """A running WebKitWebDriver on a local port of its own."""

    def __init__(self, env, log_path):
        self.log = open(log_path, "wb")
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            self.port = free_port()
            self.process = subprocess.Popen(
                ["WebKitWebDriver", "--host=127.0.0.1", f"--port={self.port}"],
                env=env, stdout=self.log, stderr=subprocess.STDOUT)
            self.base = f"http://127.0.0.1:{self.port}"
            while time.monotonic() < deadline and self.process.poll() is None:
                if listens_on(self.process.pid, self.port):
                    return
                time.sleep(0.05)
            # It could not have the port (another took it first): a new one is tried.
            stop_process(self.process)
        raise WebDriverError("WebKitWebDriver did not start listening")

    def request(self, method, path, body=None, timeout=90):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            raise WebDriverError(f"{method} {path}: {error.code} {error.read().decode()}") from None

    def stop(self):
        stop_process(self.process)
        self.log.close()


# How long a script may run before WebDriver gives up on it, unless a call says otherwise.
SCRIPT_SECONDS = 20


class Session:
    def __init__(self, driver, binary, args):
        self.driver = driver
        capabilities = {
            "browserName": "tessel",
            "webkitgtk:browserOptions": {"binary": binary, "args": args},
            "timeouts": {"pageLoad": 5000, "script": SCRIPT_SECONDS * 1000, "implicit": 0},
        }
        value = driver.request("POST", "/session",
                               {"capabilities": {"alwaysMatch": capabilities}}, timeout=60)
        self.id = value["sessionId"]

    def _path(self, rest):
        return f"/session/{self.id}{rest}"

    def find(self, selector):
        value = self.driver.request("POST", self._path("/element"),
                                    {"using": "css selector", "value": selector})
        return value[ELEMENT_KEY]

    def find_all(self, selector):
        values = self.driver.request("POST", self._path("/elements"),
                                     {"using": "css selector", "value": selector})
        return [value[ELEMENT_KEY] for value in values]

    def click(self, element):
        self.driver.request("POST", self._path(f"/element/{element}/click"), {})

    def type(self, element, text):
        self.driver.request("POST", self._path(f"/element/{element}/value"), {"text": text})

    def text(self, element):
        return self.driver.request("GET", self._path(f"/element/{element}/text"))

    def execute(self, script, *args):
        return self.driver.request("POST", self._path("/execute/sync"),
                                   {"script": script, "args": list(args)})

    def execute_async(self, script, *args, timeout=None):
        """Runs `script` until it calls its last argument; `timeout` (seconds) allows this call
        longer than the session's scripts."""
        if timeout is None:
            return self.driver.request("POST", self._path("/execute/async"),
                                       {"script": script, "args": list(args)})
        self.driver.request("POST", self._path("/timeouts"), {"script": int(timeout * 1000)})
        try:
            return self.driver.request("POST", self._path("/execute/async"),
                                       {"script": script, "args": list(args)}, timeout=timeout + 10)
        finally:
            self.driver.request("POST", self._path("/timeouts"), {"script": SCRIPT_SECONDS * 1000})

    def wait_for(self, script, *args, timeout=10):
        """Polls `script` (returning a value) until it is truthy; returns that value. A page still
        loading past WebDriver's page-load time (a busy machine), or one unloading as the script
        meets it, counts as not yet."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.execute(script, *args)
            except WebDriverError as error:
                passing = '"error":"timeout"' in str(error) or "unload" in str(error)
                if not passing or time.monotonic() > deadline:
                    raise
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise WebDriverError(f"timed out waiting for: {script}")
            time.sleep(0.05)

    def wait_for_load(self, script, *args, timeout=60):
        """Like wait_for, while a page loads, which on a busy machine takes far longer than any
        step after it: a start or a reload is given `timeout` seconds."""
        return self.wait_for(script, *args, timeout=timeout)

    def reload(self, ready="return document.readyState === 'complete' && !!window.tessel", *args,
               timeout=60):
        """Loads the page anew and waits until the new page answers `ready` truthily; returns that
        value. The old page is marked, so it is never taken for the new one, and asked to reload
        only after this script has its answer."""
        self.execute("window.tesselOldPage = true; setTimeout(() => location.reload(), 0);")
        return self.wait_for(f"return !window.tesselOldPage && (() => {{ {ready} }})();", *args,
                             timeout=timeout)

    def switch_to_frame(self, element=None):
        """Scripts run next in the frame `element` (an iframe found earlier), or the top frame."""
        frame = None if element is None else {ELEMENT_KEY: element}
        self.driver.request("POST", self._path("/frame"), {"id": frame})

    def screenshot(self):
        return base64.b64decode(self.driver.request("GET", self._path("/screenshot")))

    def delete(self):
        self.driver.request("DELETE", self._path(""))


def png_pixels(data):
    """Returns (width, height, rows) of an 8-bit RGB or RGBA PNG; rows hold one tuple per pixel."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    position, chunks, header = 8, [], None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("only 8-bit, non-interlaced RGB or RGBA PNGs are read")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous, offset = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[offset], bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - corner
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[i:i + channels]) for i in range(0, stride, channels)])
        previous = line
    return width, height, rows


def _end_with_parent():
    """Has the child being started end when the process that started it does, even killed."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class VirtualScreen:
    """An Xvfb display of its own. Xvfb picks the number itself (-displayfd), binding the first
    free one, so screens started side by side never share a display, as xvfb-run -a's can. It never
    resets: by default an X server resets whenever its last client leaves, and drops a client that
    is connecting at that moment, so a test that polls with short-lived clients (xdotool) while
    Tessel opens its display would see Tessel fail to open it. Given a folder, its framebuffer can
    be read, so a test can look at pixels outside the web view (the window's title bar), which
    WebDriver's screenshots do not show."""

    def __init__(self, folder=None, width=1600, height=1000):
        self.frame_path = os.path.join(folder, "Xvfb_screen0") if folder else None
        read, write = os.pipe()
        command = ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
                   "-nolisten", "tcp", "-noreset"]
        if folder:
            command += ["-fbdir", folder]
        self.process = subprocess.Popen(command, pass_fds=(write,), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, preexec_fn=_end_with_parent)
        os.close(write)
        with os.fdopen(read) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.process.kill()
            self.process.wait()
            raise WebDriverError("Xvfb did not start")
        self.display = f":{number}"

    def pixel(self, x, y):
        """Returns the (red, green, blue) of the screen at (x, y): the framebuffer is an XWD file."""
        with open(self.frame_path, "rb") as frame:
            header = frame.read(100)
            fields = struct.unpack(">25I", header)
            header_size, byte_order, bits_per_pixel = fields[0], fields[7], fields[11]
            bytes_per_line, masks, colours = fields[12], fields[14:17], fields[19]
            if bits_per_pixel != 32:
                raise ValueError("only 32-bit framebuffers are read")
            frame.seek(header_size + colours * 12 + y * bytes_per_line + x * 4)
            value = frame.read(4)
        pixel = int.from_bytes(value, "little" if byte_order == 0 else "big")
        return tuple((pixel & mask) >> ((mask & -mask).bit_length() - 1) for mask in masks)

    def press(self, keys, x=600, y=400):
        """Presses `keys` ("ctrl+q") on the real keyboard of the screen, with the pointer at (x, y)
        so that the window there takes them: unlike WebDriver's key actions, which go straight to
        the page, these reach the window's own key bindings as a person's would."""
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "key", keys],
                       env=dict(os.environ, DISPLAY=self.display), check=True, timeout=10)

    def stop(self):
        stop_process(self.process)


def stop_process(process):
    """Ends `process`: asked first, then killed when it does not end within ten seconds."""
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


# A bare session bus: it starts no services of its own (no accessibility bus). `deny` is a name
# prefix no one may own on it.
_BUS_CONFIG = """<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>{deny}
  </policy>
</busconfig>
"""


@contextlib.contextmanager
def session_bus(folder, deny_own_prefix=None):
    """Runs a session bus of the test's own with its socket in `folder`; yields the environment
    that reaches it, and stops the bus on leaving."""
    deny = f'\n    <deny own_prefix="{deny_own_prefix}"/>' if deny_own_prefix else ""
    config = os.path.join(folder, "bus.conf")
    with open(config, "w") as out:
        out.write(_BUS_CONFIG.format(folder=folder, deny=deny))
    bus = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile",
                            "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        yield dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.stdout.readline().strip())
    finally:
        stop_process(bus)


def tessel_windows(env):
    """The ids of the X windows shown whose title is "Tessel"."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tessel$"],
                           env=env, capture_output=True, text=True, timeout=10)
    return found.stdout.split()


class Checks:
    """The outcome of a test's checks: each printed as it is made, the failed ones kept."""

    def __init__(self):
        self.failures = []

    def __call__(self, condition, what):
        print(("ok   " if condition else "FAIL ") + what, flush=True)
        if not condition:
            self.failures.append(what)

    def exit_code(self):
        return 1 if self.failures else 0


@contextlib.contextmanager
def work_folder(prefix, checks):
    """A new folder for a test's data, logs and screenshots: kept and named when a check failed, so
    that they can be looked at, and removed otherwise. An error that reaches it is a failed check."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        yield work
    except Exception as error:
        traceback.print_exc()
        checks(False, f"{type(error).__name__}: {error}")
    finally:
        if checks.failures:
            print(f"e2e work folder kept: {work}", flush=True)
        else:
            shutil.rmtree(work, ignore_errors=True)


def status_launcher(folder, binary):
    """WebKitWebDriver starts the binary itself; this writes a launcher into `folder` that runs
    `binary` and records how it ends. Returns the launcher and the file its status goes to."""
    status_file = os.path.join(folder, "status")
    launcher = os.path.join(folder, "tessel-launcher")
    with open(launcher, "w") as script:
        script.write(f'#!/bin/sh\n"{binary}" "$@"\necho $? > "{status_file}"\n')
    os.chmod(launcher, 0o755)
    return launcher, status_file


def wait_for_status(path, timeout):
    """Returns the exit status a launcher wrote to `path`, or None when none came in time."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(path) as status:
                text = status.read().strip()
            if text:
                return int(text)
        time.sleep(0.05)
    return None


def snapshot(*folders):
    """Every file and folder under `folders` with its size and modification time."""
    files = {}
    for folder in folders:
        for root, folders_inside, names in os.walk(folder):
            for name in names + folders_inside:
                path = os.path.join(root, name)
                info = os.lstat(path)
                files[path] = (info.st_size, info.st_mtime_ns)
    return files


def launcher_env(home):
    env = dict(os.environ)
    env.update({"HOME": home, "GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1"})
    for name in ("WEBKIT_DISABLE_COMPOSITING_MODE", "WEBKIT_DISABLE_DMABUF_RENDERER"):
        env.pop(name, None)
    return env


# ---- Finding elements as a person and a screen reader meet them ----

# Returns the elements whose role and accessible name match, visible ones only. The role is the
# explicit role attribute or the implicit role of the element; the name comes from aria-label,
# aria-labelledby, a <label>, or the text. Enough for the page's own markup, not a full
# accessible-name computation.
ROLE_SCRIPT = r"""
const [role, name, exact] = arguments;
function implicitRole(element) {
  const tag = element.tagName.toLowerCase();
  const type = (element.getAttribute("type") || "text").toLowerCase();
  if (tag === "button") return "button";
  if (tag === "a" && element.hasAttribute("href")) return "link";
  if (tag === "select") return "combobox";
  if (tag === "textarea") return "textbox";
  if (tag === "input") {
    if (type === "checkbox") return "checkbox";
    if (type === "radio") return "radio";
    if (["button", "submit", "reset"].includes(type)) return "button";
    return "textbox";
  }
  if (tag === "dialog") return "dialog";
  if (tag === "table") return "table";
  if (tag === "tr") return "row";
  if (tag === "nav") return "navigation";
  if (tag === "aside") return "complementary";
  if (tag === "main") return "main";
  if (tag === "li") return "listitem";
  if (tag === "ul" || tag === "ol") return "list";
  if (/^h[1-6]$/.test(tag)) return "heading";
  return "";
}
function nameOf(element) {
  const label = element.getAttribute("aria-label");
  if (label) return label.trim();
  const by = element.getAttribute("aria-labelledby");
  if (by) return by.split(/\s+/).map((id) => document.getElementById(id)?.textContent || "").join(" ").trim();
  if (element.labels && element.labels.length) return element.labels[0].textContent.trim();
  return (element.textContent || "").replace(/\s+/g, " ").trim();
}
function visible(element) {
  const box = element.getBoundingClientRect();
  return box.width > 0 && box.height > 0 && getComputedStyle(element).visibility !== "hidden";
}
return [...document.querySelectorAll("*")].filter((element) => {
  const found = element.getAttribute("role") || implicitRole(element);
  if (found !== role || !visible(element)) return false;
  const text = nameOf(element);
  return exact ? text === name : text.includes(name);
});
"""


def by_role(session, role, name, exact=True, timeout=10):
    """Waits for the element of `role` named `name` and returns its reference."""
    deadline = time.monotonic() + timeout
    while True:
        found = session.execute(ROLE_SCRIPT, role, name, exact)
        if found:
            return found[0][ELEMENT_KEY]
        if time.monotonic() > deadline:
            raise WebDriverError(f"no {role} named {name!r}")
        time.sleep(0.05)


def role_present(session, role, name, exact=True):
    return bool(session.execute(ROLE_SCRIPT, role, name, exact))


KEYS = {"tab": "\ue004", "enter": "\ue007", "escape": "\ue00c", "left": "\ue012", "up": "\ue013",
        "right": "\ue014", "down": "\ue015", "shift": "\ue008", "control": "\ue009", "alt": "\ue00a",
        "space": "\ue00d", "backspace": "\ue003"}


def key_actions(chords):
    actions = []
    for chord in chords:
        parts = chord.split("+") if "+" in chord and len(chord) > 1 else [chord]
        if len(parts) > 1 or chord in KEYS:
            keys = [KEYS.get(part, part) for part in parts]
            actions += [{"type": "keyDown", "value": key} for key in keys]
            actions += [{"type": "keyUp", "value": key} for key in reversed(keys)]
        else:
            for character in chord:
                actions += [{"type": "keyDown", "value": character},
                            {"type": "keyUp", "value": character}]
    return actions


def press(session, *chords):
    """Presses keys at the focused element, as a keyboard would: each chord is text typed key by
    key, or a "+"-joined combination of KEYS names and one character ("control+,")."""
    session.driver.request("POST", session._path("/actions"), {
        "actions": [{"type": "key", "id": "keyboard", "actions": key_actions(chords)}]})
    session.driver.request("DELETE", session._path("/actions"))


# Holds the page's next frame for 400 ms, as a busy machine would.
HOLD_NEXT_FRAME = """
requestAnimationFrame(() => {
  const start = performance.now();
  while (performance.now() - start < 400) {}
});
"""


def click_and_press(session, element, *chords):
    """Clicks `element` and presses `chords` straight after, in one sequence, while the page's next
    frame is held back as on a busy machine: what a quick hand does, and what a field opened by the
    click must take even before the page draws again."""
    session.execute(HOLD_NEXT_FRAME)
    keys = key_actions(chords)
    pointer = [{"type": "pointerMove", "origin": {ELEMENT_KEY: element}, "x": 0, "y": 0},
               {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
    session.driver.request("POST", session._path("/actions"), {"actions": [
        {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
         "actions": pointer + [{"type": "pause"}] * len(keys)},
        {"type": "key", "id": "keyboard", "actions": [{"type": "pause"}] * len(pointer) + keys}]})
    session.driver.request("DELETE", session._path("/actions"))


def page_source(session):
    return session.driver.request("GET", session._path("/source"))


def settle_frames(session):
    session.execute_async("const done = arguments[0];"
                          "requestAnimationFrame(() => requestAnimationFrame(() => done()));")


# Resolves once no finite animation or transition is left to run: styles are resolved first, so a
# transition that a change just made (a theme set a moment ago) is already listed, then each one
# still on its way is awaited, and the page is looked at again after two frames until none is left.
# An endless animation (a progress bar) or a paused one never ends by itself and is passed over.
SETTLE_ANIMATIONS = """
const done = arguments[arguments.length - 1];
const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
const running = () => {
  getComputedStyle(document.documentElement).color;
  document.body.getBoundingClientRect();
  return document.getAnimations().filter((animation) => {
    if (animation.playState !== "running" && !animation.pending) return false;
    const end = animation.effect ? animation.effect.getComputedTiming().endTime : 0;
    return Number.isFinite(end);
  });
};
(async () => {
  for (;;) {
    await frames();
    const left = running();
    if (left.length === 0) return true;
    await Promise.all(left.map((animation) => animation.finished.catch(() => null)));
  }
})().then(done, (error) => done(String(error)));
"""


def settle_animations(session):
    """Waits until the page's transitions and finite animations have ended, so what is read next
    (colours above all) is what stays on screen, not a moment between two states."""
    outcome = session.execute_async(SETTLE_ANIMATIONS)
    if outcome is not True:
        raise WebDriverError(f"waiting for the page's animations failed: {outcome}")


# A script's function `channelPost(text)`: posts one message text to the command channel as the
# page's bridge does (announced on the document under an id the bridge never uses) and resolves
# with the channel's own reply: the answer's text, or { fetch } naming where a large one is held.
CHANNEL_POST = """
const channelPost = (text) => new Promise((resolve, reject) => {
  const id = 1000000000 + Math.floor(Math.random() * 1000000);
  const listen = (event) => {
    const detail = String(event.detail);
    const cut = detail.indexOf("\\n");
    if (Number(detail.slice(0, cut)) !== id) return;
    document.removeEventListener("tessel-command-answer", listen);
    const rest = detail.slice(cut + 2);
    if (detail[cut + 1] === "T") resolve(rest);
    else if (detail[cut + 1] === "F") resolve({ fetch: rest });
    else reject(new Error(rest));
  };
  document.addEventListener("tessel-command-answer", listen);
  document.dispatchEvent(
      new CustomEvent("tessel-command-call", { detail: JSON.stringify({ id }) + "\\n" + text }));
});
"""


# Scripts standing for the browser's clipboard: CLIP_OUT["copy"] or CLIP_OUT["cut"] sends that event
# to arguments[0] with a clipboard the page keeps (window.tesselClip) and returns the HTML put in
# it; PASTE_CLIP pastes that clipboard into arguments[0].
CLIP_OUT = {kind: """
const target = arguments[0];
window.tesselClip = new DataTransfer();
const event = new Event("%s", { bubbles: true, cancelable: true });
Object.defineProperty(event, "clipboardData", { value: window.tesselClip });
target.dispatchEvent(event);
return window.tesselClip.getData("text/html");
""" % kind for kind in ("copy", "cut")}

PASTE_CLIP = """
const event = new Event("paste", { bubbles: true, cancelable: true });
Object.defineProperty(event, "clipboardData", { value: window.tesselClip });
arguments[0].dispatchEvent(event);
"""
