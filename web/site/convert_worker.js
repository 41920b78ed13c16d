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
const LineFeed = 10;
const CarriageReturn = 13;

// Collects what the program writes to one of its standard streams, as bytes,
// and posts it in pieces as it comes.
function streamCollector(stream) {
  let waiting = [];
  const flush = () => {
    if (waiting.length === 0) return;
    const bytes = Uint8Array.from(waiting);
    waiting = [];
    self.postMessage({ kind: 'stream', stream, bytes }, [bytes.buffer]);
  };
  const write = (byte) => {
    if (byte === null || byte === undefined) return flush();
    waiting.push(byte);
    if (byte === LineFeed || byte === CarriageReturn || waiting.length >= ChunkLimit) flush();
  };
  return { write, flush };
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
