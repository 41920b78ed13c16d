"""The runs of bench/web.sh: for the image's sheet and its CHD, RUNS
alternating runs of the native program and of convert() in a chromium tab
(the inputs set on a file input, as a user picks them, so that they are
read from disk), each writing its outputs afresh. Prints the median wall
times, their ratio, and the peak resident memory of chromium's processes
(the page's renderer and its workers, the browser's process that keeps
Blobs) above what they held before the run, less the outputs' bytes.

usage: web_pairs.py NATIVE SITE WORK RUNS THREADS"""

import os
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Browser  # noqa: E402
from site_server import SiteServer  # noqa: E402

RUN_IN_PAGE = """
(async () => {
  const { convert } = await import('/sorvela.js');
  const files = [...document.getElementById('bench-files').files];
  const start = performance.now();
  const result = await convert({ args: %(args)s, files, threads: %(threads)d });
  const seconds = (performance.now() - start) / 1000;
  const bytes = result.files.reduce((sum, file) => sum + file.size, 0);
  return { status: result.status, seconds, bytes, count: result.files.length };
})()
"""


def browser_memory(chromium_pid):
    """The resident bytes of chromium and every process it started: the tab
    and its workers live in a renderer, the Blobs the outputs are kept in
    in the browser's own process."""
    children = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(pid))
    total, waiting = 0, [chromium_pid]
    while waiting:
        pid = waiting.pop()
        waiting.extend(children.get(pid, []))
        try:
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1]) * 1024
        except OSError:
            continue
    return total


class PeakMemory:
    def __init__(self, pid):
        self.pid, self.peak, self.running = pid, 0, True
        self.thread = threading.Thread(target=self._sample, daemon=True)
        self.thread.start()

    def _sample(self):
        while self.running:
            self.peak = max(self.peak, browser_memory(self.pid))
            time.sleep(0.05)

    def stop(self):
        self.running = False
        self.thread.join()
        return self.peak


def native_run(native, work, args, threads):
    out = os.path.join(work, "native-out")
    subprocess.run(["rm", "-rf", out], check=True)
    os.makedirs(out)
    start = time.monotonic()
    subprocess.run([native] + args, cwd=work, stdout=subprocess.DEVNULL, check=True,
                   env=dict(os.environ, SORVELA_THREADS=str(threads)))
    return time.monotonic() - start


def main():
    native, site, work, runs, threads = sys.argv[1:6]
    runs, threads = int(runs), int(threads)
    server = SiteServer(os.path.abspath(site))
    browser = Browser(work)
    try:
        session = browser.open_page(server.origin + "/index.html")
        browser.evaluate(session, "(() => { const i = document.createElement('input'); i.type = 'file'; "
                                  "i.multiple = true; i.id = 'bench-files'; document.body.append(i); })()")
        for label, inputs, name in (("files", ["web-disc.cue", "image.raw"], "web-disc.cue"),
                                    ("CHD", ["web-disc.chd"], "web-disc.chd")):
            document = browser.call("DOM.getDocument", session=session)["root"]["nodeId"]
            node = browser.call("DOM.querySelector", {"nodeId": document, "selector": "#bench-files"},
                                session=session)["nodeId"]
            browser.call("DOM.setFileInputFiles", {"nodeId": node, "files": [os.path.join(work, i) for i in inputs]},
                         session=session)
            native_times, web_times, peaks = [], [], []
            for _ in range(runs):
                native_times.append(native_run(native, work, ["-cue2mpg", name, "native-out/movie"], threads))
                idle = browser_memory(browser.process.pid)
                meter = PeakMemory(browser.process.pid)
                got = browser.evaluate(session, RUN_IN_PAGE % {"args": f'["-cue2mpg", "{name}", "movie"]',
                                                               "threads": threads}, timeout=900)
                peak = meter.stop()
                if got["status"] != 0:
                    raise RuntimeError(f"the page's run of {name} ended with status {got['status']}")
                web_times.append(got["seconds"])
                peaks.append(peak - idle - got["bytes"])
            n, w = statistics.median(native_times), statistics.median(web_times)
            print(f"{label:5}: native {n:6.2f} s, browser {w:6.2f} s, ratio {w / n:4.2f}; "
                  f"tab memory beyond the outputs {max(peaks) / 2**20:6.0f} MiB (peak, {runs} runs)")
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main()
