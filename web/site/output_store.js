// The file system's files kept as Blobs, for the outputs of a conversion
// in the worker (see keepOutputsAsBlobs).

// The program's memory as the file system hands it over is an Int8Array:
// copied to or from a Uint8Array, every byte would be converted one by one.
export const bytesOf = (view, offset, length) => new Uint8Array(view.buffer, view.byteOffset + offset, length);

// An output is kept as a Blob of what it holds up to its last `blockBytes`
// bytes and an array of those last bytes: a Blob's bytes leave the worker's
// memory for the browser's storage, so a 700 MB output does not sit twice
// in the tab (once in the file system, once in the File made of it). A
// write below the Blob's end replaces the bytes in it by slicing, as a DAT's
// header is written last. What the file system does on the whole array (a
// read, a truncation to a length other than 0, a mapping) first gathers
// the file into one array, as the file system keeps it; from then on the
// file lives there, until it is emptied.
export function keepOutputsAsBlobs(FS, blockBytes) {
  const memfs = FS.filesystems.MEMFS;
  const reader = new FileReaderSync();
  const original = { ...memfs.stream_ops, resizeFileStorage: memfs.resizeFileStorage };
  const sealTail = (node) => {
    const store = node.outputStore;
    store.sealed = new Blob([store.sealed, store.tail.subarray(0, node.usedBytes - store.sealed.size)]);
  };
  const gatherIntoArray = (node) => {
    const store = node.outputStore;
    if (!store) return;
    const contents = new Uint8Array(node.usedBytes);
    contents.set(new Uint8Array(reader.readAsArrayBuffer(store.sealed)));
    if (store.tail) contents.set(store.tail.subarray(0, node.usedBytes - store.sealed.size), store.sealed.size);
    node.contents = contents;
    node.outputStore = null;
  };
  // `bytes` lies at or below the end of the file.
  const writeAt = (node, bytes, position) => {
    const store = node.outputStore;
    let done = 0;
    while (done < bytes.length) {
      const at = position + done;
      const sealedEnd = store.sealed.size;
      if (at < sealedEnd) {
        const count = Math.min(bytes.length - done, sealedEnd - at);
        const replacement = bytes.slice(done, done + count);
        store.sealed = new Blob([store.sealed.slice(0, at), replacement, store.sealed.slice(at + count)]);
        done += count;
        continue;
      }
      if (at - sealedEnd === blockBytes) {
        sealTail(node);
        continue;
      }
      store.tail ??= new Uint8Array(blockBytes);
      const count = Math.min(bytes.length - done, blockBytes - (at - sealedEnd));
      store.tail.set(bytes.subarray(done, done + count), at - sealedEnd);
      node.usedBytes = Math.max(node.usedBytes, at + count);
      done += count;
    }
  };
  const write = (stream, buffer, offset, length, position, canOwn) => {
    const node = stream.node;
    if (!node.outputStore && node.usedBytes === 0) {
      node.contents = null;
      node.outputStore = { sealed: new Blob([]), tail: null };
    }
    if (!node.outputStore) return original.write(stream, buffer, offset, length, position, canOwn);
    if (!length) return 0;
    node.timestamp = Date.now();
    // A write past the end leaves zeros between, as a file's hole reads.
    for (let end = node.usedBytes; end < position; end = node.usedBytes) {
      writeAt(node, new Uint8Array(Math.min(position - end, blockBytes)), end);
    }
    writeAt(node, bytesOf(buffer, offset, length), position);
    return length;
  };
  const gatheringFirst = (operation) => (stream, ...rest) => {
    gatherIntoArray(stream.node);
    return operation(stream, ...rest);
  };
  const replaced = {
    write,
    read: gatheringFirst(original.read),
    allocate: gatheringFirst(original.allocate),
    mmap: gatheringFirst(original.mmap),
  };
  Object.assign(memfs.stream_ops, replaced);
  Object.assign(memfs.ops_table.file.stream, replaced);
  memfs.resizeFileStorage = (node, size) => {
    if (node.outputStore && size === 0) {
      node.outputStore = null;
      node.usedBytes = 0;
      return;
    }
    gatherIntoArray(node);
    original.resizeFileStorage(node, size);
  };
}

// The pieces an output's File is made of, however it is kept.
export function outputPieces(node) {
  const store = node.outputStore;
  if (!store) return [node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0)];
  return store.tail ? [store.sealed, store.tail.subarray(0, node.usedBytes - store.sealed.size)] : [store.sealed];
}
