"""Headless chromium driven through the DevTools protocol, with nothing but
the standard library: a small WebSocket client and the few protocol calls
the web tests make. Every page, worker and thread worker is attached, so
that each request any of them makes is seen."""

import base64
import json
import os
import queue
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time


def find_chromium():
    """The browser named by SORVELA_CHROMIUM, else chromium on PATH."""
    named = os.environ.get("SORVELA_CHROMIUM")
    if named:
        return named
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    return None


class WebSocket:
    """A client WebSocket of text messages (RFC 6455), enough for DevTools."""

    def __init__(self, url):
        assert url.startswith("ws://")
        host_port, _, path = url[5:].partition("/")
        host, _, port = host_port.partition(":")
        self.sock = socket.create_connection((host, int(port)))
        key = base64.b64encode(os.urandom(16)).decode()
        request = (f"GET /{path} HTTP/1.1\r\nHost: {host_port}\r\nUpgrade: websocket\r\n"
                   f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
        self.sock.sendall(request.encode())
        reply = b""
        while b"\r\n\r\n" not in reply:
            piece = self.sock.recv(4096)
            if not piece:
                raise ConnectionError("the browser closed the DevTools connection")
            reply += piece
        head, _, self.pending = reply.partition(b"\r\n\r\n")
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise ConnectionError(f"DevTools refused the WebSocket: {head[:200]!r}")

    def _read(self, count):
        while len(self.pending) < count:
            piece = self.sock.recv(1 << 20)
            if not piece:
                raise ConnectionError("the browser closed the DevTools connection")
            self.pending += piece
        data, self.pending = self.pending[:count], self.pending[count:]
        return data

    def send(self, text):
        payload = text.encode()
        mask = os.urandom(4)
        length = len(payload)
        if length < 126:
            header = struct.pack("!BB", 0x81, 0x80 | length)
        elif length < 1 << 16:
            header = struct.pack("!BBH", 0x81, 0x80 | 126, length)
        else:
            header = struct.pack("!BBQ", 0x81, 0x80 | 127, length)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(header + mask + masked)

    def receive(self):
        message = b""
        while True:
            first, second = self._read(2)
            length = second & 0x7F
            if length == 126:
                (length,) = struct.unpack("!H", self._read(2))
            elif length == 127:
                (length,) = struct.unpack("!Q", self._read(8))
            payload = self._read(length)
            opcode = first & 0x0F
            if opcode == 0x8:
                raise ConnectionError("the browser closed the DevTools connection")
            if opcode in (0x9, 0xA):  # ping, pong: nothing to answer for DevTools
                continue
            message += payload
            if first & 0x80:
                return message.decode()


class Browser:
    """One headless chromium with a fresh profile. Records every request of
    every attached target, and every console error and uncaught exception."""

    def __init__(self, scratch):
        chromium = find_chromium()
        if chromium is None:
            raise FileNotFoundError("chromium is not installed")
        self.profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
        arguments = [chromium, "--headless", "--disable-gpu", "--remote-debugging-port=0",
                     f"--user-data-dir={self.profile}", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--disable-quic",
                     "--disable-extensions", "--no-default-browser-check", "about:blank"]
        # Chromium will not start as root with its sandbox on.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            arguments.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(arguments, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        url = None
        deadline = time.monotonic() + 60
        while url is None and time.monotonic() < deadline:
            line = self.process.stderr.readline()
            if not line:
                break
            if line.startswith("DevTools listening on "):
                url = line.split(" ", 3)[3].strip()
        if url is None:
            self.process.kill()
            raise RuntimeError("chromium did not open its DevTools port")
        threading.Thread(target=lambda: self.process.stderr.read(), daemon=True).start()
        self.socket = WebSocket(url)
        self.next_id = 0
        self.sending = threading.Lock()
        self.replies = {}
        self.replied = threading.Condition()
        self.events = queue.Queue()
        self.requests = []   # (url, session) of every request seen
        self.problems = []   # console errors and uncaught exceptions, as text
        self.sessions = set()
        threading.Thread(target=self._listen, daemon=True).start()

    def _listen(self):
        try:
            while True:
                message = json.loads(self.socket.receive())
                if "id" in message:
                    with self.replied:
                        self.replies[message["id"]] = message
                        self.replied.notify_all()
                else:
                    self._event(message)
        except (ConnectionError, OSError):
            with self.replied:
                self.replies[None] = None
                self.replied.notify_all()

    def _event(self, message):
        method = message.get("method")
        params = message.get("params", {})
        session = message.get("sessionId")
        if method == "Target.attachedToTarget":
            # Called from the listener: the calls must not wait for replies.
            child = params["sessionId"]
            self.sessions.add(child)
            for call, call_params in (("Network.enable", {}), ("Runtime.enable", {}),
                                      ("Target.setAutoAttach", {"autoAttach": True, "waitForDebuggerOnStart": True,
                                                                "flatten": True}),
                                      ("Runtime.runIfWaitingForDebugger", {})):
                self._post(call, call_params, child)
        elif method == "Network.requestWillBeSent":
            self.requests.append(params["request"]["url"])
        elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            self.problems.append("console: " + " ".join(str(a.get("value", a.get("description", "")))
                                                        for a in params.get("args", [])))
        elif method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            self.problems.append("exception: " + details.get("exception", {}).get("description", details.get("text", "")))
        elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
            self.problems.append("log: " + params["entry"].get("text", ""))
        self.events.put(message)

    def _post(self, method, params, session):
        with self.sending:
            self.next_id += 1
            message = {"id": self.next_id, "method": method, "params": params}
            if session:
                message["sessionId"] = session
            self.socket.send(json.dumps(message))
            return self.next_id

    def call(self, method, params=None, session=None, timeout=120):
        number = self._post(method, params or {}, session)
        deadline = time.monotonic() + timeout
        with self.replied:
            while number not in self.replies:
                if None in self.replies:
                    raise ConnectionError("chromium went away")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"no reply to {method} in {timeout} s")
                self.replied.wait(left)
            reply = self.replies.pop(number)
        if "error" in reply:
            raise RuntimeError(f"{method}: {reply['error']}")
        return reply["result"]

    def open_page(self, url):
        """Opens url in a new tab and returns its session, once it has loaded."""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.page_session = session
        for method in ("Network.enable", "Runtime.enable", "Log.enable", "Page.enable"):
            self.call(method, session=session)
        self.call("Target.setAutoAttach", {"autoAttach": True, "waitForDebuggerOnStart": True, "flatten": True},
                  session=session)
        self.call("Page.navigate", {"url": url}, session=session)
        self.evaluate(session, "new Promise(r => document.readyState === 'complete' ? r() : "
                               "addEventListener('load', () => r()))")
        return session

    def evaluate(self, session, expression, timeout=300):
        """The value of a JavaScript expression (awaited when a promise)."""
        result = self.call("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True, "timeout": timeout * 1000},
                           session=session, timeout=timeout + 10)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise RuntimeError("in the page: " + details.get("exception", {}).get("description", details.get("text", "")))
        return result["result"].get("value")

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except (ConnectionError, RuntimeError, TimeoutError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
