// The page at 200% zoom (a 1280-pixel window at 200% lays out as 640 CSS
// pixels) needs no sideways scrolling, and the keyboard reaches every
// control and download in order.  Answers the failures found.
export async function checkLayout(browser, origin, sample) {
  const failures = [];
  const page = await browser.newPage();
  await page.setViewport({width: 640, height: 900, deviceScaleFactor: 2});
  await page.goto(`${origin}/`, {waitUntil: 'load'});
  await page.waitForFunction(() => document.body.dataset.state === 'idle', {timeout: 60000, polling: 100});
  await (await page.$('#files')).uploadFile(sample);
  await page.waitForFunction(() => document.querySelector('#results > li')?.dataset.state === 'done',
                             {timeout: 60000, polling: 100});
  const wide = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  if (wide > 0) failures.push(`at 200% zoom the page is ${wide} CSS pixels wider than the window`);

  const order = [];
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => {
      const e = document.activeElement;
      return e.id || e.dataset.format || e.tagName.toLowerCase();
    }));
  }
  const expected = ['files', 'folder', 'encoding', 'width', 'again', 'text', 'markdown', 'html', 'json'];
  const reached = order.filter((id) => expected.includes(id));
  if (JSON.stringify(reached.slice(0, expected.length)) !== JSON.stringify(expected)) {
    failures.push(`the Tab key reaches ${order.join(', ')}; expected ${expected.join(', ')} in that order`);
  }
  await page.close();
  return failures;
}
