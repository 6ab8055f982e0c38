'use strict';
// Lumevo as a first-time teacher meets it, on a 1366 x 768 laptop with a
// projector beside it: printing before the school's details are filled in,
// saving them, the keys and buttons of the presenter, the slide list, the
// Library tab from the slides, what the projector shows, and the week page on
// a short screen.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { ROOT, APP_ORIGIN, startService, startLumevo, until } = require('./harness');

const DECK = 'fbo-t2w1s1';
const WEEK = '#/s/fbo/t2/w1';
const NOTE = 'Your school\u2019s details are not filled in yet: the sample school would print.';

let service;
before(async () => { service = await startService(path.join(ROOT, 'lessons')); });
after(async () => { await service?.stop(); });

/**
 * Starts lumevo on a 1366 x 768 laptop screen with a 1280 x 720 projector, lets
 * the launch page bring the sample lessons over and waits for the main page.
 */
async function launched(t) {
  const app = await startLumevo({ services: [service.url], screens: '1366x768,1280x720' });
  t.after(() => app.stop());
  const page = await app.mainPage();
  // A shared, busy machine draws frames slowly: pictures and clicks wait for them longer than Playwright's 30 s.
  page.setDefaultTimeout(120000);
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto(`${APP_ORIGIN}/launch.html`);
  await until(() => page.url().includes('/index.html'), { timeout: 120000, what: 'the hand-over to index.html' });
  await until(() => page.evaluate((id) => typeof Lumevo.App === 'object' && !!Lumevo.App.presenter && !!Lumevo.App.library &&
    typeof Lumevo.DECKS === 'object' && !!Lumevo.DECKS[id], DECK), { timeout: 30000, what: 'the main page and its lessons' });
  return { app, page };
}

/** Goes to an address and waits until the shell shows its page. */
async function goTo(page, hash, kind) {
  await page.evaluate((h) => Lumevo.App.go(h), hash);
  await until(() => page.evaluate((k) => document.body.dataset.page === k, kind), { what: `the ${kind} page` });
}

/** Opens the deck at a slide (from 1) and waits for it. */
async function openDeck(page, slide = 1) {
  await page.evaluate(([id, n]) => Lumevo.App.go(`#/deck/${id}/${n}`), [DECK, slide]);
  await until(() => page.evaluate(([id, n]) => Lumevo.App.presenter.deck && Lumevo.App.presenter.deck.id === id &&
    Lumevo.App.presenter.index === n - 1, [DECK, slide]), { what: `slide ${slide} of the deck` });
}

/** Where the presenter is, and what has the focus. */
function presenterState(page) {
  return page.evaluate(() => {
    const p = Lumevo.App.presenter;
    const at = document.activeElement;
    return {
      index: p.index,
      step: p.step,
      notes: p.prefs.notes,
      motion: p.prefs.motion,
      focus: at === document.body ? 'body' : at.getAttribute('data-pr') || at.className,
    };
  });
}

/** The note about the sample school inside an element, as the teacher reads it. */
function noteIn(page, selector) {
  return page.evaluate((sel) => {
    const box = document.querySelector(sel);
    const note = box && box.querySelector('.sd-missing');
    if (!note || !note.getClientRects().length) return null;
    return {
      text: note.querySelector('p').textContent,
      buttons: [...note.querySelectorAll('[data-open-settings]')].map((b) => b.textContent.trim()),
    };
  }, selector);
}

/** "Saved", when it shows, and how near it stands to an element's box. */
function savedSign(page) {
  return page.evaluate(() => {
    const sign = document.querySelector('.sd-saved');
    if (!sign || !sign.classList.contains('is-shown') || getComputedStyle(sign).visibility !== 'visible') return null;
    const box = sign.getBoundingClientRect();
    return { text: sign.textContent, role: sign.getAttribute('role'), top: box.top, right: box.right, bottom: box.bottom };
  });
}

test('before the school\'s details are saved, the print panel and a plan say the sample school would print, and saving says "Saved"', async (t) => {
  const { app, page } = await launched(t);

  // All documents: the note stands above a plan's preview, not above a learners' sheet.
  const ids = await page.evaluate(() => {
    const docs = Lumevo.App.docsOf(Lumevo.SUBJECTS.fbo);
    return { plan: docs.find((d) => d.kind === 'plan').id, sheet: docs.find((d) => d.kind === 'sheet').id };
  });
  await goTo(page, `#/docs/fbo/${ids.plan}`, 'docs');
  await until(() => noteIn(page, '#handouts .lb-school-note'), { what: 'the note above the plan' });
  assert.deepEqual(await noteIn(page, '#handouts .lb-school-note'),
    { text: NOTE, buttons: ['Open School info', 'Teacher and class'] });
  const placed = await page.evaluate(() => {
    const note = document.querySelector('#handouts .lb-school-note').getBoundingClientRect();
    const stage = document.querySelector('#handouts .lb-stage').getBoundingClientRect();
    return { noteBottom: note.bottom, stageTop: stage.top, stageHeight: stage.height };
  });
  assert.ok(placed.noteBottom <= placed.stageTop + 1, 'the note stands above the preview');
  assert.ok(placed.stageHeight > 300, `the preview keeps its room (${placed.stageHeight}px)`);
  await app.picture(page, 'first-use-docs-note');
  await goTo(page, `#/docs/fbo/${ids.sheet}`, 'docs');
  await until(async () => (await noteIn(page, '#handouts .lb-school-note')) === null, { what: 'no note above a sheet' });

  // The print panel's check step says the same, and its button opens School info over the panel.
  await page.click('#handouts [data-lb="print"]');
  await page.waitForSelector('.print-dialog [data-view="check"]:not([hidden])');
  assert.deepEqual(await noteIn(page, '.print-dialog [data-view="check"]'),
    { text: NOTE, buttons: ['Open School info', 'Teacher and class'] });
  const inset = await page.evaluate(() => {
    const check = document.querySelector('.print-dialog [data-view="check"]');
    const note = check.querySelector('.sd-missing').getBoundingClientRect();
    const lead = check.querySelector('.pp-lead');
    const text = document.createRange();
    text.selectNodeContents(lead);
    const card = check.getBoundingClientRect();
    return { left: note.left - card.left, right: card.right - note.right, text: text.getBoundingClientRect().left - card.left };
  });
  assert.ok(Math.abs(inset.left - inset.text) <= 1 && Math.abs(inset.right - inset.text) <= 1,
    `the note keeps the panel's side margin, as the checks do: ${JSON.stringify(inset)}`);
  await app.picture(page, 'first-use-print-check-note');
  await page.click('.print-dialog [data-open-settings="school"]');
  await page.waitForSelector('.sd-school-dialog');
  await page.fill('.sd-school-dialog [data-field="name"]', 'Daraga National High School');
  await page.click('.sd-school-dialog [data-sd="save"]');
  await until(() => page.evaluate(() => !document.querySelector('.sd-school-dialog')), { what: 'School info to close' });
  const saved = await savedSign(page);
  assert.ok(saved, '"Saved" shows');
  assert.deepEqual([saved.text, saved.role], ['Saved', 'status']);
  assert.deepEqual(await noteIn(page, '.print-dialog [data-view="check"]'), { text: NOTE, buttons: ['Teacher and class'] },
    'the panel stays open and its note names what is still missing');
  await app.picture(page, 'first-use-print-saved');

  // Teacher and class from the same note: the note goes, "Saved" shows by where the button was.
  const from = await page.$eval('.print-dialog [data-open-settings="teacher"]', (b) => {
    const box = b.getBoundingClientRect();
    return { bottom: box.bottom, right: box.right };
  });
  await page.click('.print-dialog [data-open-settings="teacher"]');
  await page.waitForSelector('.sd-teacher-dialog');
  await page.fill('.sd-teacher-dialog [data-field="teacher"]', 'Ana Reyes');
  await page.keyboard.press('Enter');
  await until(() => page.evaluate(() => !document.querySelector('.sd-teacher-dialog')), { what: 'Teacher and class to close' });
  const near = await savedSign(page);
  assert.ok(near, '"Saved" shows again');
  assert.ok(Math.abs(near.top - from.bottom) < 40 && Math.abs(near.right - from.right) < 40,
    `"Saved" stands by the button the teacher used (${JSON.stringify([near, from])})`);
  assert.equal(await noteIn(page, '.print-dialog [data-view="check"]'), null, 'nothing is missing now');
  assert.equal(await page.evaluate(() => document.querySelector('.print-dialog').contains(document.activeElement)), true,
    'the focus stays in the panel');
  await app.picture(page, 'first-use-print-complete');
  await page.keyboard.press('Escape');
  await until(() => page.evaluate(() => !document.querySelector('.print-dialog')), { what: 'the panel to close' });
  await until(async () => (await noteIn(page, '#handouts .lb-school-note')) === null, { what: 'no note anywhere' });
  await goTo(page, `#/docs/fbo/${ids.plan}`, 'docs');
  assert.equal(await noteIn(page, '#handouts .lb-school-note'), null);
  await until(() => page.evaluate(() => /DARAGA NATIONAL HIGH SCHOOL/
    .test(document.querySelector('#handouts .lb-frame').contentDocument.body.textContent)), { what: 'the plan to carry the saved school' });

  // From the gear, "Saved" stands under the gear.
  await page.click('#btnSettings');
  await page.click('[data-settings="school"]');
  await page.waitForSelector('.sd-school-dialog');
  await page.click('.sd-school-dialog [data-sd="save"]');
  const gear = await page.$eval('#btnSettings', (b) => b.getBoundingClientRect().bottom);
  const byGear = await savedSign(page);
  assert.ok(byGear && byGear.top >= gear && byGear.top - gear < 40, `"Saved" under the gear (${JSON.stringify([byGear, gear])})`);
  await app.picture(page, 'first-use-saved-gear');
});

test('presenting: mouse clicks hand Space and Enter back to the slides, the slide list keeps its heading, and the Library tab leaves the slides', async (t) => {
  const { app, page } = await launched(t);
  await openDeck(page, 2);

  // A click with the mouse on Notes, Pause animations or Next: Space and Enter then move the slides.
  for (const button of ['notes', 'motion', 'next']) {
    const before = await presenterState(page);
    await page.click(`#presentation .pr-tools [data-pr="${button}"], #presentation .pr-controls [data-pr="${button}"]`);
    const clicked = await presenterState(page);
    assert.equal(clicked.focus, 'pr-stage', `${button}: the slide area has the focus`);
    await page.keyboard.press('Space');
    const spaced = await presenterState(page);
    assert.deepEqual([spaced.notes, spaced.motion], [clicked.notes, clicked.motion], `${button}: Space did not press it again`);
    assert.ok(spaced.index * 10 + spaced.step > clicked.index * 10 + clicked.step, `${button}: Space moved the slides`);
    await page.keyboard.press('Enter');
    const entered = await presenterState(page);
    assert.ok(entered.index * 10 + entered.step > spaced.index * 10 + spaced.step, `${button}: Enter moved the slides`);
    assert.notDeepEqual(before, entered);
  }
  // A keyboard user keeps the focus on the button: Space presses it again.
  await page.focus('#presentation .pr-tools [data-pr="notes"]');
  const keyed = await presenterState(page);
  await page.keyboard.press('Space');
  const pressed = await presenterState(page);
  assert.deepEqual([pressed.focus, pressed.notes, pressed.index, pressed.step],
    ['notes', !keyed.notes, keyed.index, keyed.step], 'Space on a focused button is the button\'s');
  await page.keyboard.press('Space');

  // The slide list opened at a late slide: its heading and fold button in view, the slide below the header.
  const count = await page.evaluate((id) => Lumevo.DECKS[id].slides.length, DECK);
  await openDeck(page, count);
  if (await page.evaluate(() => document.querySelector('#presentation').classList.contains('outline-folded'))) {
    await page.click('#presentation .pr-rail [data-pr="outline"]');
  }
  await until(() => page.evaluate(() => !document.querySelector('#presentation').classList.contains('outline-folded')),
    { what: 'the slide list to open' });
  const layout = await page.evaluate(() => {
    const box = (sel) => document.querySelector(sel).getBoundingClientRect();
    const header = box('.app-header');
    const outline = box('#presentation .pr-outline');
    const fold = box('#presentation .pr-fold');
    const stage = box('#presentation .pr-main > .pr-stage');
    const slide = box('#presentation .pr-main > .pr-stage .slide');
    const current = box('#presentation .pr-item.is-current');
    const parts = box('#presentation .pr-parts');
    return {
      headerBottom: header.bottom, outlineTop: outline.top, foldTop: fold.top, stageTop: stage.top, slideTop: slide.top,
      currentTop: current.top, currentBottom: current.bottom, partsTop: parts.top, partsBottom: parts.bottom,
      scrolled: [document.scrollingElement.scrollTop, document.querySelector('.app-main').scrollTop,
        document.querySelector('#presentation').scrollTop, document.querySelector('#presentation .pr-outline').scrollTop],
    };
  });
  assert.deepEqual(layout.scrolled, [0, 0, 0, 0], 'nothing but the list scrolled');
  assert.ok(layout.outlineTop >= layout.headerBottom - 1, `the list starts under the header (${JSON.stringify(layout)})`);
  assert.ok(layout.foldTop >= layout.outlineTop, 'the fold button is in view');
  assert.ok(layout.slideTop >= layout.headerBottom + 8, `the slide keeps its margin under the header (${JSON.stringify(layout)})`);
  assert.ok(layout.currentTop >= layout.partsTop - 1 && layout.currentBottom <= layout.partsBottom + 1, 'the current slide is in the list\'s view');
  await app.picture(page, 'first-use-slide-list');

  // The Library tab from the slides goes to the library, out of full screen first.
  // With a projector F would send the slides there, so full screen is asked for as Present does without one.
  await page.evaluate(() => Lumevo.App.presenter.enterPresenting());
  await until(() => page.evaluate(() => Lumevo.App.presenter.presenting), { what: 'full screen' });
  await page.evaluate(() => document.querySelector('.app-tab[data-tab="present"]').click());
  await until(() => page.evaluate(() => document.body.dataset.page === 'library'), { what: 'the library' });
  assert.deepEqual(await page.evaluate(() => [Lumevo.App.presenter.presenting, !!document.fullscreenElement,
    document.body.classList.contains('presenting'), document.body.dataset.view, location.hash]),
  [false, false, false, 'home', '#/']);
  await openDeck(page, 1);
  await page.click('.app-tab[data-tab="present"]');
  await until(() => page.evaluate(() => document.body.dataset.page === 'library'), { what: 'the library by a mouse click' });
  await app.picture(page, 'first-use-library-tab');
  // From another tab it still brings the slides back where they were.
  await openDeck(page, 3);
  await page.click('.app-tab[data-tab="handouts"]');
  await until(() => page.evaluate(() => document.body.dataset.tab === 'handouts'), { what: 'All documents' });
  await page.click('.app-tab[data-tab="present"]');
  await until(() => page.evaluate((id) => location.hash === `#/deck/${id}`, DECK), { what: 'the slides again' });
});

test('the projector shows only what is for the class: no print button or Clear the answers', async (t) => {
  const { app, page } = await launched(t);
  const at = await page.evaluate((id) => {
    const slides = Lumevo.DECKS[id].slides;
    return { quiz: slides.findIndex((s) => s.quiz) + 1, print: slides.findIndex((s) => s.print) + 1 };
  }, DECK);
  assert.ok(at.quiz > 0 && at.print > 0, 'the sample deck has a quick check and a print button');
  await openDeck(page, at.print);
  await page.keyboard.press('p');
  const audience = await app.pageAt('audience.html', 30000);
  audience.setDefaultTimeout(120000);
  const teacherButtons = (p) => p.evaluate(() => {
    const slide = document.querySelector('#presentation .pr-main > .pr-stage .slide');
    if (!slide) return null;
    const shown = (sel) => [...slide.querySelectorAll(sel)].filter((el) => el.getClientRects().length).length;
    return { at: slide.getAttribute('aria-label'), print: shown('.print-btn'), reset: shown('.qz-reset'),
      quiz: shown('.quiz'), foot: getComputedStyle(slide).paddingBottom };
  });
  for (const n of [...new Set([at.print, at.quiz])]) {
    await openDeck(page, n);
    const label = (await teacherButtons(page)).at;
    await until(async () => ((await teacherButtons(audience)) || {}).at === label, { what: `slide ${n} on the projector` });
    const laptop = await teacherButtons(page);
    const projector = await teacherButtons(audience);
    assert.deepEqual([projector.print, projector.reset], [0, 0], `slide ${n}: nothing of the teacher's on the projector`);
    assert.equal(projector.quiz, laptop.quiz, `slide ${n}: the quick check itself shows on both`);
    assert.equal(projector.foot, laptop.foot, `slide ${n}: both windows lay the slide out alike`);
    if (n === at.print) assert.equal(laptop.print, 1, 'the laptop keeps its print button');
    if (n === at.quiz) assert.equal(laptop.reset, 1, 'the laptop keeps Clear the answers');
  }
  await app.picture(audience, 'first-use-projector-quiz');
  await app.picture(page, 'first-use-presenter-quiz');
});

test('on a 768-pixel-high screen the week page\'s session cards fit, or show that more is below', async (t) => {
  const { app, page } = await launched(t);
  await goTo(page, WEEK, 'week');
  const view = await page.evaluate(() => {
    const home = document.getElementById('home');
    const bottom = Math.min(window.innerHeight, home.getBoundingClientRect().bottom);
    const buttons = [...home.querySelectorAll('[data-go^="#/deck/"]')].map((b) => {
      const box = b.getBoundingClientRect();
      return { top: box.top, bottom: box.bottom };
    });
    const hint = home.querySelector('.app-more');
    return {
      bottom,
      buttons,
      overflows: home.scrollHeight > home.clientHeight + 1,
      hint: !!hint && !!hint.getClientRects().length && getComputedStyle(hint).visibility !== 'hidden' ? hint.textContent.trim() : '',
    };
  });
  assert.ok(view.buttons.length >= 1, 'the week has sessions to start');
  const hidden = view.buttons.filter((b) => b.bottom > view.bottom);
  assert.ok(hidden.length === 0 || view.hint, `every Start button is in view, or the page says more is below (${JSON.stringify(view)})`);
  await app.picture(page, 'first-use-week');
  if (view.overflows) {
    // Scrolled to the end, the hint goes and every button is reachable.
    await page.evaluate(() => { const home = document.getElementById('home'); home.scrollTop = home.scrollHeight; });
    await until(() => page.evaluate(() => {
      const hint = document.querySelector('#home .app-more');
      return !hint || !hint.getClientRects().length || getComputedStyle(hint).visibility === 'hidden';
    }), { what: 'the hint to go at the end' });
    await app.picture(page, 'first-use-week-end');
  }
});
