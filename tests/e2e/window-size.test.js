'use strict';
// The real lumevo, headless, on a small laptop screen and on a larger one:
// the windows it opens stay within the screen.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { startLumevo, until } = require('./harness');

/** The operating-system window of a page, and the outer size its page sees. */
async function windowOf(app, page) {
  const cdp = await app.context.newCDPSession(page);
  try {
    const { bounds } = await cdp.send('Browser.getWindowForTarget');
    const outer = await page.evaluate(() => [outerWidth, outerHeight]);
    return { ...bounds, outer };
  } finally {
    await cdp.detach().catch(() => {});
  }
}

test('on a 1366x768 screen the main window takes the screen and the slides window opens on it', async (t) => {
  const app = await startLumevo({ screens: '1366x768' });
  t.after(() => app.stop());
  const page = await app.mainPage();
  const main = await windowOf(app, page);
  assert.deepEqual([main.left, main.top, main.width, main.height, main.windowState], [0, 0, 1366, 768, 'normal']);
  assert.deepEqual(main.outer, [1366, 768]);

  // The slides window fits as it is, and is centred by its own placement.
  await until(() => page.evaluate(() => typeof window.__lumevo__ === 'object'), { what: 'the invoke function' });
  assert.equal(await page.evaluate(() => window.__lumevo__.invoke('audience_open', { force: true })), 'window');
  const slides = await app.pageAt('audience');
  const placed = await windowOf(app, slides);
  assert.deepEqual([placed.width, placed.height, placed.windowState], [1280, 760, 'normal']);
  assert.deepEqual([placed.left, placed.top], [43, 4]);
});

test('on the default 1600x900 screen the main window keeps 1440x900', async (t) => {
  const app = await startLumevo();
  t.after(() => app.stop());
  const main = await windowOf(app, await app.mainPage());
  assert.deepEqual([main.width, main.height, main.outer[0], main.outer[1]], [1440, 900, 1440, 900]);
});

test('on a screen smaller than the smallest size the main window is the screen, and made smaller comes back to it', async (t) => {
  const app = await startLumevo({ screens: '1024x600' });
  t.after(() => app.stop());
  const page = await app.mainPage();
  await page.waitForLoadState('load');
  const main = await windowOf(app, page);
  assert.deepEqual([main.left, main.top, main.width, main.height], [0, 0, 1024, 600]);

  const cdp = await app.context.newCDPSession(page);
  t.after(() => cdp.detach().catch(() => {}));
  const { windowId } = await cdp.send('Browser.getWindowForTarget');
  await cdp.send('Browser.setWindowBounds', { windowId, bounds: { width: 800, height: 500 } });
  const back = await until(async () => {
    const { bounds } = await cdp.send('Browser.getWindowForTarget');
    return bounds.width !== 800 && bounds;
  }, { what: 'the window to come back from 800x500' });
  assert.deepEqual([back.width, back.height], [1024, 600]);
});
