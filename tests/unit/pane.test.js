'use strict';
// The Details and Preview pane beside a gallery: what it shows for a session, a
// week and a document, the preview's slides and steps, the card it outlines,
// and how it follows the pointer a moment late. Drawn on a small subject of the
// test's own, with the page's real scripts in the page's order.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, installClock, appFile, settle } = require('./helpers/page');
const { declaredNames } = require('./helpers/lesson-globals');

const own = (rel) => declaredNames(appFile(rel));
const PANE_GLOBALS = ['PANE_FOLLOW_MS', 'PANE_SLIDE_WIDTH', 'PANE_STEP_COLOURS', 'PANE_INTENTIONS', 'Pane'];

/** FBO, Term 2: Week 1 with a planned session with slides and a session still to come, Week 2 without sessions. */
const SUBJECT = `registerSubject({
  id: 'fbo', name: 'Food and Beverage Operation', short: 'FBO', grade: 'Grade 11', cluster: 'Hospitality and Tourism',
  terms: [{ term: 2, weeks: [
    { week: 1, title: 'Preparing the <dining> room', status: 'Ready', sessions: [
      { n: 1, title: 'Mise en place', unit: 'fbo-t2w1s1', deck: 'fbo-t2w1s1', focus: 'Setting the <room> right',
        plan: { difficulty: 'Foundation', intentions: { cognitive: 'name the stations', psychomotor: '', affective: 'value order' },
          flow: [[0, 10, 'Review', 'Recall: what a station is'], [10, 60, 'Activity', 'Stations: set one each'],
            [60, 90, 'Check', 'Quiz']] } },
      { n: 2, title: 'Linen', unit: 'fbo-t2w1s2', deck: 'fbo-t2w1s2', planned: { teach: 'Folding the linen' } }] },
    { week: 2, title: 'Napkins', sessions: [] }] }],
  docs: () => [
    { id: 'log-t2w1', kind: 'log', week: 'Term 2 \\u00b7 Week 1', label: 'Daily Lesson Log', landscape: true },
    { id: 'plan-t2w1s1', kind: 'plan', week: 'Term 2 \\u00b7 Week 1', session: 1, label: 'Session 1: lesson plan' },
    { id: 'sheet-t2w1s1', kind: 'sheet', week: 'Term 2 \\u00b7 Week 1', session: 1, label: 'Session 1: <sheet>' },
  ],
});
registerDeck({ id: 'fbo-t2w1s1', subject: 'fbo', term: 2, week: 1, session: 1, title: 'Mise en place', sections: [],
  slides: [
    { title: 'Welcome', html: () => '<p data-step="1">Hello</p><p data-step="2">class</p>' },
    { title: 'Stations', html: () => '<p>Four stations</p>' },
    { title: 'Broken', html: () => { throw new Error('a lesson fault'); } },
  ] });`;

/**
 * The main page's scripts around the pane, with the test subject and the
 * teacher's keepings as stored; the shell has started (and wired the pane's
 * follower to the gallery section) before the test draws its own gallery.
 */
async function openPane({ stored = null } = {}) {
  const window = openWindow({ html: '<!doctype html><html><body><section id="home"></section></body></html>' });
  if (stored) window.localStorage.setItem('lumevo.mine', JSON.stringify(stored));
  await loadScripts(window, { 'js/icons.js': own('js/icons.js'), 'js/util.js': own('js/util.js'), 'js/slides.js': own('js/slides.js') });
  window.eval(SUBJECT);
  const clock = installClock(window);
  await loadScripts(window, {
    'js/projector.js': own('js/projector.js'), 'js/presenter.js': own('js/presenter.js'),
    'js/lookup.js': ['* as Lookup'], 'js/addresses.js': ['* as Addresses'],
    'js/curriculum.js': ['CURRICULUM', 'curriculumCourses', 'curriculumCourse'], 'js/mine.js': ['Mine'], 'js/pages.js': own('js/pages.js'),
    'js/pane.js': PANE_GLOBALS, 'js/app.js': own('js/app.js'),
  });
  window.eval('App').init();
  const Pane = window.eval('Pane');
  const home = window.document.getElementById('home');
  /** Draws the gallery section as a page with cards of these keys and the pane beside them. */
  const draw = (kind, keys) => {
    home.innerHTML = '<div class="pg-with-pane"><div class="pg-main">' + keys.map((key) =>
      '<article class="pg-card" data-key="' + key + '"><a class="pg-link" href="' + key + '">' + key + '</a></article>').join('') +
      '</div>' + Pane.html(kind, keys) + '</div>';
    Pane.settle(home);
    return home.querySelector('.pg-pane');
  };
  const text = (el) => (el ? el.textContent.replace(/\s+/g, ' ').trim() : '');
  const over = (selector) => home.querySelector(selector).dispatchEvent(new window.Event('pointerover', { bubbles: true }));
  await settle();
  assert.ok(window.eval('App').shown !== null, 'the shell has started');
  return { window, Pane, home, draw, text, clock, over };
}

const WEEK = '#/s/fbo/t2/w1';
const S1 = WEEK + '/s1';
const S2 = WEEK + '/s2';
const LOG = '#/docs/fbo/log-t2w1';

test('the pane shows the first card until another is pointed at, and keeps its card through a redraw', async () => {
  const { Pane, draw } = await openPane();
  assert.equal(Pane.html('details', []), '', 'nothing without keys');
  let pane = draw('details', [S1, S2]);
  assert.equal(pane.getAttribute('data-pane'), 'details');
  assert.equal(pane.getAttribute('aria-label'), 'Details');
  assert.equal(pane.getAttribute('aria-live'), 'polite');
  assert.equal(Pane.key, S1);
  Pane.key = S2;
  Pane.slide = 2;
  pane = draw('preview', [S1, S2]);
  assert.equal(Pane.key, S2, 'a card still on the page stays shown');
  assert.equal(pane.getAttribute('aria-label'), 'Preview');
  draw('details', [WEEK, LOG]);
  assert.deepEqual([Pane.key, Pane.slide], [WEEK, 0], 'a card no longer on the page gives way to the first');
});

test('a session\'s details: its plan, its minutes, its documents and its taught day', async () => {
  const { draw, text } = await openPane({ stored: { taught: { [S1]: '2026-10-09' } } });
  const pane = draw('details', [S1]);
  assert.equal(text(pane.querySelector('.pg-kicker')), 'Session 1 \u00b7 Foundation');
  assert.equal(text(pane.querySelector('.pn-title')), 'Mise en place');
  assert.match(pane.innerHTML, /Setting the &lt;room&gt; right/, 'lesson text is escaped');
  const links = [...pane.querySelectorAll('.pn-actions a')];
  assert.deepEqual(links.map((a) => [text(a), a.getAttribute('href')]),
    [['Start teaching', '#/deck/fbo-t2w1s1'], ['Session page', S1]]);
  assert.equal(text(pane.querySelector('.pn-taught')), 'Taught on 9 October 2026');
  assert.deepEqual([...pane.querySelectorAll('.pn-will dt')].map(text), ['Cognitive', 'Affective'], 'empty ones left out');
  assert.deepEqual([...pane.querySelectorAll('.pn-h3')].map(text), ['Learners will', 'The 90 minutes', 'Its documents (2)']);
  const bar = [...pane.querySelectorAll('.pn-bar span')];
  assert.deepEqual(bar.map((s) => s.style.width), ['11.11%', '55.56%', '33.33%'], 'each as wide as its minutes');
  assert.deepEqual(bar.map((s) => s.className), ['pn-c0', 'pn-c1', 'pn-c2']);
  assert.deepEqual([...pane.querySelectorAll('.pn-steps li')].map(text),
    ['0\u201310 Review Recall', '10\u201360 Activity Stations', '60\u201390 Check Quiz']);
  assert.deepEqual([...pane.querySelectorAll('.pn-links a')].map((a) => a.getAttribute('href')),
    ['#/docs/fbo/plan-t2w1s1', '#/docs/fbo/sheet-t2w1s1']);
});

test('a session without a plan says what it will teach; a remembered slide shows as Slide k', async () => {
  const { window, Pane, draw, text } = await openPane();
  let pane = draw('details', [S2]);
  assert.deepEqual([...pane.querySelectorAll('.pn-h3')].map(text), ['What it teaches']);
  assert.match(text(pane), /Folding the linen/);
  assert.equal(pane.querySelector('.pn-taught'), null);
  assert.equal(pane.querySelector('.pn-bar'), null);
  window.eval('App').presenter = { prefs: { deck: null, positions: { 'fbo-t2w1s1': 1 } } };
  Pane.key = S1;
  pane = draw('details', [S1]);
  assert.equal(text(pane.querySelector('.pn-actions a')), 'Slide 2');
});

test('a week\'s details and a document\'s details', async () => {
  const { Pane, draw, text } = await openPane({ stored: { taught: { [S1]: '2026-10-09' } } });
  let pane = draw('details', [WEEK]);
  assert.equal(text(pane.querySelector('.pg-kicker')), 'Week 1 \u00b7 Ready');
  assert.equal(pane.querySelector('.pn-title').innerHTML, 'Preparing the &lt;dining&gt; room');
  assert.equal(text(pane.querySelector('.pn-actions a')), 'Open the week');
  assert.deepEqual([...pane.querySelectorAll('.pn-links li')].map(text).slice(0, 2),
    ['1 Mise en place 3 slides \u00b7 taught 9 Oct', '2 Linen slides to come']);
  assert.deepEqual([...pane.querySelectorAll('.pn-h3')].map(text), ['Its sessions', 'The week\u2019s documents']);

  Pane.key = LOG;
  pane = draw('details', [LOG]);
  assert.equal(text(pane.querySelector('.pg-kicker')), 'Term 2 \u00b7 Week 1');
  assert.equal(text(pane.querySelector('.pn-title')), 'Daily Lesson Log');
  assert.match(text(pane), /Landscape pages/);
  assert.equal(pane.querySelector('.pn-actions a').getAttribute('href'), LOG);
  assert.match(pane.querySelector('img.pg-art').getAttribute('src'), /week-calendar\.webp$/);
});

test('places that are not found show an empty pane', async (t) => {
  for (const key of ['#/s/fbo/t2/w9', '#/s/fbo/t2/w1/s7', '#/docs/fbo/nothing', '#/s/gone/t2/w1', '#/browse/core']) {
    await t.test(key, async () => {
      const { Pane, draw } = await openPane();
      const pane = draw('details', [key]);
      assert.equal(Pane.key, key);
      assert.equal(pane.innerHTML, '');
    });
  }
});

test('the preview shows one slide with all its builds, steps through the deck and stays within it', async () => {
  const { window, Pane, draw, text, home } = await openPane();
  let pane = draw('preview', [S1]);
  assert.equal(text(pane.querySelector('.pg-kicker')), 'Session 1 \u00b7 slide 1 of 3');
  assert.equal(text(pane.querySelector('.pn-title')), 'Welcome');
  assert.deepEqual([...pane.querySelectorAll('.pn-frame [data-step]')].map((p) => p.classList.contains('on')), [true, true]);
  const step = (by) => pane.querySelector('[data-pane-step="' + by + '"]');
  assert.equal(step(-1).disabled, true);
  assert.equal(pane.querySelector('.pn-steps-bar a').getAttribute('href'), '#/deck/fbo-t2w1s1/1');
  step(1).focus();
  Pane.step(1, home);
  pane = home.querySelector('.pg-pane');
  assert.equal(text(pane.querySelector('.pg-kicker')), 'Session 1 \u00b7 slide 2 of 3');
  assert.equal(window.document.activeElement, step(1), 'the focus stays on The next slide');
  Pane.step(1, home);
  assert.equal(text(pane.querySelector('.pg-kicker')), 'Session 1 \u00b7 slide 3 of 3');
  assert.equal(step(1).disabled, true);
  assert.equal(pane.querySelector('.pn-frame article.slide').innerHTML, '', 'a failing slide draws empty');
  Pane.step(5, home);
  assert.equal(Pane.slide, 2, 'kept within the deck');
  Pane.step(-9, home);
  assert.equal(Pane.slide, 0);
  assert.equal(pane, home.querySelector('.pg-pane'), 'the pane element (its live region) is kept');

  Pane.key = S2;
  pane = draw('preview', [S2, LOG]);
  assert.equal(text(pane.querySelector('.pn-title')), 'Linen');
  assert.match(text(pane), /The slides of this session are not ready yet\./);
  Pane.key = LOG;
  pane = draw('preview', [S2, LOG]);
  assert.equal(text(pane.querySelector('.pn-title')), 'Daily Lesson Log', 'a document shows its details in a Preview pane');
});

test('the pane follows the card pointed at 110 ms later, outlines it, and stays when the pointer leaves', async () => {
  const { Pane, draw, clock, over, home } = await openPane();
  draw('preview', [S1, S2, LOG]);
  const shown = () => [...home.querySelectorAll('.pn-shown')].map((el) => el.getAttribute('data-key'));
  assert.deepEqual(shown(), [S1]);
  Pane.slide = 1;
  over(`[data-key="${S2}"] a`);
  await clock.advance(100);
  assert.equal(Pane.key, S1, 'not yet');
  over(`[data-key="${LOG}"]`);
  await clock.advance(100);
  assert.equal(Pane.key, S1, 'a newer card starts the wait again');
  await clock.advance(10);
  assert.equal(Pane.key, LOG, 'the newer card takes the place of the one before');
  assert.deepEqual(shown(), [LOG]);

  over(`[data-key="${S1}"]`);
  await clock.advance(50);
  over(`[data-key="${LOG}"]`);
  await clock.advance(200);
  assert.equal(Pane.key, LOG, 'coming back to the shown card drops the one waiting');

  over(`[data-key="${S1}"]`);
  await clock.advance(110);
  assert.deepEqual([Pane.key, Pane.slide], [S1, 0], 'another card starts at its first slide');
  home.querySelector('.pg-pane').dispatchEvent(new home.ownerDocument.defaultView.Event('pointerover', { bubbles: true }));
  await clock.advance(500);
  assert.equal(Pane.key, S1, 'pointing inside the pane or leaving the gallery keeps the last card');
  assert.deepEqual(shown(), [S1]);
});
