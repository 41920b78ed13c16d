"""The browser build against the native one: a table of conversions, each
run by the native program in a folder of its own and by convert() in
headless chromium on the same inputs, compared byte for byte (the exit
status, standard output, standard error and every file written). Also: the
page loads with no console error, nothing is requested during a conversion
but the site's own files, and the CHD decoder's threads run.

  convert_test.py NATIVE_SORVELA SITE_FOLDER AUTHOR_DISC SCRATCH [CASE ...]

Exits 77 (skipped) when chromium or the site is missing."""

import base64
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, find_chromium  # noqa: E402
from site_server import SiteServer  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SAMPLE = os.path.join(SOURCE, "examples", "vcd")
RUN_LIMIT = 120
# Some 47 MB: more than the 8 MiB an output keeps in an array, and more
# windows than the readers ahead have slots.
LARGE_SECTORS = 20000
# The site's own files: nothing else may be fetched while a conversion runs.
SITE_FILES = {"/", "/index.html", "/page.css", "/page.js", "/sorvela.js", "/service_worker.js", "/convert_worker.js", "/input_reader.js", "/output_store.js",
              "/sorvela_engine.mjs", "/sorvela_engine.wasm", "/sorvela_engine.worker.js"}

# name, the input set, the command line after the program's name.
CASES = [
    ("cue2mpg", "sample", ["-cue2mpg", "sample.cue", "movie"]),
    ("cue2mpg_fix", "sample", ["-cue2mpg", "-fix", "sample.cue", "movie"]),
    ("cue2raw", "sample", ["-cue2raw", "sample.cue", "track"]),
    ("cue2dat", "sample", ["-cue2dat", "sample.cue", "avseq"]),
    ("cue2mpg_track", "sample", ["-cue2mpg", "-track4", "sample.cue", "ntsc"]),
    ("chd_cue2mpg", "chd", ["-cue2mpg", "sample.chd", "movie"]),
    # Every hunk by one codec, as chdman's -c makes them.
    ("chd_cdlz", "chd-cdlz", ["-cue2mpg", "sample.chd", "movie"]),
    ("chd_cdzl", "chd-cdzl", ["-cue2mpg", "sample.chd", "movie"]),
    ("chd_cdfl", "chd-cdfl", ["-cue2mpg", "sample.chd", "movie"]),
    ("raw2mpg", "raw", ["-raw2mpg", "track02.raw", "movie"]),
    ("mpg2dat", "mpeg", ["-mpg2dat", "pal.mpg", "avseq"]),
    ("items", "authored", ["-cue2mpg", "-items", "disc.cue", "movie"]),
    # Outputs beyond the block an output keeps in an array, a DAT's header
    # written last over bytes kept in a Blob.
    ("large_cue2mpg", "large", ["-cue2mpg", "large.cue", "movie"]),
    ("large_cue2dat", "large", ["-cue2dat", "large.cue", "avseq"]),
    ("refused_sheet", "refused", ["-cue2mpg", "bad.cue", "movie"]),
    ("missing_input", "sample", ["-cue2mpg", "absent.cue", "movie"]),
]

# The file system's store of outputs, driven directly with small blocks
# (output_store_check.js).
CHECK_OUTPUT_STORE = """
new Promise((resolve) => {
  const worker = new Worker('/cases/output_store_check.js', { type: 'module' });
  worker.onmessage = ({ data }) => { worker.terminate(); resolve(data); };
  worker.onerror = (event) => { worker.terminate(); resolve(['the check did not run: ' + event.message]); };
  worker.postMessage(null);
})
"""

# A File picked from disk and changed there before the conversion reads
# it: the browser refuses the read, and the program says so and fails.
UNREADABLE_INPUT = """
(async () => {
  const { convert } = await import('/sorvela.js');
  const file = document.getElementById('picked-input').files[0];
  const result = await convert({ args: ['-raw2mpg', file.name, 'movie'], files: [file], threads: 4 });
  return { status: result.status, output: new TextDecoder().decode(result.output), files: result.files.length };
})()
"""


def unreadable_input_failures(browser, session, scratch):
    """Runs UNREADABLE_INPUT on a raw track that changes after it is picked."""
    path = os.path.join(scratch, "changed.raw")
    with open(path, "wb") as f:
        f.write(bytes(2352 * 64))
    browser.evaluate(session, "(() => { const i = document.createElement('input'); i.type = 'file'; "
                              "i.id = 'picked-input'; document.body.append(i); })()")
    document = browser.call("DOM.getDocument", session=session)["root"]["nodeId"]
    node = browser.call("DOM.querySelector", {"nodeId": document, "selector": "#picked-input"}, session=session)
    browser.call("DOM.setFileInputFiles", {"nodeId": node["nodeId"], "files": [path]}, session=session)
    # The page's File takes the file's size and time when it is made, which
    # may come after the call returns: the change must come after that, or
    # the File is simply of the changed file.
    picked = browser.evaluate(session, "new Promise(done => { const wait = () => { const f = "
                                       "document.getElementById('picked-input').files[0]; "
                                       "f ? done(f.size) : setTimeout(wait, 10); }; wait(); })", timeout=60)
    if picked != 2352 * 64:
        return [f"the picked file holds {picked} bytes, not {2352 * 64}"]
    with open(path, "ab") as f:
        f.write(bytes(2352))
    os.utime(path, (1, 1))
    got = browser.evaluate(session, UNREADABLE_INPUT, timeout=RUN_LIMIT)
    if got["status"] == 1 and "changed.raw could not be read." in got["output"]:
        return []
    return [f"status {got['status']}, {got['files']} file(s), output {got['output']!r}"]


# The page runs one conversion from File objects fetched from /cases/ and
# answers with the status, both streams and each output's name, size and
# SHA-256.
RUN_IN_PAGE = """
(async () => {
  const { convert } = await import('/sorvela.js');
  const names = %(inputs)s;
  const files = [];
  for (const name of names) {
    const response = await fetch('/cases/%(set)s/' + encodeURIComponent(name));
    files.push(new File([await response.blob()], name));
  }
  window.sorvelaFetchedInputs = true;
  const base64 = (bytes) => { let s = ''; for (const b of bytes) s += String.fromCharCode(b); return btoa(s); };
  const hex = (buffer) => [...new Uint8Array(buffer)].map(b => b.toString(16).padStart(2, '0')).join('');
  const result = await convert({ args: %(args)s, files, threads: %(threads)d });
  const outputs = [];
  for (const file of result.files)
    outputs.push({ name: file.name, size: file.size, sha256: hex(await crypto.subtle.digest('SHA-256', await file.arrayBuffer())) });
  return { status: result.status, output: base64(result.output), errors: base64(result.errors), files: outputs };
})()
"""


def prepare_inputs(native, author_disc, scratch, wanted):
    """Makes each input set that a wanted case needs, in scratch/inputs/SET."""
    inputs = os.path.join(scratch, "inputs")
    made = {}

    def folder(name):
        path = os.path.join(inputs, name)
        os.makedirs(path, exist_ok=True)
        return path

    def run(command, cwd):
        done = subprocess.run(command, cwd=cwd, capture_output=True, timeout=RUN_LIMIT)
        if done.returncode != 0:
            raise RuntimeError(f"{command} failed ({done.returncode}): {done.stdout[-2000:]!r} {done.stderr[-2000:]!r}")

    for case_set in sorted(wanted):
        path = folder(case_set)
        if case_set == "sample":
            for name in ("sample.cue", "sample.bin"):
                shutil.copy(os.path.join(SAMPLE, name), path)
        elif case_set.startswith("chd"):
            codecs = ["-c", case_set[len("chd-"):]] if case_set != "chd" else []
            run(["chdman", "createcd", "-i", os.path.join(SAMPLE, "sample.cue"), "-o", "sample.chd"] + codecs, path)
        elif case_set == "raw":
            work = folder("raw-made")
            for name in ("sample.cue", "sample.bin"):
                shutil.copy(os.path.join(SAMPLE, name), work)
            run([native, "-cue2raw", "-track2", "sample.cue", "track02"], work)
            shutil.move(os.path.join(work, "track02.raw"), path)
        elif case_set == "mpeg":
            shutil.copy(os.path.join(SAMPLE, "pal.mpg"), path)
        elif case_set == "authored":
            run([author_disc, path], path)
        elif case_set == "large":
            run([sys.executable, os.path.join(SOURCE, "bench", "make_image.py"), "large.bin", str(LARGE_SECTORS)], path)
            with open(os.path.join(path, "large.cue"), "w") as sheet:
                sheet.write('FILE "large.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n'
                            '  TRACK 02 MODE2/2352\n    INDEX 01 00:02:00\n')
        elif case_set == "refused":
            with open(os.path.join(path, "bad.cue"), "w") as sheet:
                sheet.write('FILE "bad.bin" BINARY\n  TRACK 01 MODE9/2352\n    INDEX 01 00:00:00\n')
            with open(os.path.join(path, "bad.bin"), "wb") as image:
                image.write(bytes(2352 * 4))
        made[case_set] = sorted(n for n in os.listdir(path) if os.path.isfile(os.path.join(path, n)))
    return inputs, made


def run_native(native, scratch, name, case_set, inputs, names, args, threads):
    """The native run in its own folder, the inputs linked in under their names."""
    folder = os.path.join(scratch, "native", name)
    os.makedirs(folder)
    for input_name in names:
        os.symlink(os.path.join(inputs, case_set, input_name), os.path.join(folder, input_name))
    environment = dict(os.environ, SORVELA_THREADS=str(threads))
    done = subprocess.run([native] + args, cwd=folder, capture_output=True, timeout=RUN_LIMIT, env=environment)
    files = []
    for output in sorted(os.listdir(folder)):
        path = os.path.join(folder, output)
        if os.path.islink(path) or not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        files.append({"name": output, "size": len(data), "sha256": hashlib.sha256(data).hexdigest()})
    return {"status": done.returncode, "output": base64.b64encode(done.stdout).decode(),
            "errors": base64.b64encode(done.stderr).decode(), "files": files}


# The progress line's estimate of the time left follows the speed of the
# run, so the two runs' estimates are compared as masked.
TIME_LEFT = re.compile(rb"\[\d\d:\d\d:\d\d\]")


def without_time_left(stream):
    return TIME_LEFT.sub(b"[--:--:--]", stream)


def differences(native, web):
    found = []
    if native["status"] != web["status"]:
        found.append(f"status: native {native['status']}, browser {web['status']}")
    for stream in ("output", "errors"):
        a, b = (without_time_left(base64.b64decode(run[stream])) for run in (native, web))
        if a != b:
            at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
            found.append(f"{stream} differs from byte {at}:\n  native:  {a[max(0, at - 40):at + 80]!r}\n"
                         f"  browser: {b[max(0, at - 40):at + 80]!r}")
    if native["files"] != web["files"]:
        found.append("files:\n  native:  " + json.dumps(native["files"]) + "\n  browser: " + json.dumps(web["files"]))
    return found


def main():
    native, site, author_disc, scratch = (os.path.abspath(a) for a in sys.argv[1:5])
    chosen = sys.argv[5:]
    if find_chromium() is None or not os.path.isfile(os.path.join(site, "sorvela_engine.wasm")):
        print(f"skipped: chromium or the web build ({site}) is missing")
        return 77
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    cases = [case for case in CASES if not chosen or case[0] in chosen]
    inputs, made = prepare_inputs(native, author_disc, scratch, {case[1] for case in cases})
    threads = 4
    server = SiteServer(site, cases=inputs)
    browser = Browser(scratch)
    failures = []
    try:
        session = browser.open_page(server.origin + "/index.html")
        if not browser.evaluate(session, "crossOriginIsolated"):
            failures.append("the page is not cross-origin isolated")
        for name, case_set, args in cases:
            expected = run_native(native, scratch, name, case_set, inputs, made[case_set], args, threads)
            requests_before = len(browser.requests)
            paths_before = len(server.paths)
            try:
                got = browser.evaluate(session, RUN_IN_PAGE % {"inputs": json.dumps(made[case_set]), "set": case_set,
                                                               "args": json.dumps(args), "threads": threads},
                                       timeout=RUN_LIMIT)
            except RuntimeError as error:
                failures.append(f"{name}: {error}")
                continue
            found = differences(expected, got)
            # The inputs are fetched first, from /cases/; then only the site.
            during = [p for p in server.paths[paths_before:] if not p.startswith("/cases/")]
            strangers = [p for p in during if p.split("?")[0] not in SITE_FILES]
            foreign = [u for u in browser.requests[requests_before:] if not u.startswith(server.origin + "/")]
            if strangers or foreign:
                found.append(f"requests during the conversion beyond the site's files: {strangers + foreign}")
            print(f"{'FAIL' if found else 'ok  '} {name}: status {got['status']}, {len(got['files'])} file(s)")
            failures += [f"{name}: {d}" for d in found]
        # The CHD case ran the decoder's workers: the page made a thread
        # worker for each.
        if any(case[1] == "chd" for case in cases):
            workers = [p for p in server.paths if p.startswith("/sorvela_engine.worker.js")]
            if len(workers) < threads:
                failures.append(f"the CHD conversion started {len(workers)} thread worker(s), not {threads} or more")
        if not chosen or "output_store" in chosen:
            os.makedirs(inputs, exist_ok=True)
            shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "output_store_check.js"), inputs)
            found = browser.evaluate(session, CHECK_OUTPUT_STORE, timeout=RUN_LIMIT)
            print(f"{'FAIL' if found else 'ok  '} output_store")
            failures += [f"output_store: {d}" for d in found]
        if not chosen or "unreadable_input" in chosen:
            found = unreadable_input_failures(browser, session, scratch)
            print(f"{'FAIL' if found else 'ok  '} unreadable_input")
            failures += [f"unreadable_input: {d}" for d in found]
        failures += [f"the page reported: {p}" for p in browser.problems]
    finally:
        browser.close()
        server.close()
    for failure in failures:
        print("FAILED " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
