"""Runs the real program under Xvfb with openbox and drives its pages through
WebKit's remote inspector.

    with ShellSession(program) as shell:
        page = shell.page("tolvi://localhost/index.html")
        page.evaluate("document.title")
        page.call("window.__TL_IPC__.invoke('tolvi_app_ready')")

Everything here is Python's standard library; the inspector's WebSocket is
spoken by the small client below.
"""

import base64
import html
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import tempfile
import time
import urllib.request


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(predicate, timeout, what, interval=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError("timed out waiting for " + what)
        time.sleep(interval)


def inspector_targets(port):
    """{page address: socket path} of the pages that the inspector on this port offers now."""
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/", timeout=2) as reply:
            listing = reply.read().decode()
    except OSError:
        return {}
    found = {}
    for url, path in re.findall(r'class="targeturl">([^<]*)</div>.*?(/socket/\d+/\d+/WebPage)', listing):
        found[html.unescape(url)] = path
    return found


class WebSocket:
    """A client for one text-frame WebSocket connection."""

    def __init__(self, host, port, path, timeout=10):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (
            f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
            f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n"
        )
        self.sock.sendall(request.encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("the inspector closed the connection during the handshake")
            self.buffer += chunk
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise ConnectionError("the inspector refused the WebSocket: " + head.decode(errors="replace"))

    def send(self, text):
        payload = text.encode()
        header = bytes([0x81])
        if len(payload) < 126:
            header += bytes([0x80 | len(payload)])
        elif len(payload) < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(payload))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(payload))
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(header + mask + masked)

    def _read(self, count):
        while len(self.buffer) < count:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("the inspector closed the connection")
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def receive(self):
        """The next whole text message."""
        message = b""
        while True:
            first, second = self._read(2)
            length = second & 0x7F
            if length == 126:
                (length,) = struct.unpack(">H", self._read(2))
            elif length == 127:
                (length,) = struct.unpack(">Q", self._read(8))
            mask = self._read(4) if second & 0x80 else None
            data = self._read(length)
            if mask:
                data = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
            opcode = first & 0x0F
            if opcode == 0x8:
                raise ConnectionError("the inspector closed the WebSocket")
            if opcode == 0x9:
                continue
            message += data
            if first & 0x80:
                return message.decode()

    def close(self):
        self.sock.close()


class Page:
    """One inspectable page: evaluates script in its current document."""

    def __init__(self, port, socket_path):
        self.socket = WebSocket("127.0.0.1", port, socket_path)
        self.next_id = 1
        self.target = None
        self.pending_events = []

    def _current_target(self, timeout=10):
        deadline = time.monotonic() + timeout
        while self.target is None:
            self.socket.sock.settimeout(max(0.1, deadline - time.monotonic()))
            self._handle(json.loads(self.socket.receive()))
        return self.target

    def _handle(self, message):
        method = message.get("method")
        if method == "Target.targetCreated":
            info = message["params"]["targetInfo"]
            if info.get("type") == "page":
                self.target = info["targetId"]
        elif method == "Target.didCommitProvisionalTarget":
            self.target = message["params"]["newTargetId"]
        elif method == "Target.targetDestroyed":
            if message["params"]["targetId"] == self.target:
                self.target = None
        elif method == "Target.dispatchMessageFromTarget":
            self.pending_events.append(json.loads(message["params"]["message"]))

    def send(self, method, params, timeout=10):
        """Sends one protocol command to the page and answers its result."""
        target = self._current_target(timeout)
        command_id = self.next_id
        self.next_id += 1
        inner = json.dumps({"id": command_id, "method": method, "params": params})
        self.socket.send(json.dumps({"id": command_id, "method": "Target.sendMessageToTarget",
                                     "params": {"targetId": target, "message": inner}}))
        deadline = time.monotonic() + timeout
        while True:
            for reply in self.pending_events:
                if reply.get("id") == command_id:
                    self.pending_events.remove(reply)
                    if "error" in reply:
                        raise RuntimeError(reply["error"].get("message", "inspector error"))
                    return reply["result"]
            self.socket.sock.settimeout(max(0.1, deadline - time.monotonic()))
            self._handle(json.loads(self.socket.receive()))

    def evaluate(self, expression, timeout=10):
        """The JSON value of the expression in the page."""
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True}, timeout)
        if result.get("wasThrown"):
            raise RuntimeError("page script threw: " + json.dumps(result["result"]))
        return result["result"].get("value")

    def call(self, promise_expression, timeout=10):
        """Settles a promise in the page: {"ok": True, "v": value} or {"ok": False, "e": reason}."""
        slot = f"__e2e_{self.next_id}"
        self.evaluate(
            f"window.{slot} = null; Promise.resolve().then(() => ({promise_expression})).then("
            f"v => {{ window.{slot} = {{ok: true, v: v === undefined ? null : v}}; }},"
            f"e => {{ window.{slot} = {{ok: false, e: typeof e === 'string' ? e : String(e)}}; }}); true")
        return wait_for(lambda: self.evaluate(f"window.{slot}"), timeout, "the page's promise")

    def close(self):
        self.socket.close()


class ShellSession:
    """The program in a display of its own, with a window manager and an empty home."""

    def __init__(self, program, args=(), env=None, screen="1600x1000x24", session_bus=True):
        self.program = program
        self.args = list(args)
        self.extra_env = dict(env or {})
        self.screen = screen
        self.session_bus = session_bus
        self.processes = []
        self.pages = []

    def __enter__(self):
        # A start that fails half way (openbox too slow on a busy machine, say) must not leave
        # Xvfb and the bus running: they hold the test's output open and the run would wait for them.
        try:
            return self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def _start(self):
        self.home = tempfile.mkdtemp(prefix="tl-e2e-")
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                                 "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as display_pipe:
            self.display = ":" + display_pipe.readline().strip()
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_RUNTIME_DIR": self.home,
            "DISPLAY": self.display,
            "LANG": "C.UTF-8",
            "NO_AT_BRIDGE": "1",
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "detect_leaks=0"),
            "UBSAN_OPTIONS": os.environ.get("UBSAN_OPTIONS", "print_stacktrace=1"),
        }
        self.env.update(self.extra_env)
        # A session bus of its own, unless the test is about starting without one.
        if self.session_bus:
            read_end, write_end = os.pipe()
            self.processes.append(subprocess.Popen(["dbus-daemon", "--session", "--nofork",
                                                    f"--print-address={write_end}"],
                                                   pass_fds=(write_end,), env=self.env, stdout=subprocess.DEVNULL,
                                                   stderr=subprocess.DEVNULL))
            os.close(write_end)
            with os.fdopen(read_end) as address_pipe:
                self.env["DBUS_SESSION_BUS_ADDRESS"] = address_pipe.readline().strip()
        self._start_window_manager()
        self.port = free_port()
        self.env["WEBKIT_INSPECTOR_HTTP_SERVER"] = f"127.0.0.1:{self.port}"
        self.stderr_path = os.path.join(self.home, "stderr.txt")
        self.stderr_file = open(self.stderr_path, "wb")
        self.started = time.monotonic()
        self.shell = subprocess.Popen([self.program] + self.args, env=self.env, stdout=subprocess.DEVNULL,
                                      stderr=self.stderr_file)
        self.processes.append(self.shell)
        return self

    def _start_window_manager(self, tries=3):
        """openbox, started again should it end before it manages the screen (seen on a loaded machine)."""
        for _ in range(tries):
            wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.processes.append(wm)
            managing = lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x(["xprop", "-root"])
            wait_for(lambda: managing() or wm.poll() is not None, 60, "openbox")
            if managing():
                return
        raise RuntimeError(f"openbox ended {tries} times before it managed the screen")

    def __exit__(self, *exc):
        for page in self.pages:
            page.close()
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        if hasattr(self, "stderr_file"):
            self.stderr_file.close()
        shutil.rmtree(self.home, ignore_errors=True)
        return False

    def wait(self, predicate, timeout, what):
        """wait_for, telling how the program fared when the wait fails."""
        try:
            return wait_for(predicate, timeout, what)
        except TimeoutError as error:
            status = self.shell.poll()
            raise TimeoutError(f"{error} (program {'running' if status is None else 'ended with ' + str(status)};"
                               f" display {self.display}; stderr: {self.stderr()[-2000:]!r})") from None

    def x(self, command):
        """Runs an X client against the session's display and answers its output."""
        return subprocess.run(command, env=self.env, capture_output=True, text=True).stdout

    def stderr(self):
        with open(self.stderr_path, "rb") as log:
            return log.read().decode(errors="replace")

    def targets(self):
        """{page address: socket path} of the inspectable pages now."""
        return inspector_targets(self.port)

    def page(self, url, timeout=20):
        """Connects to the page now showing this address."""
        path = self.wait(lambda: self.targets().get(url), timeout, "the page " + url)
        page = Page(self.port, path)
        self.pages.append(page)
        return page

    def visible_windows(self, classname="io.tolvi.desktop.system-monitor"):
        """{window id: (width, height)} of the mapped windows of this class (the program's by default)."""
        ids = self.x(["xdotool", "search", "--onlyvisible", "--classname", classname])
        windows = {}
        for window in ids.split():
            geometry = self.x(["xdotool", "getwindowgeometry", window])
            match = re.search(r"Geometry: (\d+)x(\d+)", geometry)
            if match:
                windows[window] = (int(match.group(1)), int(match.group(2)))
        return windows
