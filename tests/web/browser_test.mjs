// The page in build-web/site/ in the system's headless Chromium, against pfsconv
// built from the same tree: every sample and a document of every variant
// (and some in other code pages, and wrapped) uploaded through the file
// input; the text, Markdown, HTML and JSON downloads byte for byte as
// pfsconv writes them, the preview's text as Chromium renders pfsconv's
// HTML, in a frame that runs no script; a non-document, an empty file and
// damaged documents give pfsconv's sentences and no crash; the folder
// served holds the page's files alone, and the page names the formats it
// does not offer with the pfsconv option for each; a folder,
// chosen or dropped, converts too; no request leaves the page's origin; the page reads at 200%
// zoom, works from the keyboard, and opened as a file says how to serve it.  With --screenshot FILE, a picture of the page with a converted
// sample.
//
//   node browser_test.mjs --site build-web/site --pfsconv build/bin/pfsconv
//     --make-documents build/bin/pfs_make_test_documents --samples samples
//     --high-bytes fuzz/corpus/host [--chromium /usr/bin/chromium] [--screenshot docs/web-page.png]
import {copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync}
  from 'node:fs';
import {spawnSync} from 'node:child_process';
import {tmpdir} from 'node:os';
import {basename, join, relative, resolve} from 'node:path';
import {parseArgs} from 'node:util';
import puppeteer from 'puppeteer-core';

import {pfsconv} from './pfsconv.mjs';
import {serve} from './static_server.mjs';
import {checkLayout} from './layout_checks.mjs';

const {values: opt} = parseArgs({options: {
  'site': {type: 'string'}, 'pfsconv': {type: 'string'}, 'make-documents': {type: 'string'},
  'samples': {type: 'string'}, 'high-bytes': {type: 'string'},
  'chromium': {type: 'string', default: '/usr/bin/chromium'}, 'screenshot': {type: 'string'},
}});
for (const need of ['site', 'pfsconv', 'make-documents', 'samples', 'high-bytes']) {
  if (!opt[need]) throw new Error(`browser_test: --${need} is missing`);
}
opt.pfsconv = resolve(opt.pfsconv);
const FORMATS = [['text', '.txt'], ['markdown', '.md'], ['html', '.html'], ['json', '.jsonl']];
const failures = [];
const fail = (what) => {
  failures.push(what);
  console.log(`FAIL ${what}`);
};

// The documents, in groups that share the page's settings.
const work = mkdtempSync(join(tmpdir(), 'pfs-web-test-'));
const docs = join(work, 'docs');
const made = spawnSync(resolve(opt['make-documents']), [docs], {stdio: 'inherit'});
if (made.status !== 0) throw new Error('browser_test: the test documents could not be written');
const damaged = join(docs, 'cut-in-header.doc');
writeFileSync(damaged, readFileSync(join(docs, 'write-b.doc')).subarray(0, 700));
const samples = readdirSync(opt.samples).filter((n) => n.endsWith('.pfs')).map((n) => resolve(opt.samples, n));
const variants = ['write-a', 'write-b', 'ibm', 'prowrite-1', 'prowrite-2', 'first-choice-2', 'first-choice-3',
                  'styled'].map((n) => join(docs, `${n}.doc`));
const highBytes = readdirSync(opt['high-bytes']).filter((n) => n.endsWith('-high-bytes'))
    .map((n) => resolve(opt['high-bytes'], n));
const misfits = ['notes.txt', 'empty.doc', 'truncated.doc', 'cut-in-header.doc'].map((n) => join(docs, n));
const groups = [
  {files: [...samples, ...variants, ...misfits], encoding: 'CP437', width: 0},
  {files: [...samples.slice(0, 3), ...variants.slice(0, 2)], encoding: 'CP437', width: 40},
  ...['CP850', 'CP866', 'CP864', 'CP862', 'CP737'].map((encoding) => ({files: highBytes, encoding, width: 0})),
];

checkSiteAlone(resolve(opt.site));
const server = await serve(resolve(opt.site));
const browser = await puppeteer.launch({
  executablePath: opt.chromium,
  headless: true,
  // Chromium's own process sandbox cannot start as root (CI runs so).
  args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
});
try {
  const page = await browser.newPage();
  const reference = await browser.newPage();
  await reference.setJavaScriptEnabled(false);
  await page.bringToFront();
  const seen = [];
  const problems = [];
  page.on('request', (r) => seen.push(r.url()));
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => m.type() === 'error' && problems.push(`console error: ${m.text()}`));
  await page.goto(`${server.origin}/`, {waitUntil: 'load'});
  await page.waitForFunction(() => document.body.dataset.state === 'idle', {timeout: 60000, polling: 100});

  let count = 0;
  for (const group of groups) {
    await page.select('#encoding', group.encoding);
    await page.$eval('#width', (e, v) => { e.value = String(v); }, group.width);
    const input = await page.$('#files');
    await input.uploadFile(...group.files);
    count += group.files.length;
    await waitForCards(page, count);
    const items = await page.$$('#results > li');
    for (const [i, file] of group.files.entries()) {
      await checkDocument(page, reference, items[count - group.files.length + i], file, group);
    }
  }
  await checkOneRealDownload(page, (await page.$$('#results > li'))[0], samples[0], work);
  const dropped = [samples[1], join(docs, 'notes.txt')];
  await checkFolder(page, reference, dropped, work, count);
  await checkConvertAgain(page, reference, groups.flatMap((g) => g.files), 2 * dropped.length);
  for (const url of seen) {
    if (!url.startsWith(`${server.origin}/`) && !url.startsWith('blob:') && !url.startsWith('data:')) {
      fail(`the page asked for ${url}, outside its origin ${server.origin}`);
    }
  }
  for (const p of problems) fail(p);
  await checkFormatsNote(page);
  for (const f of await checkLayout(browser, server.origin, samples[0])) fail(f);
  await checkOpenedAsFile(browser, resolve(opt.site, 'index.html'));
  if (opt.screenshot) await screenshot(browser, server.origin, samples, opt.screenshot);
} finally {
  await browser.close();
  await server.close();
  rmSync(work, {recursive: true, force: true});
}
if (failures.length) {
  console.log(`browser_test: ${failures.length} failure(s)`);
  process.exit(1);
}
console.log('browser_test: every document converted in the page as pfsconv converts it');

// The folder one serves holds the page and nothing else: no build tree, no
// compiler cache, nothing a visitor could fetch beside the page's files.
function checkSiteAlone(site) {
  const page = new Set(['index.html', 'style.css', 'app.js', 'worker.js', 'pfsweb.js', 'pfsweb.wasm']);
  for (const entry of readdirSync(site, {withFileTypes: true})) {
    if (!entry.isFile() || !page.has(entry.name)) {
      fail(`${join(site, entry.name)} is served with the page but is none of its files; serve a folder that holds only the page`);
    }
  }
}

// Each format pfsconv writes that the page does not offer is named, with
// the pfsconv option that writes it.
async function checkFormatsNote(page) {
  const note = await page.$eval('.note', (e) => e.textContent.replace(/\s+/g, ' '));
  for (const [name, option] of [['ODT', '-t odt'], ['EPUB', '-t epub'], ['PDF', '-t pdf'], ['DOCX', '-t docx']]) {
    if (!note.includes(name) || !note.includes(option)) {
      fail(`the page's note on the formats it does not offer does not name ${name} and ${option}: ${note}`);
    }
  }
  if (!note.includes('LibreOffice')) fail(`the page's note does not say that PDF and DOCX need LibreOffice: ${note}`);
}

// Until the page shows n documents, each converted or refused.
async function waitForCards(page, n) {
  await page.waitForFunction((count) => {
    const items = [...document.querySelectorAll('#results > li')];
    return items.length === count &&
        items.every((i) => ['done', 'not-a-document', 'failed'].includes(i.dataset.state));
  }, {timeout: 120000, polling: 100}, n);
}

// One document's card against pfsconv.
async function checkDocument(page, reference, item, file, {encoding, width}) {
  const what = `${file} (${encoding}${width ? `, -w ${width}` : ''})`;
  const card = await item.evaluate((li) => ({
    state: li.dataset.state,
    message: li.querySelector('.message')?.textContent ?? '',
    warnings: [...li.querySelectorAll('.warnings li')].map((w) => w.textContent.replace(/^Warning: /, '')),
    kind: li.querySelector('.kind').textContent,
    links: [...li.querySelectorAll('a[data-format]')].map((a) => ({format: a.dataset.format, name: a.download,
                                                                    href: a.href})),
  }));
  const expected = pfsconv(opt.pfsconv, file, {format: 'text', width, encoding});
  if (expected.status !== 0) {
    const state = expected.status === 1 ? 'not-a-document' : 'failed';
    if (card.state !== state) fail(`${what}: the page shows ${card.state}, pfsconv exits with ${expected.status}`);
    if (card.message !== expected.errors.join('\n')) {
      fail(`${what}: the page says "${card.message}", pfsconv "${expected.errors.join('\n')}"`);
    }
    return;
  }
  if (card.state !== 'done') return fail(`${what}: the page shows ${card.state}: ${card.message}`);
  if (JSON.stringify(card.warnings) !== JSON.stringify(expected.warnings)) {
    fail(`${what}: warnings ${JSON.stringify(card.warnings)}, pfsconv's ${JSON.stringify(expected.warnings)}`);
  }
  const kind = pfsconvKind(file);
  if (card.kind !== `Kind: ${kind}`) fail(`${what}: the page shows "${card.kind}", pfsconv --identify ${kind}`);
  const base = file.split('/').pop();
  const stem = base.lastIndexOf('.') > 0 ? base.slice(0, base.lastIndexOf('.')) : base;
  for (const [format, ext] of FORMATS) {
    const link = card.links.find((l) => l.format === format);
    if (!link) {
      fail(`${what}: no ${format} download`);
      continue;
    }
    if (link.name !== stem + ext) fail(`${what}: the ${format} download is called ${link.name}, not ${stem + ext}`);
    const got = await download(page, link.href);
    const want = format === 'text' ? expected.output : pfsconv(opt.pfsconv, file, {format, width, encoding}).output;
    if (!got.equals(want)) fail(`${what}: the ${format} download differs from pfsconv's (${got.length} and ${want.length} bytes)`);
  }
  await checkPreview(item, reference, pfsconv(opt.pfsconv, file, {format: 'html', encoding}).output, what);
}

function pfsconvKind(file) {
  const run = spawnSync(opt.pfsconv, ['--identify', '--json', file]);
  return JSON.parse(run.stdout.toString('utf8').split('\n')[0]).kind;
}

// The bytes behind a download link, as the browser holds them.
async function download(page, href) {
  const base64 = await page.evaluate(async (url) => {
    const blob = await (await fetch(url)).blob();
    return await new Promise((done) => {
      const reader = new FileReader();
      reader.onload = () => done(String(reader.result).split(',')[1] ?? '');
      reader.readAsDataURL(blob);
    });
  }, href);
  return Buffer.from(base64, 'base64');
}

// The preview frame runs no script and shows what Chromium shows of
// pfsconv's HTML.
async function checkPreview(item, reference, html, what) {
  const handle = await item.$('iframe');
  if (!handle) return fail(`${what}: no preview`);
  const sandbox = await handle.evaluate((f) => f.getAttribute('sandbox'));
  if (sandbox !== '') fail(`${what}: the preview's sandbox is "${sandbox}", which lets it run more than nothing`);
  const frame = await handle.contentFrame();
  const shown = await frame.evaluate(() => ({origin: self.origin, text: document.body.innerText}));
  if (shown.origin !== 'null') fail(`${what}: the preview runs with the page's origin ${shown.origin}`);
  await reference.setContent(html.toString('utf8'), {waitUntil: 'load'});
  const text = await reference.evaluate(() => document.body.innerText);
  if (shown.text !== text) fail(`${what}: the preview shows other text than pfsconv's HTML`);
}

// The links really download, under their names.
async function checkOneRealDownload(page, item, file, folder) {
  const into = join(folder, 'downloads');
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: into});
  const links = await item.$$('a[data-format]');
  for (const link of links) await link.click();
  const stem = file.split('/').pop().replace(/\.[^.]*$/, '');
  const names = FORMATS.map(([, ext]) => stem + ext);
  for (let tries = 0; tries < 100 && !names.every((n) => existsSync(join(into, n))); ++tries) {
    await new Promise((r) => setTimeout(r, 100));
  }
  for (const [format, ext] of FORMATS) {
    const path = join(into, stem + ext);
    if (!existsSync(path)) {
      fail(`clicking the ${format} download of ${file} saved no ${stem + ext}`);
    } else if (!readFileSync(path).equals(pfsconv(opt.pfsconv, file, {format}).output)) {
      fail(`the downloaded ${stem + ext} differs from pfsconv's ${format}`);
    }
  }
}

// A folder chosen with the folder input, and dropped on the drop box (a
// real drag, through Chromium's input events): every file in it and its
// subfolder converts as a chosen one does, shown with its path in the
// folder.
async function checkFolder(page, reference, files, work, before) {
  await page.select('#encoding', 'CP437');
  await page.$eval('#width', (e) => { e.value = '0'; });
  const folder = join(work, 'folder');
  const placed = files.map((f, i) => {
    const into = i % 2 ? join(folder, 'inner') : folder;
    mkdirSync(into, {recursive: true});
    const path = join(into, basename(f));
    copyFileSync(f, path);
    return path;
  });
  const deliveries = {
    'the folder input': async () => (await page.$('#folder')).uploadFile(folder),
    'a drop': async () => {
      const target = await page.$('#drop');
      await target.scrollIntoView();
      const box = await target.boundingBox();
      const at = {x: box.x + box.width / 2, y: box.y + box.height - 4};
      const session = await page.createCDPSession();
      const data = {items: [], files: [folder], dragOperationsMask: 1};
      for (const type of ['dragEnter', 'dragOver', 'drop']) {
        await session.send('Input.dispatchDragEvent', {type, ...at, data});
      }
    },
  };
  for (const [how, deliver] of Object.entries(deliveries)) {
    await deliver();
    await waitForCards(page, before + files.length);
    const items = (await page.$$('#results > li')).slice(before);
    const names = await Promise.all(items.map((i) => i.evaluate((li) => li.dataset.name)));
    for (const path of placed) {
      const shown = relative(work, path);
      const at = names.indexOf(shown);
      if (at < 0) {
        fail(`${shown}, in a folder given by ${how}, is not among the documents (${names.join(', ')})`);
        continue;
      }
      await checkDocument(page, reference, items[at], path, {encoding: 'CP437', width: 0});
    }
    before += files.length;
  }
}

// "Convert again" converts every file chosen so far, in the order chosen,
// with the settings now in force.
async function checkConvertAgain(page, reference, chosen, alsoDropped) {
  const settings = {encoding: 'CP850', width: 30};
  await page.select('#encoding', settings.encoding);
  await page.$eval('#width', (e, v) => { e.value = String(v); }, settings.width);
  const before = (await page.$$('#results > li')).length;
  await page.click('#again');
  await waitForCards(page, before + chosen.length + alsoDropped);
  const items = await page.$$('#results > li');
  for (const [i, file] of chosen.entries()) {
    if (i < 3 || file.endsWith('notes.txt')) await checkDocument(page, reference, items[before + i], file, settings);
  }
}

// Opened from the disk, where browsers start no worker, the page says how
// to serve it.
async function checkOpenedAsFile(browser, index) {
  const page = await browser.newPage();
  await page.goto(`file://${index}`, {waitUntil: 'load'});
  await page.waitForFunction(() => /web server/.test(document.getElementById('status').textContent),
                             {timeout: 10000, polling: 100}).catch(() => {});
  const status = await page.$eval('#status', (e) => e.textContent);
  if (!/web server/.test(status) || !/http\.server/.test(status)) {
    fail(`opened as a file, the page says "${status}" instead of how to serve it`);
  }
  await page.close();
}

async function screenshot(browser, origin, files, path) {
  const page = await browser.newPage();
  await page.setViewport({width: 1000, height: 1400});
  await page.goto(`${origin}/`, {waitUntil: 'load'});
  await page.waitForFunction(() => document.body.dataset.state === 'idle');
  const letter = files.find((f) => f.includes('letter')) ?? files[0];
  await (await page.$('#files')).uploadFile(letter);
  await page.waitForFunction(() => document.querySelector('#results > li')?.dataset.state === 'done');
  await page.screenshot({path, fullPage: true});
  await page.close();
}
