"""A static server for the site and the test inputs, on 127.0.0.1, that
sends the two headers that make a page cross-origin isolated (or not), and
notes the path of every request it serves."""

import http.server
import os
import threading
from functools import partial

ISOLATION_HEADERS = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".mjs": "text/javascript", ".js": "text/javascript", ".wasm": "application/wasm"}

    def __init__(self, *args, server_state, **kwargs):
        self.state = server_state
        super().__init__(*args, directory=server_state["root"], **kwargs)

    def translate_path(self, path):
        # /cases/... comes from the test's scratch folder, the rest from the site.
        clean = path.split("?", 1)[0].split("#", 1)[0]
        if clean.startswith("/cases/") and self.state["cases"]:
            return os.path.join(self.state["cases"], clean[len("/cases/"):])
        return super().translate_path(path)

    def end_headers(self):
        if self.state["isolated"]:
            for name, value in ISOLATION_HEADERS.items():
                self.send_header(name, value)
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_GET(self):
        self.state["paths"].append(self.path)
        super().do_GET()

    def log_message(self, *args):
        pass


class SiteServer:
    def __init__(self, root, cases=None, isolated=True):
        self.state = {"root": root, "cases": cases, "isolated": isolated, "paths": []}
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), partial(Handler, server_state=self.state))
        self.origin = f"http://127.0.0.1:{self.httpd.server_address[1]}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    @property
    def paths(self):
        return self.state["paths"]

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
