'use strict';
// The real lumevo, headless: a page that is busy with a script or shows an
// alert holds up neither the other window nor the commands.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { startLumevo, until } = require('./harness');

// Far above what any of these takes when nothing waits on the stuck page,
// far below the half minute a wait on it would take.
const BOUND = 12000;

/** Settles with the promise's value, or throws once `ms` have gone by. */
async function within(ms, what, promise) {
  let timer;
  const started = Date.now();
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms} ms`)), ms);
  });
  try {
    const value = await Promise.race([promise, late]);
    return { value, took: Date.now() - started };
  } finally {
    clearTimeout(timer);
  }
}

async function bridgeOf(page) {
  await until(() => page.evaluate(() => typeof window.__lumevo__ === 'object'), { what: 'the invoke function' });
  return page;
}

// How the slides page is stuck from its first moment: a lesson script that
// never ends, or an alert nobody answers (Playwright dismisses alerts of
// pages it is not told about; this one is made before Playwright sees it,
// and kept open by a listener).
const stuck = [
  {
    name: 'a script that never ends',
    script: () => {
      if (location.pathname === '/audience.html') document.addEventListener('DOMContentLoaded', () => { for (;;) { /* busy */ } });
    },
  },
  {
    name: 'an alert',
    script: () => {
      if (location.pathname === '/audience.html') document.addEventListener('DOMContentLoaded', () => alert('Busy'));
    },
  },
  {
    // Held before the host has read the new window's screen: the browser then
    // sends nothing at all until the alert is answered.
    name: 'an alert before its first script',
    script: () => {
      if (location.pathname === '/audience.html') alert('Busy');
    },
  },
];

for (const kind of stuck) {
  test(`with ${kind.name} in the slides page, the slides window opens and closes and commands answer`, async (t) => {
    const app = await startLumevo();
    t.after(() => app.stop());
    const main = await bridgeOf(await app.mainPage());
    app.context.on('page', (p) => p.on('dialog', () => {}));
    await app.context.addInitScript(kind.script);

    const opening = within(BOUND, 'audience_open',
      main.evaluate(() => window.__lumevo__.invoke('audience_open', { force: true })));
    // The main window's commands do not wait for the slides window's.
    const progress = await within(BOUND, 'content_progress',
      main.evaluate(() => window.__lumevo__.invoke('content_progress', {})));
    assert.equal(typeof progress.value.hasLessons, 'boolean');
    const opened = await opening;
    assert.equal(opened.value, 'window');
    t.diagnostic(`audience_open answered in ${opened.took} ms, content_progress meanwhile in ${progress.took} ms`);

    const closed = await within(BOUND, 'audience_close',
      main.evaluate(() => window.__lumevo__.invoke('audience_close', {})));
    t.diagnostic(`audience_close answered in ${closed.took} ms`);
    assert.equal(await main.evaluate(() => window.__lumevo__.invoke('audience_open', { force: false })), '');
  });
}
