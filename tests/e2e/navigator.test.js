'use strict';
// Go to in the real lumevo, headless, on a 1366 x 768 window with the sample
// lessons from lumevo-service: opened with Ctrl+K on the library and on a
// week, used with the keyboard alone, arriving where the teacher chose, with
// pictures of the open navigator in test-artifacts/.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { ROOT, startService, startOnMainPage, until } = require('./harness');

let service;
before(async () => { service = await startService(path.join(ROOT, 'lessons')); });
after(async () => { await service?.stop(); });

/** What the navigator shows: its level's title, the ringed cards, the focused element and the found rows. */
const seen = (page) => page.evaluate(() => {
  const text = (el) => (el ? el.textContent.replace(/\s+/g, ' ').trim() : '');
  const active = document.activeElement;
  return {
    open: Lumevo.Navigator.isOpen(),
    title: text(document.querySelector('.nv-title')),
    ringed: [...document.querySelectorAll('.nv-card.is-here .nv-card-title')].map(text),
    focus: active ? (active.className || active.tagName) + ': ' + text(active.querySelector('.nv-card-title, .nv-row-title') || active) : '',
    rows: [...document.querySelectorAll('.nv-row .nv-row-title')].map(text),
  };
});

/** The navigator is on the screen: a glass panel over the page, its cards drawn with their covers. */
async function drawnWell(page) {
  const look = await page.evaluate(() => {
    const panel = document.querySelector('.nv-panel');
    const box = panel.getBoundingClientRect();
    const header = document.querySelector('.app-header').getBoundingClientRect();
    const style = getComputedStyle(panel);
    const covers = [...panel.querySelectorAll('.nv-card .pg-cover')].slice(0, 4).map((c) => c.getBoundingClientRect());
    return { box: { top: box.top, bottom: box.bottom, left: box.left, right: box.right }, headerBottom: header.bottom,
      blur: style.backdropFilter, covers: covers.map((c) => [Math.round(c.width), Math.round(c.height)]) };
  });
  assert.ok(look.box.top >= look.headerBottom, `the panel sits below the header: ${JSON.stringify(look)}`);
  assert.ok(look.box.bottom <= 768 && look.box.left >= 0 && look.box.right <= 1366, `the panel fits the window: ${JSON.stringify(look.box)}`);
  assert.match(look.blur, /blur\(22px\)/, 'frosted glass');
  for (const [w, h] of look.covers) assert.ok(w > 120 && Math.abs(w / h - 1.5) < 0.05, `a 3:2 cover: ${w} x ${h}`);
}

/**
 * A picture of the open navigator. Headless Chromium draws the frosted glass in
 * software, and over Quibo's live 3D corner a frame then takes tens of seconds
 * on a busy machine, so the picture is taken as Reduce effects shows it (the
 * same panel, solid); the glass itself is checked from the computed style.
 */
async function picture(app, page, name) {
  await page.evaluate(() => document.documentElement.setAttribute('data-effects', 'reduced'));
  try {
    await app.picture(page, name);
  } finally {
    await page.evaluate(() => document.documentElement.removeAttribute('data-effects'));
  }
}

test('on the library, Ctrl+K opens Go to; typed words find a session and the keyboard goes there', async (t) => {
  const { app, page } = await startOnMainPage(t, { services: [service.url], ready: () => typeof Lumevo.Navigator === 'object' });
  await page.evaluate(() => Lumevo.App.go('#/'));
  await page.click('.app-logo');
  await page.keyboard.press('Control+k');
  await page.waitForSelector('.nv-panel .nv-card');
  let now = await seen(page);
  assert.equal(now.open, true);
  assert.equal(now.title, 'Your library');
  assert.match(now.focus, /^nv-box/);
  await drawnWell(page);
  await picture(app, page, 'navigator-1-library');

  await page.keyboard.type('napkin');
  await page.waitForSelector('.nv-row');
  now = await seen(page);
  assert.deepEqual(now.rows.slice(0, 2), ['Napkin folds for the dining table', 'Week 2: Napkin folds and table reservations']);
  assert.equal(await page.$eval('.nv-row mark', (m) => m.textContent), 'Napkin');
  await picture(app, page, 'navigator-2-found');

  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  now = await seen(page);
  assert.equal(now.focus, 'nv-row: Week 2: Napkin folds and table reservations');
  await page.keyboard.press('Enter');
  await until(() => page.evaluate(() => location.hash === '#/s/fbo/t2/w2' && !Lumevo.Navigator.isOpen()), { what: 'Week 2 of FBO' });
  await page.waitForSelector('#home .pg-sessions');

  // Esc gives the focus back to Go to, which opened it.
  await page.click('.app-goto');
  await page.waitForSelector('.nv-panel');
  await page.keyboard.press('Escape');
  await until(() => page.evaluate(() => !document.querySelector('.ov')), { what: 'the layer gone' });
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('app-goto')), true);
});

test('on a week, Ctrl+K opens at its term with the week ringed; arrows, Enter and Backspace move and arrive', async (t) => {
  const { app, page } = await startOnMainPage(t, { services: [service.url], ready: () => typeof Lumevo.Navigator === 'object' });
  await page.evaluate(() => Lumevo.App.go('#/s/fbo/t2/w1'));
  await page.waitForSelector('#home .pg-sessions');
  await page.keyboard.press('Control+k');
  await page.waitForSelector('.nv-panel .nv-card.is-here');
  let now = await seen(page);
  assert.equal(now.title, 'Food and Beverage Services');
  assert.deepEqual(now.ringed, ['Preparing the dining room for service']);
  await drawnWell(page);
  await picture(app, page, 'navigator-3-week');

  await page.keyboard.press('ArrowDown'); // from the box to the first card
  await page.keyboard.press('ArrowRight');
  now = await seen(page);
  assert.match(now.focus, /Napkin folds and table reservations$/);
  await page.keyboard.press('Enter');
  await until(async () => (await seen(page)).title === 'Napkin folds and table reservations', { what: 'Week 2 in the panel' });
  now = await seen(page);
  assert.match(now.focus, /^nv-card.*: Napkin folds for the dining table$/, 'the first card has the focus');
  await picture(app, page, 'navigator-4-week-2');

  await page.keyboard.press('Backspace');
  await until(async () => (await seen(page)).title === 'Food and Beverage Services', { what: 'up to the term' });
  now = await seen(page);
  assert.deepEqual(now.ringed.sort(), ['Napkin folds and table reservations', 'Preparing the dining room for service']);
  assert.match(now.focus, /Napkin folds and table reservations$/, 'the week left has the focus');
  await page.keyboard.press('Enter');
  await until(async () => (await seen(page)).title === 'Napkin folds and table reservations', { what: 'Week 2 again' });
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  await until(() => page.evaluate(() => location.hash === '#/s/fbo/t2/w2/s2' && !Lumevo.Navigator.isOpen()), { what: 'Session 2 of Week 2' });
  await page.waitForSelector('#home [data-printset]');
  assert.equal(await page.evaluate(() => document.querySelectorAll('.ov').length), 0);

  // A › of the path opens the navigator at that place's level.
  await page.click('.app-crumbs [data-nav="#/s/fbo/t2/w2"]');
  await page.waitForSelector('.nv-panel .nv-card');
  now = await seen(page);
  assert.equal(now.title, 'Napkin folds and table reservations');
  assert.deepEqual(now.ringed, ['Taking table reservations']);
  await page.keyboard.press('Control+k');
  await until(async () => !(await seen(page)).open, { what: 'Ctrl+K closing it' });
});
