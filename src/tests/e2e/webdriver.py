"""A small W3C WebDriver client over Python's standard library, enough to drive Tessel's window
through WebKitWebDriver: sessions, elements, clicks, typing, scripts and screenshots, plus the
PNG reading needed to look at a screenshot's pixels."""

import base64
import json
import os
import socket
import struct
import subprocess
import time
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


class Driver:
    """A running WebKitWebDriver on a local port."""

    def __init__(self, env, log_path):
        self.port = free_port()
        self.log = open(log_path, "wb")
        self.process = subprocess.Popen(
            ["WebKitWebDriver", "--host=127.0.0.1", f"--port={self.port}"],
            env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.base = f"http://127.0.0.1:{self.port}"
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return
            except OSError:
                time.sleep(0.05)
        raise WebDriverError("WebKitWebDriver did not start listening")

    def request(self, method, path, body=None, timeout=30):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            raise WebDriverError(f"{method} {path}: {error.code} {error.read().decode()}") from None

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()


class Session:
    def __init__(self, driver, binary, args):
        self.driver = driver
        capabilities = {
            "browserName": "tessel",
            "webkitgtk:browserOptions": {"binary": binary, "args": args},
            "timeouts": {"pageLoad": 5000, "script": 20000, "implicit": 0},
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

    def execute_async(self, script, *args):
        return self.driver.request("POST", self._path("/execute/async"),
                                   {"script": script, "args": list(args)})

    def wait_for(self, script, *args, timeout=10):
        """Polls `script` (returning a value) until it is truthy; returns that value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.execute(script, *args)
            if value:
                return value
            if time.monotonic() > deadline:
                raise WebDriverError(f"timed out waiting for: {script}")
            time.sleep(0.05)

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


def launcher_env(home):
    env = dict(os.environ)
    env.update({"HOME": home, "GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1"})
    for name in ("WEBKIT_DISABLE_COMPOSITING_MODE", "WEBKIT_DISABLE_DMABUF_RENDERER"):
        env.pop(name, None)
    return env
