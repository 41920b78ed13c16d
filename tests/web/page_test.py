"""The page as a user meets it, in headless chromium at phone width: it
loads with no console error and no horizontal scrolling; the sample disc's
files set on its file input, Convert pressed from the keyboard, it shows the
track listing as a table and offers each output for saving, with the bytes
the native program writes. Loaded again once the server has gone, it does
the same from its offline copy. Served without the isolation headers, it
loads itself once more through its service worker and is isolated then.

  page_test.py NATIVE_SORVELA SITE_FOLDER SCRATCH

Exits 77 (skipped) when chromium or the site is missing."""

import hashlib
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, find_chromium  # noqa: E402
from site_server import SiteServer  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SAMPLE = os.path.join(SOURCE, "examples", "vcd")
PHONE = {"width": 360, "height": 740, "deviceScaleFactor": 2, "mobile": True}

# Each saved file's name and the SHA-256 of its bytes, as the page offers them.
SAVED = """
(async () => {
  const hex = (buffer) => [...new Uint8Array(buffer)].map(b => b.toString(16).padStart(2, '0')).join('');
  const saved = [];
  for (const link of document.querySelectorAll('#outputs a[download]')) {
    const bytes = await (await fetch(link.href)).arrayBuffer();
    saved.push([link.download, hex(await crypto.subtle.digest('SHA-256', bytes))]);
  }
  return saved;
})()
"""
LISTING = "[...document.querySelectorAll('#listing tbody tr')].map(r => [...r.cells].map(c => c.textContent))"
FINISHED = """
new Promise((resolve) => {
  const check = () => document.getElementById('status').dataset.status !== undefined ? resolve(true)
                                                                                    : setTimeout(check, 50);
  check();
})
"""


# The runs through the controls: what is set on them, and the command line
# that the native program is given for the same.
RUNS = [
    ({}, ["-cue2mpg", "sample.cue", "movie"]),
    ({"track": "4", "fix": True, "nobumper": True, "items": True, "output": "ntsc"},
     ["-cue2mpg", "-fix", "-nobumper", "-items", "-track4", "sample.cue", "ntsc"]),
]
SET_CONTROLS = """
((controls) => {
  const $ = (id) => document.getElementById(id);
  for (const id of ['fix', 'nobumper', 'items']) $(id).checked = Boolean(controls[id]);
  $('track').value = controls.track || '';
  if (controls.output) { $('output').value = controls.output; $('output').dispatchEvent(new Event('input')); }
})(%s)
"""


def shown_text(stdout):
    """The program's output as the page's message area shows it: the marker
    as a square, a line ended by '\r' (progress) overwritten."""
    text = stdout.replace(b"\xfe", "\u25a0".encode()).decode()
    done, line = "", ""
    for c in text:
        if c == "\n":
            done, line = done + line + "\n", ""
        elif c == "\r":
            line = ""
        else:
            line += c
    return done + line


def native_run(native, folder, args):
    """The native program's run: the files it writes, its listing, its messages."""
    os.makedirs(folder)
    for name in ("sample.cue", "sample.bin"):
        shutil.copy(os.path.join(SAMPLE, name), folder)
    done = subprocess.run([native] + args, cwd=folder, capture_output=True, timeout=120)
    saved = []
    for name in sorted(os.listdir(folder)):
        if not name.startswith("sample."):
            with open(os.path.join(folder, name), "rb") as f:
                saved.append([name, hashlib.sha256(f.read()).hexdigest()])
    listing = []
    for line in done.stdout.decode("latin-1").splitlines():
        cells = line.split()
        if len(cells) == 6 and cells[0].isdigit() and cells[3] == "bytes/sector":
            listing.append([cells[0], cells[1], cells[2], cells[4], cells[5]])
    return {"saved": saved, "listing": listing, "messages": shown_text(done.stdout)}


def set_files(browser, session, paths):
    document = browser.call("DOM.getDocument", session=session)["root"]["nodeId"]
    node = browser.call("DOM.querySelector", {"nodeId": document, "selector": "#files"}, session=session)["nodeId"]
    browser.call("DOM.setFileInputFiles", {"nodeId": node, "files": paths}, session=session)


def press_enter_on_convert(browser, session):
    browser.evaluate(session, "document.getElementById('convert').focus()")
    for kind in ("keyDown", "keyUp"):
        browser.call("Input.dispatchKeyEvent", {"type": kind, "key": "Enter", "code": "Enter",
                                                "windowsVirtualKeyCode": 13, "text": "\r" if kind == "keyDown" else ""},
                     session=session)


def run_through_controls(browser, session, inputs, controls, expected, when):
    failures = []
    browser.call("Emulation.setDeviceMetricsOverride", PHONE, session=session)
    wide = browser.evaluate(session, "document.documentElement.scrollWidth - innerWidth")
    if wide > 0:
        failures.append(f"at phone width the page is {wide} px wider than the screen")
    set_files(browser, session, inputs)
    browser.evaluate(session, SET_CONTROLS % json.dumps(controls))
    chosen = browser.evaluate(session, "document.getElementById('input').value")
    if chosen != "sample.cue":
        failures.append(f"the input chosen for -cue2mpg is {chosen!r}, not the sheet")
    press_enter_on_convert(browser, session)
    browser.evaluate(session, FINISHED, timeout=120)
    status = browser.evaluate(session, "document.getElementById('status').dataset.status")
    if status != "0":
        failures.append(f"the page's run ended with status {status}")
    listing = browser.evaluate(session, LISTING)
    if listing != expected["listing"]:
        failures.append(f"the listing table: {listing}, the program's listing: {expected['listing']}")
    saved = browser.evaluate(session, SAVED)
    if saved != expected["saved"]:
        failures.append(f"the files offered: {saved}\n  the native program's: {expected['saved']}")
    messages = browser.evaluate(session, "document.getElementById('messages').textContent")
    if messages != expected["messages"]:
        failures.append(f"the messages shown:\n{messages}\n  the native program's:\n{expected['messages']}")
    progress = browser.evaluate(session, "document.getElementById('progress').value")
    if progress != 100:
        failures.append(f"the progress bar ends at {progress}")
    return [f"{when}, {controls}: {failure}" for failure in failures]


def wait_until(browser, session, expression, seconds=30):
    """True once the expression holds in the page, through reloads."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            if browser.evaluate(session, expression, timeout=10):
                return True
        except RuntimeError:
            pass
        time.sleep(0.2)
    return False


def reload(browser, session):
    """Reloads the page as a user would (through its service worker); true
    once it has loaded again, isolated."""
    browser.evaluate(session, "window.sorvelaBeforeReload = true")
    browser.call("Page.reload", {}, session=session)
    return wait_until(browser, session, "!window.sorvelaBeforeReload && document.readyState === 'complete' && "
                                        "crossOriginIsolated")


def main():
    native, site, scratch = (os.path.abspath(a) for a in sys.argv[1:4])
    if find_chromium() is None or not os.path.isfile(os.path.join(site, "sorvela_engine.wasm")):
        print(f"skipped: chromium or the web build ({site}) is missing")
        return 77
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(os.path.join(scratch, "inputs"))
    expected = [native_run(native, os.path.join(scratch, f"native{number}"), args)
                for number, (_, args) in enumerate(RUNS)]
    inputs = []
    for name in ("sample.cue", "sample.bin"):
        inputs.append(shutil.copy(os.path.join(SAMPLE, name), os.path.join(scratch, "inputs")))
    failures = []
    browser = Browser(scratch)
    try:
        # A copy of the site, so that it can change as a site is updated.
        served = shutil.copytree(site, os.path.join(scratch, "site"))
        server = SiteServer(served)
        try:
            session = browser.open_page(server.origin + "/index.html")
            for (controls, _), wanted in zip(RUNS, expected):
                failures += run_through_controls(browser, session, inputs, controls, wanted, "online")
            browser.evaluate(session, "navigator.serviceWorker.ready.then(() => true)")
            # The site changes; the copy kept for offline use follows.
            page = os.path.join(served, "index.html")
            with open(page) as f:
                text = f.read()
            with open(page, "w") as f:
                f.write(text.replace("</main>", '<p id="updated">the site changed</p></main>'))
            reload(browser, session)
        finally:
            server.close()
        # The server has gone: the page comes from its offline copy.
        if reload(browser, session):
            if not browser.evaluate(session, "document.getElementById('updated') !== null"):
                failures.append("offline, the page is the one first loaded, not the site as it was last served")
            failures += run_through_controls(browser, session, inputs, RUNS[0][0], expected[0], "offline")
        else:
            failures.append("offline, the page did not load again isolated from its copy")
        # A plain server: the service worker gives the isolation.
        plain = SiteServer(site, isolated=False)
        try:
            session = browser.open_page(plain.origin + "/index.html")
            if not wait_until(browser, session, "crossOriginIsolated && !document.getElementById('convert').disabled"):
                notice = browser.evaluate(session, "document.getElementById('notice').textContent")
                failures.append(f"from a server without the headers the page stays unisolated: {notice!r}")
        finally:
            plain.close()
        failures += [f"the page reported: {p}" for p in browser.problems]
    finally:
        browser.close()
    for failure in failures:
        print("FAILED " + failure)
    print("ok" if not failures else f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
