// Runs one conversion in a fresh instance of the program, so that nothing of
// a run before it is left: the user's files are mounted read-only where
// they lie (WORKERFS reads slices of them on demand, nothing is copied), the
// program runs in a folder in memory where each input appears under its own
// name, and every regular file it leaves there is an output.
import createSorvelaEngine from './sorvela_engine.mjs';

const InputFolder = '/input';
const RunFolder = '/run';
// A message is posted at each line end (and each progress line's '\r'), or
// when this much is waiting.
const ChunkLimit = 4096;
// The inputs are read in windows of this size: each read of a File costs
// a round trip to the browser, too dear for a CHD's hunks one at a time.
const ReadWindow = 8 << 20;
const LineFeed = 10;
const CarriageReturn = 13;

// Collects what the program writes to one of its standard streams, as bytes,
// and posts it in pieces as it comes.
function streamCollector(stream) {
  const waiting = new Uint8Array(ChunkLimit);
  let count = 0;
  const flush = () => {
    if (count === 0) return;
    const bytes = waiting.slice(0, count);
    count = 0;
    self.postMessage({ kind: 'stream', stream, bytes }, [bytes.buffer]);
  };
  const write = (byte) => {
    if (byte === null || byte === undefined) return flush();
    waiting[count++] = byte;
    if (byte === LineFeed || byte === CarriageReturn || count === ChunkLimit) flush();
  };
  return { write, flush };
}

// Reads of the mounted Files through a window of ReadWindow bytes kept per
// file; a read as large as the window goes straight to the File.
function readInputsThroughWindows(FS) {
  const reader = new FileReaderSync();
  const operations = FS.filesystems.WORKERFS.stream_ops;
  operations.read = (stream, buffer, offset, length, position) => {
    const file = stream.node.contents;
    if (position >= file.size) return 0;
    const slice = (start, end) => new Uint8Array(reader.readAsArrayBuffer(file.slice(start, end)));
    if (length >= ReadWindow) {
      const bytes = slice(position, Math.min(file.size, position + length));
      buffer.set(bytes, offset);
      return bytes.length;
    }
    let window = stream.node.readWindow;
    if (!window || position < window.start || position + length > window.start + window.bytes.length) {
      window = { start: position, bytes: slice(position, Math.min(file.size, position + ReadWindow)) };
      stream.node.readWindow = window;
    }
    const from = position - window.start;
    const count = Math.min(length, window.bytes.length - from);
    buffer.set(window.bytes.subarray(from, from + count), offset);
    return count;
  };
}

// An output grows by doubling its storage: the file system's own growth,
// by an eighth at a time, copies a large output dozens of times over.
function growOutputsByDoubling(FS) {
  const memfs = FS.filesystems.MEMFS;
  memfs.expandFileStorage = (node, wanted) => {
    const held = node.contents ? node.contents.length : 0;
    if (held >= wanted) return;
    const contents = new Uint8Array(Math.max(wanted, held * 2, 4096));
    if (node.usedBytes > 0) contents.set(node.contents.subarray(0, node.usedBytes));
    node.contents = contents;
  };
}

// The outputs, sorted by name; each leaves the program's memory as it
// becomes a File.
function takeOutputs(FS) {
  const outputs = [];
  for (const name of FS.readdir(RunFolder).sort()) {
    const path = `${RunFolder}/${name}`;
    if (!FS.isFile(FS.lstat(path).mode)) continue;
    const node = FS.lookupPath(path).node;
    const bytes = node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0);
    outputs.push(new File([bytes], name));
    FS.unlink(path);
  }
  return outputs;
}

async function convertOnce({ args, files, threads }) {
  const stdout = streamCollector('stdout');
  const stderr = streamCollector('stderr');
  const engine = await createSorvelaEngine({
    thisProgram: 'sorvela',
    stdin: () => null,
    stdout: stdout.write,
    stderr: stderr.write,
    // Every thread the decoder starts must find its worker ready: its own,
    // the checksum's, and one to spare.
    sorvelaThreadWorkers: threads + 2,
    preRun: [(module) => { module.ENV.SORVELA_THREADS = String(threads); }],
  });
  const { FS } = engine;
  readInputsThroughWindows(FS);
  growOutputsByDoubling(FS);
  FS.mkdir(InputFolder);
  FS.mount(FS.filesystems.WORKERFS, { files }, InputFolder);
  FS.mkdir(RunFolder);
  for (const file of files) FS.symlink(`${InputFolder}/${file.name}`, `${RunFolder}/${file.name}`);
  FS.chdir(RunFolder);
  const status = engine.callMain(args);
  stdout.flush();
  stderr.flush();
  return { status, files: takeOutputs(FS) };
}

self.onmessage = async ({ data }) => {
  try {
    const result = await convertOnce(data);
    self.postMessage({ kind: 'done', ...result });
  } catch (error) {
    self.postMessage({ kind: 'failed', message: String(error && error.message ? error.message : error) });
  }
};
