'use strict';
// The teacher's places in the real lumevo: pins, the places used lately and the
// sessions marked as taught, kept across a restart; the Details and Preview
// pane following the card pointed at; and the browser's own keys (reload,
// print, its tools, its Back) doing nothing to the application.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { ROOT, APP_ORIGIN, startService, startLumevo, tempDir, until } = require('./harness');

/** Clicks and pointing go straight to the element, without waiting for frames to settle on a busy machine. */
const FORCE = { force: true };
const WEEK = (w) => '#/s/fbo/t2/w' + w;
const SESSION = (w, n) => WEEK(w) + '/s' + n;

let service;
before(async () => { service = await startService(path.join(ROOT, 'lessons')); });
after(async () => { await service?.stop(); });

/** Starts lumevo on a data folder (kept between starts) as a 1366 x 768 laptop and waits for the main page. */
async function launch(t, dataDir) {
  const app = await startLumevo({ services: [service.url], dataDir });
  t.after(() => app.stop());
  const page = await app.mainPage();
  // The machine running these tests may be slow to draw frames: pictures and clicks get room to wait.
  page.setDefaultTimeout(120000);
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto(`${APP_ORIGIN}/launch.html`);
  await until(() => page.url().includes('/index.html'), { timeout: 120000, what: 'the hand-over to index.html' });
  await until(() => page.evaluate(() => typeof Lumevo.App === 'object' && typeof Lumevo.Mine === 'object' && typeof Lumevo.Pane === 'object' &&
    typeof Lumevo.SUBJECTS === 'object' && !!Lumevo.SUBJECTS.fbo && Lumevo.App.shown !== null), { timeout: 30000, what: 'the main page' });
  return { app, page };
}

/** Goes to a place and waits until the shell has drawn it. */
async function go(page, hash) {
  await page.evaluate((h) => Lumevo.App.go(h), hash);
  await until(() => page.evaluate((h) => Lumevo.App.shown === h, hash), { what: `the place ${hash}` });
}

/** A press on a button of the page, as the teacher's click reaches it. */
const press = (page, selector) => page.$eval(selector, (el) => el.click());
const cardKeys = (page, selector) => page.$$eval(selector + ' [data-key]', (els) => els.map((el) => el.getAttribute('data-key')));

test('pins, recent places and taught marks: their order, their limit, and kept across a restart', async (t) => {
  const dataDir = tempDir('places');
  const first = await launch(t, dataDir);
  let { page } = first;

  // Pin a session from its week, in place: every copy of its pin follows.
  await go(page, WEEK(1));
  const pin = `#home [data-pin="${SESSION(1, 2)}"]`;
  await press(page, pin);
  assert.deepEqual(await page.$$eval(pin, (els) => els.map((el) => [el.getAttribute('aria-pressed'), el.title])),
    [['true', 'Unpin from the library']]);

  // Nine places used: the oldest of them falls off the eight kept.
  const used = [WEEK(1), SESSION(1, 1), SESSION(1, 2), WEEK(2), SESSION(2, 1), SESSION(2, 2), WEEK(3), SESSION(3, 1),
    SESSION(3, 2)];
  for (const place of used) await go(page, place);
  const kept = used.slice().reverse().slice(0, 8);
  assert.deepEqual(await page.evaluate(() => Lumevo.Mine.read().recent), kept);
  // Kept by the host, on the disk, not only in the page.
  assert.deepEqual(JSON.parse(await page.evaluate(async () => {
    await Lumevo.Records.settled();
    return (await Lumevo.hostInvoke('records_read', { prefix: 'lumevo.mine' })).records['lumevo.mine'];
  })).recent, kept);

  // Going back to a place puts it first without a second copy.
  await go(page, WEEK(2));
  const again = [WEEK(2)].concat(kept.filter((p) => p !== WEEK(2))).slice(0, 8);
  assert.deepEqual(await page.evaluate(() => Lumevo.Mine.read().recent), again);

  // The library: Pinned, then at most six recent places that are not pinned, newest first.
  await go(page, '#/');
  assert.deepEqual(await cardKeys(page, '.pg-pins'), [SESSION(1, 2)]);
  assert.deepEqual(await cardKeys(page, '.pg-recent'), again.filter((p) => p !== SESSION(1, 2)).slice(0, 6));
  assert.equal(await page.$eval('.pg-recent [data-key] .pg-kicker', (el) => el.textContent),
    await page.evaluate(() => Lumevo.subjectShortName(Lumevo.SUBJECTS.fbo) + ' \u00b7 ' + Lumevo.weekLabel(Lumevo.SUBJECTS.fbo, 2, 2)), 'it says where it is');
  await first.app.picture(page, 'places-library');

  // A place pinned from the library's own rows moves to Pinned, the focus staying on its pin.
  const recentPin = `.pg-recent [data-pin="${SESSION(3, 2)}"]`;
  await press(page, recentPin);
  await until(async () => (await cardKeys(page, '.pg-pins')).length === 2, { what: 'the second pin on the library' });
  assert.deepEqual(await cardKeys(page, '.pg-pins'), [SESSION(3, 2), SESSION(1, 2)]);
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('data-pin')), SESSION(3, 2));
  assert.ok(!(await cardKeys(page, '.pg-recent')).includes(SESSION(3, 2)), 'a pinned place is not among the recent ones');

  // Unpin from the library: it leaves Pinned at once.
  await press(page, `.pg-pins [data-pin="${SESSION(1, 2)}"]`);
  await until(async () => (await cardKeys(page, '.pg-pins')).length === 1, { what: 'the pin to go' });

  // Mark a session as taught; clear the mark and mark it again.
  await go(page, SESSION(1, 1));
  await press(page, '#home [data-taught]');
  await page.waitForSelector('#home .pg-taught');
  const today = await page.evaluate(() => Lumevo.Mine.date(Lumevo.Mine.taughtOn(Lumevo.App.shown)));
  assert.match(today, /^\d{1,2} [A-Z][a-z]+ \d{4}$/);
  assert.equal((await page.textContent('#home .pg-taught')).trim(), 'Taught on ' + today);
  await press(page, '#home [data-taught]');
  await page.waitForSelector('#home button[data-taught]:has-text("Mark as taught")');
  await press(page, '#home [data-taught]');
  await page.waitForSelector('#home .pg-taught');
  await first.app.picture(page, 'places-session-taught');
  await go(page, WEEK(1));
  assert.match(await page.textContent(`#home [data-key="${SESSION(1, 1)}"] .pg-badge-taught`), /^Taught \d{1,2} [A-Z][a-z]{2}$/);
  await first.app.stop();

  // A restart on the same computer: the pins, the recent places and the taught day are all still there.
  ({ page } = await launch(t, dataDir));
  await go(page, '#/');
  assert.deepEqual(await cardKeys(page, '.pg-pins'), [SESSION(3, 2)]);
  assert.equal((await cardKeys(page, '.pg-recent'))[0], WEEK(1));
  await go(page, SESSION(1, 1));
  assert.equal((await page.textContent('#home .pg-taught')).trim(), 'Taught on ' + today);
});

test('the Details and Preview panes follow the card pointed at and stay on it', async (t) => {
  const { app, page } = await launch(t, tempDir('pane'));
  await page.evaluate(() => Lumevo.store.set('lumevo.view', { places: { week: { pane: 'preview' } } }));
  await page.reload();
  await until(() => page.evaluate(() => typeof Lumevo.App === 'object' && Lumevo.App.shown !== null), { what: 'the page again' });
  await go(page, WEEK(1));
  await page.waitForSelector('#home aside.pg-pane[data-pane="preview"]');
  const kicker = () => page.textContent('#home .pg-pane .pg-kicker');
  assert.equal(await kicker(), 'Session 1 \u00b7 slide 1 of ' +
    await page.evaluate(() => Lumevo.DECKS['fbo-t2w1s1'].slides.length));
  assert.equal(await page.getAttribute('#home .pn-shown', 'data-key'), SESSION(1, 1));
  const scale = await page.$eval('#home .pn-frame', (el) => Number(el.style.getPropertyValue('--scale')));
  const width = await page.$eval('#home .pn-stage', (el) => el.clientWidth);
  assert.ok(Math.abs(scale * 1280 - width) < 1, `the slide fits the pane (${scale} x 1280 against ${width})`);

  await page.click('#home .pg-pane [data-pane-step="1"]', FORCE);
  assert.match(await kicker(), /^Session 1 · slide 2 of \d+$/);
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('data-pane-step')), '1');
  await app.picture(page, 'places-pane-preview');

  await page.hover(`#home .pg-card[data-key="${SESSION(1, 2)}"] .pg-title`, FORCE);
  await until(async () => (await kicker()).startsWith('Session 2 \u00b7 slide 1 of'), { what: 'the pane to follow' });
  assert.equal(await page.getAttribute('#home .pn-shown', 'data-key'), SESSION(1, 2));
  await page.mouse.move(5, 5);
  await page.waitForTimeout(400);
  assert.match(await kicker(), /^Session 2 · slide 1 of/, 'the pane stays on the last card when the pointer leaves');
  assert.equal(await page.getAttribute(`#home .pg-pane a[href^="#/deck/"]`, 'href'), '#/deck/fbo-t2w1s2/1');

  // Details: a session's plan, then a document of the week.
  await page.evaluate(() => Lumevo.store.set('lumevo.view', { places: { week: { pane: 'details' } } }));
  await page.reload();
  await until(() => page.evaluate(() => typeof Lumevo.App === 'object' && Lumevo.App.shown !== null), { what: 'the page again' });
  await go(page, WEEK(1));
  await page.waitForSelector('#home aside.pg-pane[data-pane="details"]');
  await page.hover(`#home .pg-card[data-key="${SESSION(1, 1)}"] .pg-title`, FORCE);
  await until(async () => (await page.textContent('#home .pg-pane .pn-title')).length > 0 &&
    (await page.getAttribute('#home .pn-shown', 'data-key')) === SESSION(1, 1), { what: 'the details of session 1' });
  const headings = await page.$$eval('#home .pg-pane .pn-h3', (els) => els.map((el) => el.textContent));
  assert.ok(headings.includes('Learners will') || headings.includes('What it teaches'), headings.join(' | '));
  assert.ok(headings.some((h) => /^The \d+ minutes$/.test(h)), headings.join(' | '));
  await app.picture(page, 'places-pane-details');
  const doc = await page.getAttribute('#home .pg-sdoc[data-key]', 'data-key');
  await page.hover(`#home .pg-sdoc[data-key="${doc}"] a`, FORCE);
  await until(async () => (await page.getAttribute('#home .pn-shown', 'data-key')) === doc, { what: 'the document\'s details' });
  assert.equal(await page.getAttribute('#home .pg-pane .pn-actions a', 'href'), doc);
  assert.match(await page.textContent('#home .pg-pane'), /(Portrait|Landscape) pages/);
});

test('the browser\'s own keys do nothing to the application', async (t) => {
  const { app, page } = await launch(t, tempDir('keys'));
  await go(page, SESSION(1, 1));
  // Whatever the page is showing when the key comes, the same page must still be there afterwards.
  await page.evaluate(() => {
    window.__kept = true;
    window.__heard = [];
    // After the page's own guard, and before any handler that might keep the key to itself.
    window.addEventListener('keydown', (e) => window.__heard.push([e.key, e.defaultPrevented]), true);
  });
  const pages = app.context.pages().length;
  const url = page.url();
  // A settings dialog takes the keys from the shell: the browser's Back must still not leave.
  await page.click('#btnSettings', FORCE);
  await page.click('#settingsMenu [data-settings="teacher"]', FORCE);
  await page.waitForSelector('.school-dialog');
  const keys = ['Alt+ArrowLeft', 'F5', 'Control+r', 'Control+Shift+R', 'Control+p', 'Control+Shift+I', 'F12', 'Control+n',
    'Control+t', 'Control+u'];
  for (const key of keys) await page.keyboard.press(key);
  await page.keyboard.press('Escape');
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => window.__kept === true), true, 'the page was not reloaded or left');
  assert.equal(page.url(), url);
  assert.equal(app.context.pages().length, pages, 'no window or tab was opened');
  const heard = (await page.evaluate(() => window.__heard))
    .filter(([key]) => !['Control', 'Shift', 'Alt', 'Escape'].includes(key));
  assert.deepEqual(heard.map(([key]) => key.toLowerCase()), ['arrowleft', 'f5', 'r', 'r', 'p', 'i', 'f12', 'n', 't', 'u']);
  assert.deepEqual(heard.filter(([, cancelled]) => !cancelled), [], 'each has its default cancelled');
  // With the dialog closed, Alt+Left is the application's own Back, to the library it started on.
  await page.keyboard.press('Alt+ArrowLeft');
  await until(() => page.evaluate(() => Lumevo.App.shown === '#/'), { what: 'Back' });
  assert.ok(page.url().startsWith(`${APP_ORIGIN}/index.html`), 'the application\'s own Back stays inside it');
});
