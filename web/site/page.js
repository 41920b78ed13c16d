// The page: picks the files, builds the command line from the controls,
// runs convert() and shows what the program prints as it prints it: its
// progress as a bar, its track listing as a table, its outputs as a list to
// save from.
import { convert, threadsAvailable } from './sorvela.js';

const $ = (id) => document.getElementById(id);

// What each conversion reads, by extension, and its usual output name.
const Conversions = {
  '-cue2mpg': { reads: ['cue', 'nrg', 'ccd', 'mds', 'cdi', 'toc', 'chd'], output: 'movie' },
  '-cue2raw': { reads: ['cue', 'nrg', 'ccd', 'mds', 'cdi', 'toc', 'chd'], output: 'track' },
  '-cue2dat': { reads: ['cue', 'nrg', 'ccd', 'mds', 'cdi', 'toc', 'chd'], output: 'avseq' },
  '-raw2mpg': { reads: ['raw', 'bin'], output: 'movie' },
  '-raw2dat': { reads: ['raw', 'bin'], output: 'avseq' },
  '-dat2mpg': { reads: ['dat'], output: 'movie' },
  '-cif2mpg': { reads: ['cif'], output: 'movie' },
  '-mpg2mpg': { reads: ['mpg', 'mpeg'], output: 'clean' },
  '-mpg2dat': { reads: ['mpg', 'mpeg'], output: 'avseq' },
};

// The console marker byte of the program's messages, and its look.
const Marker = 0xfe;
const MarkerUtf8 = [0xe2, 0x96, 0xa0];
const ProgressLine = /(\d+)% \[/;
const ListingRow = /^\s+(\d+)\s+(\d\d:\d\d\.\d\d)\s+(\d+) bytes\/sector\s+(\d+)\s+(\d+)\s*$/;

let picked = [];
let outputNameEdited = false;
let saved = [];

const extensionOf = (name) => (name.includes('.') ? name.slice(name.lastIndexOf('.') + 1).toLowerCase() : '');

function sizeText(bytes) {
  if (bytes < 1024) return `${bytes} bytes`;
  const units = ['KiB', 'MiB', 'GiB'];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) { value /= 1024; unit += 1; }
  return `${value.toFixed(1)} ${units[unit]} (${bytes} bytes)`;
}

function showNotice(text) {
  $('notice').textContent = text;
  $('notice').hidden = !text;
}

function fillInputChoice() {
  const reads = Conversions[$('mode').value].reads;
  const choice = $('input');
  choice.replaceChildren(...picked.map((file) => new Option(file.name, file.name)));
  const fitting = picked.find((file) => reads.includes(extensionOf(file.name)));
  if (fitting) choice.value = fitting.name;
  $('picked').replaceChildren(...picked.map((file) => {
    const item = document.createElement('li');
    item.textContent = `${file.name}: ${sizeText(file.size)}`;
    return item;
  }));
}

function takeFiles(list) {
  picked = [...list];
  fillInputChoice();
}

function commandLine() {
  const args = [$('mode').value];
  for (const id of ['fix', 'nobumper', 'items']) if ($(id).checked) args.push(`-${id}`);
  if ($('read-size').value) args.push(`-r${$('read-size').value}`);
  if ($('write-size').value) args.push(`-w${$('write-size').value}`);
  if ($('track').value) args.push(`-track${$('track').value}`);
  args.push($('input').value, $('output').value.trim() || Conversions[$('mode').value].output);
  return args;
}

// Turns the program's bytes into text, the marker shown as a square.
const decoder = new TextDecoder();
function textOf(bytes) {
  const shown = [];
  for (const byte of bytes) {
    if (byte === Marker) shown.push(...MarkerUtf8);
    else shown.push(byte);
  }
  return decoder.decode(new Uint8Array(shown));
}

// The message area: finished lines, and the line being written, which a
// progress line ('\r') overwrites.
class Messages {
  constructor(element) {
    this.element = element;
    this.done = '';
    this.line = '';
  }

  add(text) {
    for (const c of text) {
      if (c === '\n') {
        this.finishLine(this.line);
        this.line = '';
      } else if (c === '\r') {
        const progress = ProgressLine.exec(this.line);
        if (progress) {
          $('progress').hidden = false;
          $('progress').value = Number(progress[1]);
        }
        this.line = '';
      } else {
        this.line += c;
      }
    }
    this.element.textContent = this.done + this.line;
  }

  finishLine(line) {
    this.done += `${line}\n`;
    const row = ListingRow.exec(line);
    if (row) {
      const cells = row.slice(1).map((value) => {
        const cell = document.createElement('td');
        cell.textContent = value;
        return cell;
      });
      const tr = document.createElement('tr');
      tr.append(...cells);
      $('listing').tBodies[0].append(tr);
      $('listing').hidden = false;
    }
  }
}

function showOutputs(files) {
  for (const old of saved) URL.revokeObjectURL(old);
  saved = [];
  $('outputs').replaceChildren(...files.map((file) => {
    const item = document.createElement('li');
    const link = document.createElement('a');
    link.href = URL.createObjectURL(file);
    link.download = file.name;
    link.textContent = `Save ${file.name}`;
    saved.push(link.href);
    item.append(link, ` ${sizeText(file.size)}`);
    return item;
  }));
  $('save-all').hidden = files.length === 0 || typeof window.showDirectoryPicker !== 'function';
  $('save-all').onclick = () => saveIntoFolder(files);
}

async function saveIntoFolder(files) {
  try {
    const folder = await window.showDirectoryPicker({ mode: 'readwrite' });
    for (const file of files) {
      const writable = await (await folder.getFileHandle(file.name, { create: true })).createWritable();
      await writable.write(file);
      await writable.close();
    }
    $('status').textContent += ` Saved ${files.length} file(s) into ${folder.name}.`;
  } catch (error) {
    if (error.name !== 'AbortError') showNotice(`Saving failed: ${error.message}`);
  }
}

async function run(event) {
  event.preventDefault();
  showNotice('');
  if (picked.length === 0) {
    showNotice('Pick the files first.');
    return;
  }
  const messages = new Messages($('messages'));
  $('listing').tBodies[0].replaceChildren();
  $('listing').hidden = true;
  $('progress').hidden = true;
  $('progress').value = 0;
  $('outputs').replaceChildren();
  $('save-all').hidden = true;
  $('status').textContent = 'Converting…';
  delete $('status').dataset.status;
  $('convert').disabled = true;
  try {
    const result = await convert({
      args: commandLine(),
      files: picked,
      onProgress: ({ bytes }) => messages.add(textOf(bytes)),
    });
    $('progress').value = result.status === 0 ? 100 : $('progress').value;
    $('status').textContent = result.status === 0
      ? `Finished: ${result.files.length} file(s).`
      : `Stopped with exit status ${result.status}.`;
    $('status').dataset.status = String(result.status);
    showOutputs(result.files);
  } catch (error) {
    $('status').textContent = '';
    showNotice(error.message);
  } finally {
    $('convert').disabled = !threadsAvailable();
  }
}

// The service worker keeps the site for use offline and makes the page
// cross-origin isolated on any server; a page it does not control yet is
// loaded once more through it when that gives the isolation it lacked.
async function startServiceWorker() {
  if (!('serviceWorker' in navigator)) return;
  try {
    await navigator.serviceWorker.register('service_worker.js');
    await navigator.serviceWorker.ready;
    if (!threadsAvailable() && !sessionStorage.getItem('sorvela-reloaded')) {
      sessionStorage.setItem('sorvela-reloaded', '1');
      location.reload();
    }
  } catch (error) {
    console.warn(`no offline copy: ${error.message}`);
  }
}

function setUp() {
  $('files').addEventListener('change', () => takeFiles($('files').files));
  $('mode').addEventListener('change', () => {
    if (!outputNameEdited) $('output').value = Conversions[$('mode').value].output;
    fillInputChoice();
  });
  $('output').addEventListener('input', () => { outputNameEdited = true; });
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => { event.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    takeFiles(event.dataTransfer.files);
  });
  $('job').addEventListener('submit', run);
  if (!threadsAvailable()) {
    $('convert').disabled = true;
    showNotice('This page must be served with the headers "Cross-Origin-Opener-Policy: same-origin" and ' +
      '"Cross-Origin-Embedder-Policy: require-corp" (the README shows a server that sends them).');
  }
  startServiceWorker();
}

setUp();
