'use strict';
// The real lumevo, headless, on a small laptop screen and on a larger one:
// the windows it opens stay within the screen.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { startLumevo, until } = require('./harness');

/**
 * The host sizes the first window once it can read the window's screen,
 * which is a moment after the page appears: waits for the size it should
 * take, then answers the window's bounds and the outer size its page sees.
 */
async function sizedWindow(app, page, width, height) {
  await until(async () => {
    const w = await windowOf(app, page);
    return w.width === width && w.height === height;
  }, { what: `the window to be ${width}x${height}` });
  return windowOf(app, page);
}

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
  const main = await sizedWindow(app, page, 1366, 768);
  assert.deepEqual([main.left, main.top, main.windowState], [0, 0, 'normal']);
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
  const main = await sizedWindow(app, await app.mainPage(), 1440, 900);
  assert.deepEqual(main.outer, [1440, 900]);
});

test('on a screen smaller than the smallest size the main window is the screen, and made smaller comes back to it', async (t) => {
  const app = await startLumevo({ screens: '1024x600' });
  t.after(() => app.stop());
  const page = await app.mainPage();
  await page.waitForLoadState('load');
  const main = await sizedWindow(app, page, 1024, 600);
  assert.deepEqual([main.left, main.top], [0, 0]);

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
