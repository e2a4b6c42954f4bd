// Measures the page on one large document (not a test: it prints figures).
// How long the four conversions take in the worker, how long the page's
// own thread was ever held up meanwhile (the longest gap between ticks of a
// 50 ms timer), the sizes of the downloads and the progress shown.
//
//   node measure_large.mjs --site build-web/site --document BIG.DOC [--chromium /usr/bin/chromium]
import {resolve} from 'node:path';
import {statSync} from 'node:fs';
import {parseArgs} from 'node:util';
import puppeteer from 'puppeteer-core';

import {serve} from './static_server.mjs';

const {values: opt} = parseArgs({options: {
  'site': {type: 'string'}, 'document': {type: 'string'}, 'chromium': {type: 'string', default: '/usr/bin/chromium'},
}});
const server = await serve(resolve(opt.site));
const browser = await puppeteer.launch({executablePath: opt.chromium, headless: true,
                                        args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []});
try {
  const page = await browser.newPage();
  await page.goto(`${server.origin}/`, {waitUntil: 'load'});
  await page.waitForFunction(() => document.body.dataset.state === 'idle', {polling: 100});
  await page.evaluate(() => {
    window.longestGap = 0;
    let last = performance.now();
    setInterval(() => {
      const now = performance.now();
      window.longestGap = Math.max(window.longestGap, now - last);
      last = now;
    }, 50);
    window.statuses = [];
    new MutationObserver(() => window.statuses.push(document.getElementById('status').textContent))
        .observe(document.getElementById('status'), {childList: true, characterData: true, subtree: true});
  });
  const started = Date.now();
  await (await page.$('#files')).uploadFile(resolve(opt.document));
  await page.waitForFunction(() => ['done', 'failed'].includes(document.querySelector('#results > li')?.dataset.state),
                             {polling: 200, timeout: 0});
  const seconds = (Date.now() - started) / 1000;
  const report = await page.evaluate(() => ({
    gap: window.longestGap,
    state: document.querySelector('#results > li').dataset.state,
    statuses: window.statuses,
    links: [...document.querySelectorAll('#results a[data-format]')].map((a) => a.textContent),
  }));
  console.log(`document: ${opt.document}, ${(statSync(opt.document).size / 1048576).toFixed(1)} MB`);
  console.log(`state: ${report.state}; four conversions: ${seconds.toFixed(1)} s; ` +
              `longest hold-up of the page's thread: ${report.gap.toFixed(0)} ms (timer every 50 ms)`);
  for (const l of report.links) console.log(`  ${l}`);
  console.log(`${report.statuses.length} progress messages, among them:`);
  for (const m of report.statuses.filter((_, i, all) => i % Math.ceil(all.length / 6) === 0)) console.log(`  ${m}`);
} finally {
  await browser.close();
  await server.close();
}
