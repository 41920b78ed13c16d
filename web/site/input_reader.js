// One of the workers that read the inputs ahead of the program (see
// readInputsAhead in convert_worker.js): it gets the inputs and the shared
// slots once, then reads each window it is asked for into its slot and
// posts the slot's length (or ReadFailed) to the slot's word.
const ReadFailed = -2;
let inputs = null;
let lengths = null;
let slots = null;
let windowBytes = 0;

self.onmessage = ({ data }) => {
  if (data.inputs) {
    ({ inputs, windowBytes } = data);
    lengths = new Int32Array(data.lengths);
    slots = new Uint8Array(data.slots);
    self.postMessage('ready');
    return;
  }
  const { slot, input, start, end } = data;
  let length = ReadFailed;
  try {
    const bytes = new Uint8Array(new FileReaderSync().readAsArrayBuffer(inputs[input].slice(start, end)));
    slots.set(bytes, slot * windowBytes);
    length = bytes.length;
  } finally {
    Atomics.store(lengths, slot, length);
    Atomics.notify(lengths, slot);
  }
};
