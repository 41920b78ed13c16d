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
// Windows read at once, each by a worker of its own, ahead of the one the
// program reads from; slots for them, the one being read and one to spare.
const InputReaders = 3;
const ReadAhead = 3;
const SlotCount = ReadAhead + 2;
const Pending = -1;
// A window not read in this many milliseconds (its reader gone) fails the
// read, as an unreadable disc does, rather than leave the program waiting.
const ReadPatience = 60000;
const ReadFailed = -2;
const InputOutputError = 29;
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

// The inputs are read ahead of the program, a window at a time, by workers
// of their own into slots of shared memory: each read of a File is a round
// trip to the browser, and several at once go several times as fast as one
// after another, while the program works on what was read before. A read
// takes the window it starts in (waiting for it if it is on its way) and
// asks for the windows after it that no slot holds yet. Resolves to the
// readers, once each is ready.
async function readInputsAhead(FS, files) {
  const lengths = new Int32Array(new SharedArrayBuffer(4 * SlotCount));
  const slots = new SharedArrayBuffer(SlotCount * ReadWindow);
  // Each is ready before the program starts: a worker cannot start while
  // the program holds the thread that starts it.
  const readers = Array.from({ length: InputReaders }, () => new Worker(new URL('./input_reader.js', import.meta.url)));
  await Promise.all(readers.map((reader) => new Promise((resolve, reject) => {
    reader.onmessage = () => resolve();
    reader.onerror = (event) => reject(new Error(event.message || 'an input reader failed to start'));
    reader.postMessage({ inputs: files, windowBytes: ReadWindow, lengths: lengths.buffer, slots });
  })));
  // What each slot holds or will hold: the input's index and the window's start.
  const held = Array.from({ length: SlotCount }, () => ({ input: -1, start: -1, lastUse: 0 }));
  let uses = 0;
  let nextReader = 0;
  const inputIndex = new Map(files.map((file, index) => [file, index]));

  const slotHolding = (input, start) => held.findIndex((slot) => slot.input === input && slot.start === start);
  const request = (input, start, file, keep) => {
    let slot = slotHolding(input, start);
    if (slot >= 0) return slot;
    // The slot used longest ago, but none that a read is still filling:
    // its reader would write over what comes next.
    const free = held.map((_, index) => index).filter((index) => !keep.has(index) && Atomics.load(lengths, index) !== Pending);
    if (free.length === 0) return -1;
    slot = free.reduce((a, b) => (held[a].lastUse <= held[b].lastUse ? a : b));
    held[slot] = { input, start, lastUse: ++uses };
    Atomics.store(lengths, slot, Pending);
    readers[nextReader].postMessage({ slot, input, start, end: Math.min(file.size, start + ReadWindow) });
    nextReader = (nextReader + 1) % readers.length;
    return slot;
  };
  const waitFor = (slot) => {
    Atomics.wait(lengths, slot, Pending, ReadPatience);
    const length = Atomics.load(lengths, slot);
    if (length === ReadFailed || length === Pending) {
      held[slot] = { input: -1, start: -1, lastUse: 0 };
      throw new FS.ErrnoError(InputOutputError);
    }
    return length;
  };
  FS.filesystems.WORKERFS.stream_ops.read = (stream, buffer, offset, length, position) => {
    const file = stream.node.contents;
    const input = inputIndex.get(file);
    let done = 0;
    while (done < length && position + done < file.size) {
      const at = position + done;
      const start = at - (at % ReadWindow);
      let slot = request(input, start, file, new Set());
      while (slot < 0) {
        waitFor(held.findIndex((_, index) => Atomics.load(lengths, index) === Pending));
        slot = request(input, start, file, new Set());
      }
      held[slot].lastUse = ++uses;
      const keep = new Set([slot]);
      for (let ahead = 1; ahead <= ReadAhead; ++ahead) {
        const next = start + ahead * ReadWindow;
        if (next >= file.size) break;
        const taken = request(input, next, file, keep);
        if (taken < 0) break;
        keep.add(taken);
      }
      const count = Math.min(length - done, waitFor(slot) - (at - start));
      if (count <= 0) break;
      bytesOf(buffer, offset + done, count).set(new Uint8Array(slots, slot * ReadWindow + (at - start), count));
      done += count;
    }
    return done;
  };
  return readers;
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
  const readers = await readInputsAhead(FS, files);
  keepOutputsAsBlobs(FS, OutputBlock);
  FS.mkdir(InputFolder);
  FS.mount(FS.filesystems.WORKERFS, { files }, InputFolder);
  FS.mkdir(RunFolder);
  for (const file of files) FS.symlink(`${InputFolder}/${file.name}`, `${RunFolder}/${file.name}`);
  FS.chdir(RunFolder);
  const status = engine.callMain(args);
  for (const reader of readers) reader.terminate();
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
