// The page's converter: runs the WebAssembly program (pfsweb.js and
// pfsweb.wasm, the module and the host library of pfsconv) off the page's
// thread, so that large documents convert without freezing the page.
//
// Messages in:  {id, name, bytes (ArrayBuffer), encoding, width}
// Messages out: {type: 'ready', encodings} once loaded;
//               {type: 'progress', id, done, steps, step} while converting
//               (done counts the formats finished, with a fraction for
//               how far the module has read into the document for step);
//               {type: 'result', id, kind, status, message, warnings, outputs}
//               where outputs maps each format to a Blob;
//               {type: 'broken', id, message} when the program stopped.
'use strict';

importScripts('pfsweb.js');

// The formats converted, in order; the text comes first and carries the
// warnings every format shares.
const FORMATS = [
  {format: 'text', label: 'text', type: 'text/plain;charset=utf-8'},
  {format: 'markdown', label: 'Markdown', type: 'text/markdown;charset=utf-8'},
  {format: 'html', label: 'HTML', type: 'text/html;charset=utf-8'},
  {format: 'json', label: 'JSON trace', type: 'application/jsonl;charset=utf-8'},
];

// The output being written: its latest pieces, and Blobs of the earlier
// ones (which the browser may keep out of this worker's memory).
let pieces = [], parts = [], piecesSize = 0;
const PART_SIZE = 16 << 20;
function collect(piece) {
  pieces.push(piece);
  piecesSize += piece.length;
  if (piecesSize >= PART_SIZE) {
    parts.push(new Blob(pieces));
    pieces = [];
    piecesSize = 0;
  }
}
function startOutput() {
  pieces = [];
  parts = [];
  piecesSize = 0;
}
// The progress of the conversion running: which format, how far in.
let step = null;
function reportProgress(done, total) {
  if (step) postMessage(Object.assign({}, step, {done: step.done + done / total}));
}
const ready = createPfsWeb({pfsOutput: collect, pfsProgress: reportProgress});

function withString(program, text, use) {
  const size = program.lengthBytesUTF8(text) + 1;
  const at = program._malloc(size);
  program.stringToUTF8(text, at, size);
  try {
    return use(at);
  } finally {
    program._free(at);
  }
}

function convert(program, job) {
  const bytes = new Uint8Array(job.bytes);
  const data = program._malloc(Math.max(bytes.length, 1));
  if (!data) {
    return {status: 100, message: `${job.name} is too large to convert in this page ` +
        '(it does not fit in the memory the page may use); convert it with pfsconv on a computer'};
  }
  program.HEAPU8.set(bytes, data);
  try {
    const kind = program.UTF8ToString(program._pfsweb_identify(data, bytes.length));
    const outputs = {};
    let warnings = [];
    for (let i = 0; i < FORMATS.length; ++i) {
      const f = FORMATS[i];
      step = {type: 'progress', id: job.id, done: i, steps: FORMATS.length, step: f.label};
      postMessage(step);
      startOutput();
      const status = withString(program, job.name, (name) =>
        withString(program, f.format, (format) =>
          withString(program, job.encoding, (encoding) =>
            program._pfsweb_convert(data, bytes.length, name, format, job.width, encoding))));
      if (status !== 0) {
        return {kind, status, message: program.UTF8ToString(program._pfsweb_message()), warnings: []};
      }
      outputs[f.format] = new Blob([...parts, ...pieces], {type: f.type});
      startOutput();
      if (i === 0) {
        const count = program._pfsweb_warning_count();
        for (let w = 0; w < count; ++w) warnings.push(program.UTF8ToString(program._pfsweb_warning(w)));
      }
    }
    return {kind, status: 0, message: '', warnings, outputs};
  } finally {
    step = null;
    program._free(data);
  }
}

ready.then((program) => {
  const encodings = program.UTF8ToString(program._pfsweb_encodings()).split(',').filter((e) => e);
  postMessage({type: 'ready', encodings});
  onmessage = (event) => {
    const job = event.data;
    try {
      postMessage(Object.assign({type: 'result', id: job.id}, convert(program, job)));
    } catch (error) {
      // The program stopped (it ran out of memory or met a fault): this
      // worker is done for; the page starts another.
      startOutput();
      postMessage({type: 'broken', id: job.id, message: String(error && error.message || error)});
    }
  };
}, (error) => {
  postMessage({type: 'broken', id: null, message: String(error && error.message || error)});
});
