// Sorvela in the browser: the program, compiled to WebAssembly, run in a
// Web Worker on File objects; nothing leaves the machine.
//
//   const { status, output, errors, files } =
//     await convert({ args: ['-cue2mpg', 'disc.cue', 'movie'], files: [cue, bin] });
//
// `args` is the command line after the program's name; `files` the inputs,
// found by their names (those in `args`, and those a CUE sheet names). It
// resolves to the exit status, the bytes the program wrote to standard
// output (`output`) and to standard error (`errors`), and the files it
// wrote, as File objects. onProgress, when given, gets each piece of the
// program's output as it is written: { stream: 'stdout' or 'stderr', bytes }.
// `threads` is how many threads the CHD decoder may run (the machine's
// count by default).

// Threads share memory between workers, which browsers allow only on a page
// that is cross-origin isolated.
export const threadsAvailable = () => globalThis.crossOriginIsolated === true;

function joined(pieces) {
  const total = pieces.reduce((sum, piece) => sum + piece.length, 0);
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return bytes;
}

export async function convert({ args, files = [], onProgress, threads }) {
  if (!threadsAvailable()) {
    throw new Error('Sorvela needs a cross-origin isolated page: serve it with the headers ' +
      '"Cross-Origin-Opener-Policy: same-origin" and "Cross-Origin-Embedder-Policy: require-corp".');
  }
  const count = threads ?? Math.max(1, navigator.hardwareConcurrency || 1);
  const worker = new Worker(new URL('./convert_worker.js', import.meta.url), { type: 'module' });
  const pieces = { stdout: [], stderr: [] };
  try {
    return await new Promise((resolve, reject) => {
      worker.onerror = (event) => reject(new Error(event.message || 'the conversion worker failed to start'));
      worker.onmessage = ({ data }) => {
        if (data.kind === 'stream') {
          pieces[data.stream].push(data.bytes);
          if (onProgress) onProgress({ stream: data.stream, bytes: data.bytes });
        } else if (data.kind === 'done') {
          resolve({ status: data.status, output: joined(pieces.stdout), errors: joined(pieces.stderr), files: data.files });
        } else {
          reject(new Error(data.message));
        }
      };
      worker.postMessage({ args: [...args], files: [...files], threads: count });
    });
  } finally {
    worker.terminate();
  }
}
