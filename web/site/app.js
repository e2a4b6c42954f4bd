// The page: takes documents from the file inputs or a drop, hands them one
// at a time to the converter in worker.js, and shows for each its kind, the
// warnings, a preview of the HTML in a sandboxed frame that runs no script,
// and the downloads.
'use strict';

const DOWNLOADS = [
  {format: 'text', label: 'Text', ext: '.txt'},
  {format: 'markdown', label: 'Markdown', ext: '.md'},
  {format: 'html', label: 'HTML', ext: '.html'},
  {format: 'json', label: 'JSON trace', ext: '.jsonl'},
];

const PREVIEW_LIMIT = 16 << 20;   // bytes of HTML shown in the preview

const $ = (id) => document.getElementById(id);
const queue = [];       // jobs waiting for the worker
const chosen = [];      // every file chosen, for "convert again"
let worker = null;
let running = null;     // the job the worker has
let nextId = 1;
let total = 0, finished = 0;

// LETTER.DOC becomes LETTER.txt; a name without an extension keeps it whole.
function outputName(name, ext) {
  const dot = name.lastIndexOf('.');
  return (dot > 0 ? name.slice(0, dot) : name) + ext;
}

function sizeText(bytes) {
  if (bytes < 1024) return `${bytes} bytes`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1024 / 1024).toFixed(1)} MB`;
}

function element(tag, props, ...children) {
  const e = document.createElement(tag);
  Object.assign(e, props || {});
  for (const c of children) e.append(c);
  return e;
}

function setStatus(text) {
  $('status').textContent = text;
}

function showProgress() {
  const bar = $('progress');
  const busy = running !== null || queue.length > 0;
  bar.hidden = !busy;
  document.body.dataset.state = busy ? 'busy' : 'idle';
  if (!busy) {
    setStatus(total === 0 ? 'Ready: choose documents.' :
        `Done: ${finished} of ${total} file(s) handled. Choose more documents at any time.`);
  }
}

function startWorker() {
  try {
    worker = new Worker('worker.js');
  } catch (error) {
    broken({id: null, message: error.message});
    return;
  }
  worker.onmessage = (event) => {
    const m = event.data;
    if (m.type === 'ready') ready(m.encodings);
    else if (m.type === 'progress') progress(m);
    else if (m.type === 'result') result(m);
    else if (m.type === 'broken') broken(m);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    broken({id: running && running.id, message: event.message || 'the converter could not be started'});
  };
}

function ready(encodings) {
  const select = $('encoding');
  const previous = select.value || 'CP437';
  select.replaceChildren(...encodings.map((e) => element('option', {value: e, textContent: e})));
  select.value = encodings.includes(previous) ? previous : 'CP437';
  for (const id of ['files', 'folder', 'encoding', 'again']) $(id).disabled = false;
  if (document.body.dataset.state === 'loading') document.body.dataset.state = 'idle';
  runNext();
  showProgress();
}

function card(file, shown) {
  const item = element('li', {className: 'doc'});
  item.dataset.state = 'waiting';
  item.dataset.name = shown;
  const heading = element('h3', {textContent: shown});
  const kind = element('p', {className: 'kind', textContent: `Waiting to be read (${sizeText(file.size)}).`});
  item.append(heading, kind);
  $('results').append(item);
  $('none').hidden = true;
  return {item, kind};
}

// shown: the name to show for each file (its path in a dropped folder);
// else its path in a chosen folder, else its name.
function addFiles(files, shown = []) {
  [...files].forEach((file, i) => {
    const item = {file, shown: shown[i] || file.webkitRelativePath || file.name};
    chosen.push(item);
    enqueue(item);
  });
  runNext();
  showProgress();
}

function enqueue({file, shown}) {
  const view = card(file, shown);
  // The settings in force when the file was chosen.
  queue.push({id: nextId++, file, view, settings: {encoding: $('encoding').value, width: widthValue()}});
  ++total;
}

function runNext() {
  if (running || !worker || $('files').disabled || queue.length === 0) return;
  running = queue.shift();
  const job = running;
  job.view.item.dataset.state = 'converting';
  job.view.kind.textContent = 'Reading…';
  setStatus(`Reading ${job.file.name}…`);
  job.file.arrayBuffer().then((bytes) => {
    worker.postMessage({id: job.id, name: job.file.name, bytes, encoding: job.settings.encoding,
                        width: job.settings.width}, [bytes]);
  }, (error) => {
    finish(job, 'failed');
    job.view.kind.textContent = `${job.file.name} could not be read by the browser (${error.message}); ` +
        'check that the file still exists and that you may read it, then choose it again.';
  });
}

function widthValue() {
  const n = Number($('width').value);
  return Number.isInteger(n) && n >= 0 && n <= 10000 ? n : 0;
}

function progress(m) {
  if (!running || m.id !== running.id) return;
  const left = queue.length;
  const within = Math.round((m.done % 1) * 100);
  setStatus(`Converting ${running.file.name} to ${m.step} (${Math.floor(m.done) + 1} of ${m.steps}` +
      (within ? `, ${within}% read` : '') + ')' + (left ? `; ${left} more file(s) waiting.` : '.'));
  const bar = $('progress');
  bar.max = m.steps;
  bar.value = m.done;
}

function finish(job, state) {
  job.view.item.dataset.state = state;
  running = null;
  ++finished;
  runNext();
  showProgress();
}

function result(m) {
  const job = running;
  if (!job || m.id !== job.id) return;
  const {item, kind} = job.view;
  const name = job.file.name;
  if (m.status !== 0) {
    kind.textContent = m.kind ? `Kind: ${m.kind}` : 'Not one of these documents.';
    item.append(element('p', {className: 'message', textContent: m.message}));
    finish(job, m.status === 1 ? 'not-a-document' : 'failed');
    return;
  }
  kind.textContent = `Kind: ${m.kind}`;
  const settings = `Code page ${job.settings.encoding}` +
      (job.settings.width ? `, text wrapped at ${job.settings.width} columns.` : '.');
  item.append(element('p', {className: 'settings', textContent: settings}));
  if (m.warnings.length) {
    item.append(element('ul', {className: 'warnings'},
        ...m.warnings.map((w) => element('li', {textContent: `Warning: ${w}`}))));
  }
  const links = element('ul', {className: 'downloads'});
  links.setAttribute('aria-label', `Downloads of ${name}`);
  for (const d of DOWNLOADS) {
    const blob = m.outputs[d.format];
    const link = element('a', {href: URL.createObjectURL(blob), download: outputName(name, d.ext),
                               textContent: `${d.label} (${outputName(name, d.ext)}, ${sizeText(blob.size)})`});
    link.dataset.format = d.format;
    links.append(element('li', {}, link));
  }
  item.append(element('h4', {textContent: 'Download'}), links);
  // The preview: the HTML download in a frame whose sandbox allows nothing
  // (no scripts, no forms, no navigation of the page, an origin of its own).
  // Laying out a very large page would hold up this page for long.
  if (m.outputs.html.size > PREVIEW_LIMIT) {
    item.append(element('h4', {textContent: 'Preview'}), element('p', {textContent:
        `${name} is too large to preview here (${sizeText(m.outputs.html.size)} of HTML); download the ` +
        'HTML and open it in its own tab instead.'}));
    finish(job, 'done');
    return;
  }
  m.outputs.html.text().then((html) => {
    const frame = element('iframe', {title: `Preview of ${name}`});
    frame.setAttribute('sandbox', '');
    frame.setAttribute('referrerpolicy', 'no-referrer');
    frame.srcdoc = html;
    frame.addEventListener('load', () => finish(job, 'done'), {once: true});
    item.append(element('h4', {textContent: 'Preview'}), frame);
  });
}

function broken(m) {
  const job = running;
  const name = job ? job.file.name : 'the converter';
  if (job) {
    job.view.kind.textContent = '';
    job.view.item.append(element('p', {className: 'message', textContent:
        `Converting ${name} stopped the converter (${m.message}). The file may be damaged or too large ` +
        'for this page; convert it with pfsconv on a computer. The other documents go on.'}));
  } else if (location.protocol === 'file:') {
    setStatus('The converter cannot start in a page opened as a file: browsers run its worker only in a ' +
        'page that a web server serves. Serve the page\'s folder, for example with ' +
        '"python3 -m http.server --bind 127.0.0.1" in it, and open http://127.0.0.1:8000/.');
  } else {
    setStatus(`The converter could not be loaded (${m.message}); reload the page, and check that the ` +
        'folder it is served from holds pfsweb.js and pfsweb.wasm.');
  }
  if (worker) worker.terminate();
  worker = null;
  if (job) {
    startWorker();
    finish(job, 'failed');
  }
}

// Folders dropped on the page: every file in them, however deep, with its
// path in the folder.
async function filesOf(entry, into) {
  if (entry.isFile) {
    into.files.push(await new Promise((resolve, reject) => entry.file(resolve, reject)));
    into.shown.push(entry.fullPath.replace(/^\//, ''));
    return;
  }
  const reader = entry.createReader();
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) return;
    for (const e of batch) await filesOf(e, into);
  }
}

function setUpDrop() {
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', async (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    const entries = [...event.dataTransfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry());
    if (entries.every((e) => e)) {
      const found = {files: [], shown: []};
      for (const e of entries) await filesOf(e, found);
      addFiles(found.files, found.shown);
    } else {
      addFiles(event.dataTransfer.files);
    }
  });
}

document.addEventListener('DOMContentLoaded', () => {
  $('files').addEventListener('change', (event) => {
    addFiles([...event.target.files]);
    event.target.value = '';
  });
  $('folder').addEventListener('change', (event) => {
    addFiles([...event.target.files]);
    event.target.value = '';
  });
  $('again').addEventListener('click', () => {
    for (const item of chosen) enqueue(item);
    runNext();
    showProgress();
  });
  setUpDrop();
  startWorker();
});
