// Runs in a module worker of the browser tests: a fresh instance of the
// program's file system with its files kept as Blobs of 16-byte blocks,
// written, overwritten, extended past its end, read, truncated and emptied,
// each state checked against a plain array of the bytes it should hold.
// Posts the list of what differed.
import createSorvelaEngine from '/sorvela_engine.mjs';
import { keepOutputsAsBlobs, outputPieces } from '/output_store.js';

const Block = 16;
const sequence = (count, first) => Array.from({ length: count }, (_, i) => (first + i) % 256);

self.onmessage = async () => {
  try {
    self.postMessage(await failuresFound());
  } catch (error) {
    self.postMessage([`the check stopped: ${error && error.stack ? error.stack : error}`]);
  }
};

async function failuresFound() {
  const engine = await createSorvelaEngine({ sorvelaThreadWorkers: 1, print: () => {}, printErr: () => {} });
  const { FS } = engine;
  keepOutputsAsBlobs(FS, Block);
  const failures = [];
  const models = {};
  const write = (stream, path, bytes, position) => {
    FS.write(stream, new Uint8Array(bytes), 0, bytes.length, position);
    const model = models[path];
    while (model.length < position) model.push(0);
    bytes.forEach((byte, i) => { model[position + i] = byte; });
  };
  const check = async (what, path) => {
    const expected = models[path].join(',');
    const got = new Uint8Array(await new File(outputPieces(FS.lookupPath(path).node), 'f').arrayBuffer()).join(',');
    if (got !== expected) failures.push(`${what}: [${got}], not [${expected}]`);
    const size = FS.stat(path).size;
    if (size !== models[path].length) failures.push(`${what}: size ${size}, not ${models[path].length}`);
  };

  models['/a'] = [];
  let a = FS.open('/a', 'w');
  for (let at = 0; at < 40; at += 7) write(a, '/a', sequence(Math.min(7, 40 - at), at + 1), at);
  await check('appended across blocks', '/a');
  write(a, '/a', [200, 201, 202], 3);
  write(a, '/a', sequence(6, 100), 30);
  await check('overwritten below and across the sealed end', '/a');
  write(a, '/a', [9, 9], 50);
  await check('written past the end', '/a');
  write(a, '/a', [7], 100);
  await check('written more than a block past the end', '/a');
  const read = FS.readFile('/a').join(',');
  if (read !== models['/a'].join(',')) failures.push(`read back: [${read}], not [${models['/a'].join(',')}]`);
  write(a, '/a', sequence(20, 50), 95);
  await check('written after a read', '/a');
  FS.close(a);

  a = FS.open('/a', 'w');
  models['/a'] = [];
  await check('emptied on opening to write', '/a');
  write(a, '/a', sequence(37, 5), 0);
  await check('written again after emptying', '/a');
  FS.truncate('/a', 20);
  models['/a'].length = 20;
  await check('truncated', '/a');
  write(a, '/a', sequence(5, 60), 20);
  await check('appended after truncating', '/a');
  FS.close(a);

  models['/b'] = [];
  const b = FS.open('/b', 'w');
  write(b, '/b', sequence(33, 1), 0);
  FS.truncate('/b', 0);
  models['/b'] = [];
  await check('truncated to nothing', '/b');
  write(b, '/b', [1, 2, 3], 0);
  await check('written after truncating to nothing', '/b');
  FS.close(b);

  // One byte of hole where the reused array still holds an earlier block's byte.
  models['/c'] = [];
  const c = FS.open('/c', 'w');
  write(c, '/c', sequence(Block + 5, 1), 0);
  write(c, '/c', [77], Block + 6);
  await check('written one byte past the end', '/c');
  FS.close(c);
  return failures;
}
