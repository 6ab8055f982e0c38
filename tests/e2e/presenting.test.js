'use strict';
// A teacher's way through the real lumevo with the sample lessons: from the
// library to a session, presenting it, the slides window on a projector or in
// an ordinary window, Back, and the remembered slide after a restart.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { ROOT, APP_ORIGIN, startService, startLumevo, until, tempDir } = require('./harness');

const DECK = 'fbo-t2w1s1';
const SESSION = '#/s/fbo/t2/w1/s1';

let service;
before(async () => { service = await startService(path.join(ROOT, 'lessons')); });
after(async () => { await service?.stop(); });

/**
 * Starts lumevo, lets the launch page bring the sample lessons over with
 * reduced motion and waits for the main page to be ready.
 */
async function launched(t, opts = {}) {
  const app = await startLumevo({ services: [service.url], ...opts });
  t.after(() => app.stop());
  const page = await app.mainPage();
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto(`${APP_ORIGIN}/launch.html`);
  await until(() => page.url().includes('/index.html'), { timeout: 120000, what: 'the hand-over to index.html' });
  await ready(page);
  return { app, page };
}

/** Waits for the shell and the lessons of the main page. */
async function ready(page) {
  await until(() => page.evaluate(() => typeof Lumevo.App === 'object' && !!Lumevo.App.presenter &&
    typeof Lumevo.DECKS === 'object' && !!Lumevo.DECKS['fbo-t2w1s1']), { timeout: 30000, what: 'the main page and its lessons' });
}

/** Waits for the gallery or slides to show a page of the given kind. */
async function shows(page, kind) {
  await until(() => page.evaluate((k) => document.body.dataset.page === k, kind), { what: `the ${kind} page` });
}

/** The presenter's state as the teacher sees it. */
function presenterState(page) {
  return page.evaluate(() => {
    const p = Lumevo.App.presenter;
    const slide = document.querySelector('#presentation .pr-stage .pr-frame .slide, #presentation .pr-stage .pr-frame > *');
    const timer = document.querySelector('#presentation .pr-stage [data-timer]');
    return {
      deck: p.deck && p.deck.id,
      index: p.index,
      step: p.step,
      at: slide ? slide.getAttribute('data-at') : null,
      projecting: p.projecting,
      presenting: p.presenting,
      position: (document.querySelector('#presentation .pr-pos-text') || {}).textContent,
      timer: timer ? timer.textContent.trim() : null,
      quizzes: Array.from(document.querySelectorAll('#presentation .pr-stage .quiz'))
        .map((q) => Array.from(q.querySelectorAll('.qz-choice')).findIndex((c) => c.classList.contains('picked'))),
    };
  });
}

/** What the slides window draws. */
function audienceState(page) {
  return page.evaluate(() => {
    const p = Lumevo.Audience.presenter;
    const slide = document.querySelector('#presentation .pr-stage .pr-frame .slide, #presentation .pr-stage .pr-frame > *');
    const timer = document.querySelector('#presentation .pr-stage [data-timer]');
    return {
      deck: p.deck && p.deck.id,
      index: p.index,
      step: p.step,
      at: slide ? slide.getAttribute('data-at') : null,
      waiting: !document.querySelector('.aud-wait').hidden,
      timer: timer ? timer.textContent.trim() : null,
      quizzes: Array.from(document.querySelectorAll('#presentation .pr-stage .quiz'))
        .map((q) => Array.from(q.querySelectorAll('.qz-choice')).findIndex((c) => c.classList.contains('picked'))),
    };
  });
}

/** The operating-system window of a page: its bounds and state. */
async function windowOf(app, page) {
  const cdp = await app.context.newCDPSession(page);
  try {
    const { bounds } = await cdp.send('Browser.getWindowForTarget');
    return bounds;
  } finally {
    await cdp.detach().catch(() => {});
  }
}

/** The slide indexes of the deck that hold a quick check, a timer and builds. */
function deckLandmarks(page) {
  return page.evaluate((id) => {
    const deck = Lumevo.DECKS[id];
    const html = deck.slides.map((s) => (typeof s.html === 'function' ? s.html() : String(s.html || '')));
    return {
      count: deck.slides.length,
      quiz: deck.slides.findIndex((s) => s.quiz),
      timer: html.findIndex((h) => h.includes('data-timer')),
      builds: html.findIndex((h) => /data-step="2"/.test(h)),
    };
  }, DECK);
}

/** Opens the deck in the presenter straight by its address. */
async function openDeck(page, slide) {
  await page.evaluate((hash) => Lumevo.App.go(hash), `#/deck/${DECK}${slide ? `/${slide}` : ''}`);
  await until(() => page.evaluate((id) => Lumevo.App.presenter.deck && Lumevo.App.presenter.deck.id === id, DECK), { what: 'the deck' });
}

test('from the library to a session, Start, and Back never leaves the application', async (t) => {
  const { app, page } = await launched(t);
  await page.setViewportSize({ width: 1366, height: 768 }).catch(() => {});
  await shows(page, 'library');
  assert.equal(await page.isDisabled('.app-back'), true, 'Back is off at the first place');
  await app.picture(page, 'library');

  await page.click('#home article[data-key="#/s/fbo"] a.pg-link');
  await shows(page, 'subject');
  assert.match(await page.evaluate(() => location.hash), /^#\/s\/fbo(\/t2)?$/);
  await app.picture(page, 'subject');

  await page.click('#home article[data-key="#/s/fbo/t2/w1"] a.pg-link');
  await shows(page, 'week');
  await app.picture(page, 'week');

  await page.click(`#home article[data-key="${SESSION}"] a.pg-link`);
  await shows(page, 'session');
  assert.equal(await page.evaluate(() => location.hash), SESSION);
  await app.picture(page, 'session');

  await page.click(`#home a.pg-btn-primary[href="#/deck/${DECK}"]`);
  await shows(page, 'deck');
  const state = await presenterState(page);
  const { count } = await deckLandmarks(page);
  assert.equal(state.deck, DECK);
  assert.equal(state.index, 0);
  assert.equal(state.position, `Slide 1 of ${count}`);
  assert.equal(await page.evaluate(() => document.body.dataset.view), 'deck');
  assert.equal(await page.isVisible('#presentation .pr-stage'), true);
  assert.equal(await page.isVisible('#home'), false);
  await app.picture(page, 'presenter');

  // Five places deep; many more Backs than that end at the library, inside the application.
  for (let i = 0; i < 8; i += 1) await page.keyboard.press('Alt+ArrowLeft');
  await shows(page, 'library');
  assert.equal(await page.evaluate(() => Lumevo.App.presenter.deck), null, 'the gallery ends the deck');
  assert.equal(await page.isDisabled('.app-back'), true);
  await page.click('.app-back', { force: true }).catch(() => {});
  await page.evaluate(() => Lumevo.App.back());
  await page.goBack({ timeout: 3000 }).catch(() => {});
  await ready(page);
  assert.match(page.url(), /\/index\.html(#\/?)?$/, `the window went to ${page.url()}`);
  await shows(page, 'library');

  // Forward brings the places back in order.
  await page.keyboard.press('Alt+ArrowRight');
  await shows(page, 'subject');
});

test('with two screens the slides window fills the other one and follows the presenter', async (t) => {
  const { app, page } = await launched(t, { screens: '1600x900,1280x720' });
  const marks = await deckLandmarks(page);
  assert.ok(marks.quiz > 0 && marks.timer > 0 && marks.builds >= 0, `the sample deck has ${JSON.stringify(marks)}`);
  await openDeck(page, marks.builds + 1);

  await page.keyboard.press('p');
  const audience = await app.pageAt('audience.html', 30000);
  await until(() => page.evaluate(() => Lumevo.App.presenter.projecting), { what: 'the presenter view' });
  await audience.waitForLoadState('load');
  await until(async () => !(await audienceState(audience)).waiting, { what: 'the slides window to show the slide' });

  const bounds = await until(async () => {
    const b = await windowOf(app, audience);
    return b.windowState === 'fullscreen' && b;
  }, { what: 'the slides window in full screen' });
  assert.ok(bounds.left >= 1600, `the slides window is on the first screen: ${JSON.stringify(bounds)}`);
  const mainBounds = await windowOf(app, page);
  assert.ok(mainBounds.left < 1600, `the main window moved: ${JSON.stringify(mainBounds)}`);
  assert.equal(await page.evaluate(() => document.hasFocus()), true, 'the main window keeps the keys');

  const projector = page.locator('#presentation [data-pr="projector"]').last();
  assert.match(await projector.innerText(), /Stop projecting/);
  assert.equal(await page.evaluate(() => document.querySelector('#presentation').classList.contains('has-projector')), true);
  await until(() => page.evaluate(() => /^0:0[1-9]$/.test(document.querySelector('#presentation .pr-clock').textContent)),
    { what: 'the projector clock to tick' });

  const same = async (what) => {
    await until(async () => {
      const [p, a] = await Promise.all([presenterState(page), audienceState(audience)]);
      return p.deck === a.deck && p.index === a.index && p.step === a.step && p.at === a.at &&
        JSON.stringify(p.quizzes) === JSON.stringify(a.quizzes) && p.timer === a.timer;
    }, { what: `the slides window to match the presenter (${what})` });
  };

  await same('the first build slide');
  await page.keyboard.press('ArrowRight');
  await same('one build on');
  assert.equal((await presenterState(page)).step, 1);
  await app.picture(page, 'presenter-projector');
  await app.picture(audience, 'slides-window');

  // The quick check: a wrong choice is marked in both windows, and clearing clears both.
  await openDeck(page, marks.quiz + 1);
  await same('the quick check');
  // With the projector on, the teacher's answer line is open and gives the reason as well as the letter.
  const note = await page.evaluate(() => {
    const words = (el) => (el ? el.textContent.replace(/\s+/g, ' ').trim() : '');
    const answer = document.querySelector('#presentation .pr-notes-text .nt-answer');
    return { open: !!(answer && answer.open), told: words(answer && answer.querySelector('p')),
      why: words(document.querySelector('#presentation .pr-stage .qz-explain')) };
  });
  assert.equal(note.open, true);
  assert.ok(note.why && note.told.endsWith(note.why), `the answer line "${note.told}" gives the reason "${note.why}"`);
  await app.picture(page, 'presenter-quick-check-notes');
  const wrong = await page.evaluate(() => Array.from(document.querySelectorAll('#presentation .pr-stage .quiz .qz-choice'))
    .findIndex((c) => !c.hasAttribute('data-correct')));
  await page.locator('#presentation .pr-stage .quiz .qz-choice').nth(wrong).click();
  await same('a wrong answer picked');
  const marked = await audience.evaluate((i) => {
    const choices = document.querySelectorAll('#presentation .pr-stage .quiz .qz-choice');
    return { wrong: choices[i].classList.contains('picked'), right: Array.from(choices).some((c) => c.classList.contains('right')) };
  }, wrong);
  assert.deepEqual(marked, { wrong: true, right: true });
  if (await page.locator('#presentation [data-pr="reset-quiz"]').count()) {
    await page.click('#presentation [data-pr="reset-quiz"]');
    await same('the answers cleared');
    assert.deepEqual((await audienceState(audience)).quizzes.filter((q) => q >= 0), []);
  }

  // The timer runs in both windows and shows the same time.
  await openDeck(page, marks.timer + 1);
  await same('the timer slide');
  const before = (await presenterState(page)).timer;
  await page.keyboard.press('t');
  await until(async () => (await presenterState(page)).timer !== before, { what: 'the timer to run' });
  await until(() => audience.evaluate(() => !!document.querySelector('#presentation [data-timer].running')),
    { what: 'the timer to run in the slides window' });
  await page.keyboard.press('t');
  await same('the timer paused');

  // A remote at the slides window: Page Down moves the presenter on.
  const start = await presenterState(page);
  await audience.keyboard.press('PageDown');
  await until(async () => {
    const now = await presenterState(page);
    return now.index !== start.index || now.step !== start.step;
  }, { what: 'the presenter to move on from the remote' });
  await same('after the remote');

  // Esc at the slides window, which the host filled without the page's own full screen, stops projecting.
  assert.equal(await audience.evaluate(() => !!document.fullscreenElement), false);
  // The window may be gone before the key is released, which is the point.
  await audience.keyboard.press('Escape').catch(() => {});
  await until(() => page.evaluate(() => !Lumevo.App.presenter.projecting), { what: 'projecting to stop' });
  await until(() => !app.context.pages().some((p) => p.url().includes('audience.html')), { what: 'the slides window to close' });
  assert.match(await projector.innerText(), /^\s*Projector\s*$/);
});

test('closing the slides window by hand turns the Projector button back and stops the clock', async (t) => {
  const { app, page } = await launched(t, { screens: '1600x900,1280x720' });
  await openDeck(page, 2);
  await page.click('#presentation .pr-controls [data-pr="projector"]');
  const audience = await app.pageAt('audience.html', 30000);
  await until(() => page.evaluate(() => Lumevo.App.presenter.projecting), { what: 'the presenter view' });
  await until(async () => !(await audienceState(audience)).waiting, { what: 'the slide on the projector' });

  await audience.close();
  await until(() => page.evaluate(() => !Lumevo.App.presenter.projecting), { what: 'the presenter to hear the window go' });
  const after = await page.evaluate(() => {
    const root = document.querySelector('#presentation');
    const button = root.querySelector('.pr-controls [data-pr="projector"]');
    return {
      label: button.textContent.trim(),
      pressed: button.getAttribute('aria-pressed'),
      view: root.classList.contains('has-projector'),
      clock: Lumevo.App.presenter.clock,
    };
  });
  assert.deepEqual(after, { label: 'Projector', pressed: 'false', view: false, clock: null });

  // The slides window opens again, on the projector, at the slide shown now.
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('p');
  const again = await app.pageAt('audience.html', 30000);
  await until(async () => {
    const [p, a] = await Promise.all([presenterState(page), audienceState(again)]);
    return !a.waiting && p.index === a.index && p.step === a.step;
  }, { what: 'the reopened slides window to show the slide' });
});

test('with one screen P opens an ordinary 1280 by 760 window and F fills the screen', async (t) => {
  const { app, page } = await launched(t);
  await openDeck(page, 1);

  await page.keyboard.press('p');
  const audience = await app.pageAt('audience.html', 30000);
  await until(() => page.evaluate(() => Lumevo.App.presenter.projecting), { what: 'the presenter view' });
  const bounds = await until(async () => {
    const b = await windowOf(app, audience);
    return b.width === 1280 && b.height === 760 && b;
  }, { what: 'a 1280 by 760 slides window' });
  assert.equal(bounds.windowState, 'normal');
  assert.equal(await page.evaluate(() => document.hasFocus()), true, 'the main window keeps the keys');
  await until(async () => !(await audienceState(audience)).waiting, { what: 'the slide in the window' });
  await app.picture(audience, 'slides-window-ordinary');

  // With the projector on, F does nothing; P again closes the window.
  await page.keyboard.press('f');
  assert.equal((await presenterState(page)).presenting, false);
  await page.keyboard.press('p');
  await until(() => !app.context.pages().some((p) => p.url().includes('audience.html')), { what: 'the slides window to close' });
  assert.equal((await presenterState(page)).projecting, false);

  // No second screen: F presents full screen here, and F again leaves it.
  await page.keyboard.press('f');
  await until(() => page.evaluate(() => Lumevo.App.presenter.presenting && !!document.fullscreenElement &&
    document.body.classList.contains('presenting')), { what: 'full screen' });
  assert.equal(app.context.pages().some((p) => p.url().includes('audience.html')), false, 'no slides window without a second screen');
  await app.picture(page, 'presenter-full-screen');
  await page.keyboard.press('f');
  await until(() => page.evaluate(() => !Lumevo.App.presenter.presenting && !document.fullscreenElement), { what: 'full screen to end' });

  // Going to All documents from full screen leaves it and keeps the deck.
  await page.keyboard.press('f');
  await until(() => page.evaluate(() => Lumevo.App.presenter.presenting), { what: 'full screen again' });
  await page.keyboard.press('Alt+d');
  await shows(page, 'docs');
  assert.deepEqual(await page.evaluate(() => [Lumevo.App.presenter.presenting, !!document.fullscreenElement,
    document.body.classList.contains('presenting'), Lumevo.App.presenter.deck && Lumevo.App.presenter.deck.id]), [false, false, false, DECK]);
});

test('going between decks takes the old slide off the projector when the slides window lacks the new deck', async (t) => {
  const { app, page } = await launched(t);
  const OTHER = 'fbo-t2w1s2';
  await openDeck(page, 2);
  await page.keyboard.press('p');
  const audience = await app.pageAt('audience.html', 30000);
  await until(() => page.evaluate(() => Lumevo.App.presenter.projecting), { what: 'the presenter view' });
  await audience.waitForLoadState('load');
  await until(async () => (await audienceState(audience)).at !== null, { what: 'the first deck on the projector' });

  // A lesson that reached the computer after the slides window opened: the slides window has no deck for it.
  await audience.evaluate((id) => { delete Lumevo.DECKS[id]; }, OTHER);
  const onProjector = async () => {
    const [p, a] = await Promise.all([presenterState(page), audienceState(audience)]);
    const label = await audience.evaluate(() => {
      const slide = document.querySelector('#presentation .pr-stage .pr-frame > *');
      return slide ? slide.getAttribute('aria-label') : '';
    });
    return { presenter: p.deck, projecting: p.projecting, audience: a.deck, label };
  };
  const emptied = async (what) => until(async () => {
    const now = await onProjector();
    return now.presenter === OTHER && now.audience === null && now.label === '' && now.projecting && now;
  }, { what: `an empty stage on the projector (${what})` });
  const showsFirst = async (what) => until(async () => {
    const now = await onProjector();
    return now.presenter === DECK && now.audience === DECK && /^Slide 2 of \d+: /.test(now.label) && now;
  }, { what: `the first deck on the projector again (${what})` });

  await page.evaluate((hash) => Lumevo.App.go(hash), `#/deck/${OTHER}`);
  await emptied('Go to');
  await app.picture(audience, 'slides-window-deck-it-lacks');
  await page.keyboard.press('Alt+ArrowLeft');
  await showsFirst('Back');
  await page.keyboard.press('Alt+ArrowRight');
  await emptied('Forward');
  assert.equal((await audienceState(audience)).at, null, 'no slide of either deck is drawn');
});

test('every quick check of the sample lessons, once answered, fits its slide with its explanation', async (t) => {
  const { page } = await launched(t);
  const over = await page.evaluate(async () => {
    const found = [];
    for (const id of Object.keys(Lumevo.DECKS)) {
      const deck = Lumevo.DECKS[id];
      for (let i = 0; i < deck.slides.length; i += 1) {
        if (!deck.slides[i].quiz) continue;
        Lumevo.App.go(`#/deck/${id}/${i + 1}`);
        const p = Lumevo.App.presenter;
        const wrong = p.slide.querySelector('.quiz .qz-choice:not([data-correct])');
        if (wrong) p.answer(wrong);
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        const box = p.slide.getBoundingClientRect();
        const scale = box.width / 1280;
        const explain = p.slide.querySelector('.qz-explain');
        const bottom = explain ? (explain.getBoundingClientRect().bottom - box.top) / scale : 0;
        if (bottom > 720) found.push(`${id} slide ${i + 1} ends at ${Math.round(bottom)} px`);
      }
    }
    return found;
  });
  assert.deepEqual(over, []);
});

test('after a restart the deck opens again at its remembered slide', async (t) => {
  const dataDir = tempDir('restart');
  const first = await launched(t, { dataDir });
  await openDeck(first.page, 1);
  await first.page.click('#presentation .pr-outline [data-goto="4"], #presentation [data-goto="4"]', { force: true })
    .catch(() => first.page.evaluate(() => Lumevo.App.presenter.go(4)));
  await until(() => first.page.evaluate(() => Lumevo.App.presenter.index === 4), { what: 'slide 5' });
  // The teacher closes the window while on slide 5.
  await first.page.close({ runBeforeUnload: false }).catch(() => {});
  const end = await first.app.exited();
  assert.deepEqual(end, { code: 0, signal: null });

  const { app, page } = await launched(t, { dataDir });
  await shows(page, 'library');
  const cont = page.locator('#home a.pg-continue');
  assert.match(await cont.innerText(), /slide 5 of \d+/);
  await cont.click();
  await shows(page, 'deck');
  const state = await presenterState(page);
  assert.deepEqual([state.deck, state.index], [DECK, 4]);
  assert.match(state.position, /^Slide 5 of \d+$/);

  // The session's card offers the remembered slide instead of Start.
  await page.evaluate(() => Lumevo.App.go('#/s/fbo/t2/w1'));
  await shows(page, 'week');
  assert.match(await page.locator(`#home article[data-key="${SESSION}"] .pg-start`).innerText(), /Slide 5/);
  await app.picture(page, 'week-remembered');
});
