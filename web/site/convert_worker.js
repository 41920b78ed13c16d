// Runs one conversion in a fresh instance of the program, so that nothing of
// a run before it is left: the user's files are mounted read-only where
// they lie (WORKERFS reads slices of them on demand, nothing is copied), the
// program runs in a folder in memory where each input appears under its own
// name, and every regular file it leaves there is an output.
import createSorvelaEngine from './sorvela_engine.mjs';
import { bytesOf, keepOutputsAsBlobs, outputPieces } from './output_store.js';

const InputFolder = '/input';
const RunFolder = '/run';
// A message is posted at each line end (and each progress line's '\r'), or
// when this much is waiting.
const ChunkLimit = 4096;
// The inputs are read in windows of this size: each read of a File costs
// a round trip to the browser, too dear for a CHD's hunks one at a time.
const ReadWindow = 8 << 20;
// An output's last bytes are kept in an array of this size (see
// output_store.js).
const OutputBlock = 8 << 20;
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
      bytesOf(buffer, offset, bytes.length).set(bytes);
      return bytes.length;
    }
    let window = stream.node.readWindow;
    if (!window || position < window.start || position + length > window.start + window.bytes.length) {
      window = { start: position, bytes: slice(position, Math.min(file.size, position + ReadWindow)) };
      stream.node.readWindow = window;
    }
    const from = position - window.start;
    const count = Math.min(length, window.bytes.length - from);
    bytesOf(buffer, offset, count).set(window.bytes.subarray(from, from + count));
    return count;
  };
}

// The outputs, sorted by name, as Files made of the pieces they are kept in.
function takeOutputs(FS) {
  const outputs = [];
  for (const name of FS.readdir(RunFolder).sort()) {
    const path = `${RunFolder}/${name}`;
    if (!FS.isFile(FS.lstat(path).mode)) continue;
    outputs.push(new File(outputPieces(FS.lookupPath(path).node), name));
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
  keepOutputsAsBlobs(FS, OutputBlock);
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
