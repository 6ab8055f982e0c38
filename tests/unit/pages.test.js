'use strict';
// The library pages against the real sample lessons, loaded the way the main
// page loads them: the page helpers and the lesson model, every lesson file of
// the manifest's index list in order, then the curriculum, the pages and the
// shell, with every module those import. Where a case needs the teacher's
// places, the view settings, the pane, the assessments or the print panel to
// answer in a set way, members of the real module are replaced, so the pages,
// which import that very object, see them.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { openWindow, loadScripts, appFile, loadedExport } = require('./helpers/page');
const { declaredNames } = require('./helpers/lesson-globals');

const LESSONS = path.join(__dirname, '..', '..', 'lessons');
const MANIFEST = JSON.parse(fs.readFileSync(path.join(LESSONS, 'manifest.json'), 'utf8'));

/** What js/globals.js copies from the curriculum module for the plain scripts. */
const CURRICULUM_GLOBALS = ['CURRICULUM', 'curriculumCourses', 'curriculumCourse'];
const PAGES_GLOBALS = ['PAGE_DOC_ICON', 'PAGE_DOC_ART', 'PAGE_DOC_ICON_OTHER', 'PAGE_DOC_ART_OTHER', 'PAGE_PRINT_FIRST',
  'PAGE_FOR_YOU', 'PAGE_SESSION_ORDER', 'PAGE_RECENT_MAX', 'PAGE_ACCENT', 'PAGE_ICON', 'PAGE_DOC_ACCENT', 'PAGE_ART_DIR',
  'PAGE_PICTURE_SRC', 'PAGE_SESSION_PREFIX', 'PAGE_VIEW_TITLE', 'Pages',
  'pageCover', 'pageArt', 'pageDocCover', 'pageDeckPicture', 'pageCourse', 'pageAssessAdd'];

/**
 * A main page's world: helpers, lesson model, the sample lessons (unless none
 * are on the computer), the curriculum, the pages and the shell.
 * @param {object} [options]
 * @param {boolean} [options.lessons] load the sample lessons
 * @param {(window: Window) => void} [options.before] runs after the lessons, before the page modules
 */
async function openLibrary({ lessons = true, before = null } = {}) {
  const window = openWindow();
  const own = (rel) => declaredNames(appFile(rel));
  await loadScripts(window, { 'js/icons.js': own('js/icons.js'), 'js/util.js': own('js/util.js'), 'js/slides.js': own('js/slides.js') });
  if (lessons) {
    for (const entry of MANIFEST.load.index) {
      if (entry.kind === 'style') continue;
      const file = path.join(LESSONS, ...entry.path.split('/'));
      new vm.Script(fs.readFileSync(file, 'utf8'), { filename: entry.path }).runInContext(window);
    }
  }
  if (before) before(window);
  await loadScripts(window, { 'js/lookup.js': ['* as Lookup'], 'js/addresses.js': ['* as Addresses'],
    'js/curriculum.js': CURRICULUM_GLOBALS, 'js/pages.js': PAGES_GLOBALS, 'js/app.js': own('js/app.js') });
  return window;
}

/** Draws page markup into the body and hands back the body to query. */
function draw(window, markup) {
  window.document.body.innerHTML = markup;
  return window.document.body;
}

const text = (el) => (el ? el.textContent.replace(/\s+/g, ' ').trim() : '');
const texts = (root, selector) => [...root.querySelectorAll(selector)].map(text);
const hrefs = (root, selector) => [...root.querySelectorAll(selector)].map((a) => a.getAttribute('href'));

/** Replaces members of a module's exported object in the window: every importer sees them. */
function standInMembers(window, name, members) {
  const real = loadedExport(window, name);
  assert.ok(real && typeof real === 'object', `the page loads ${name}`);
  Object.assign(real, members);
}

/** The teacher's keepings: pins, recent places, taught days, and the places drawn recorded as used. */
function keepings(window, { pins = [], recent = [], taught = {} } = {}) {
  const used = [];
  standInMembers(window, 'Mine', {
    read: () => ({ pins, recent, taught }),
    pinned: (hash) => pins.includes(hash),
    taughtOn: (hash) => taught[hash] || '',
    used: (hash) => used.push(hash),
    date: (iso, short) => (short ? 'short ' : 'long ') + iso,
    togglePin() {},
    toggleTaught() {},
  });
  return used;
}

/** The presenter's remembered deck and slides. */
function remember(window, deck, positions) {
  window.eval('App').presenter = { prefs: { deck, positions } };
}

test('the library shows the subjects on this computer and every track of the curriculum', async (t) => {
  const window = await openLibrary();
  const Pages = window.eval('Pages');

  await t.test('My subjects are the sample courses, each a link to its lessons', async () => {
    const body = draw(window, Pages.library());
    assert.equal(text(body.querySelector('.pg-h1')), 'Your library');
    const mine = body.querySelectorAll('.pg-section')[0];
    assert.equal(text(mine.querySelector('.pg-h2')), 'My subjects');
    assert.deepEqual(texts(mine, '.pg-card .pg-title'), ['Cookery (NC II)', 'Food and Beverage Services', 'Tourism Services']);
    assert.deepEqual(hrefs(mine, '.pg-link'), ['#/s/cookery', '#/s/fbo', '#/s/tourism']);
    assert.deepEqual(texts(mine, '.pg-kicker'), ['Grade 12 \u00b7 Specialized Subjects', 'Grade 11 \u00b7 Hospitality and Tourism',
      'Grade 12 \u00b7 Hospitality and Tourism']);
    assert.deepEqual(texts(mine, '.pg-badge'), ['On this computer', 'On this computer', 'On this computer']);
  });

  await t.test('Browse all subjects counts each subject once per grade', async () => {
    const body = draw(window, Pages.library());
    const tracks = body.querySelector('.pg-tracks');
    assert.deepEqual(texts(tracks, '.pg-title'), ['Core Subjects', 'TechPro Electives', 'Specialized Subjects']);
    assert.deepEqual(texts(tracks, '.pg-badge'), ['6 courses', '92 courses', '1 course']);
    assert.deepEqual(hrefs(tracks, '.pg-link'), ['#/browse/core', '#/browse/techpro', '#/browse/specialized']);
  });

  await t.test('before the teacher keeps a place, no Pinned or Recently used row is drawn, but each subject can be pinned', () => {
    const body = draw(window, Pages.library());
    assert.deepEqual(texts(body, '.pg-h2'), ['My subjects', 'Browse all subjects']);
    const pins = [...body.querySelectorAll('[data-pin]')].map((pin) => [pin.getAttribute('data-pin'), pin.getAttribute('aria-pressed')]);
    assert.deepEqual(pins, [['#/s/cookery', 'false'], ['#/s/fbo', 'false'], ['#/s/tourism', 'false']]);
    assert.deepEqual([...body.querySelectorAll('[data-view-open]')].map((b) => b.getAttribute('data-view-open')), ['library']);
    assert.equal(body.querySelector('[data-taught]'), null);
  });

  await t.test('a remembered deck is offered to continue at its slide', async () => {
    remember(window, 'fbo-t2w1s2', { 'fbo-t2w1s2': 4 });
    const link = draw(window, Pages.library()).querySelector('.pg-continue');
    assert.equal(link.getAttribute('href'), '#/deck/fbo-t2w1s2');
    assert.equal(text(link.querySelector('.pg-continue-head')), 'Continue where you stopped');
    assert.equal(text(link.querySelector('.pg-continue-where')), 'Term 2, Week 1, Session 2 \u00b7 slide 5 of 16');
    remember(window, null, {});
    assert.equal(draw(window, Pages.library()).querySelector('.pg-continue'), null);
  });
});

test('pinned and recently used places show where they are, and gone places are left out', async () => {
  const window = await openLibrary();
  const recent = ['#/s/fbo/t2/w1/s2', '#/s/fbo/t2/w1', '#/s/cookery/t1/w1/s1', '#/s/tourism/t1/w1', '#/s/fbo/t2/w2',
    '#/s/fbo/t2/w2/s1', '#/s/fbo/t2/w3', '#/s/fbo/t2/w3/s1'];
  keepings(window, { pins: ['#/s/fbo', '#/s/gone/t1/w1', '#/s/fbo/t2/w9', '#/docs/fbo/plan-t2w1s1', '#/s/fbo/t2/w1/s2'], recent });
  const body = draw(window, window.eval('Pages').library());
  assert.deepEqual(texts(body, '.pg-h2'), ['Pinned', 'Recently used', 'My subjects', 'Browse all subjects']);
  const pins = body.querySelector('.pg-pins');
  assert.deepEqual(texts(pins, '.pg-kicker'), ['Grade 11 \u00b7 Hospitality and Tourism',
    'FBO 11 \u00b7 Term 2 \u00b7 Week 1 \u00b7 Session 1', 'FBO 11 \u00b7 Week 1 \u00b7 Session 2']);
  const rest = body.querySelector('.pg-recent');
  assert.equal(rest.querySelectorAll('.pg-card').length, 6, 'at most six recent places');
  assert.ok(!hrefs(rest, '.pg-link').includes('#/s/fbo/t2/w1/s2'), 'a pinned place is not repeated');
  assert.deepEqual(hrefs(rest, '.pg-link'), recent.slice(1, 7));
});

test('placeItem names each kind of kept place, or nothing when it is gone', async () => {
  const window = await openLibrary();
  const Pages = window.eval('Pages');
  const cases = [
    ['#/s/fbo/t2', 'Grade 11 \u00b7 Hospitality and Tourism'],
    ['#/s/tourism/t1/w1', 'Tourism \u00b7 Grade 12 \u00b7 Week 1'],
    ['#/s/cookery/t1/w1/s2', 'Cookery 12 \u00b7 Week 1 \u00b7 Session 2'],
    ['#/docs/cookery/plan-t1w1s1', 'Cookery 12 \u00b7 Quarter 1 \u00b7 Week 1 \u00b7 Session 1'],
    ['#/docs/fbo/pacing-t2', 'FBO 11 \u00b7 The term'],
    ['#/docs/fbo/nothing', null],
    ['#/docs/fbo', null],
    ['#/s/fbo/t2/w3/s9', null],
    ['#/s/fbo/t5/w1', null],
    ['#/browse/techpro/11', null],
    ['#/deck/fbo-t2w1s1', null],
    ['#/', null],
  ];
  for (const [hash, where] of cases) {
    const item = Pages.placeItem(hash);
    assert.equal(item ? item.row.where : null, where === null ? null : where.replace(/&/g, '&amp;'), hash);
    if (item) assert.equal(item.kicker, item.row.where, hash);
  }
});

test('a computer with no lessons shows every curriculum subject as coming', async () => {
  const window = await openLibrary({ lessons: false });
  keepings(window);
  const Pages = window.eval('Pages');
  const body = draw(window, Pages.library());
  const empty = body.querySelector('.pg-empty');
  assert.equal(text(empty.querySelector('.pg-empty-head')), 'No lessons on this computer yet');
  assert.deepEqual(hrefs(empty, 'a'), ['#/browse/techpro/11', '#/browse/core', '#/browse/specialized']);
  assert.deepEqual(texts(empty, 'a'), ['TechPro electives', 'Core subjects', 'Specialized subjects']);
  assert.ok(empty.querySelector('a').classList.contains('pg-btn-primary'));
  for (const markup of [Pages.browse('core'), Pages.browse('specialized'), Pages.browse('techpro', 11, 'hospitality-tourism'),
    Pages.browse('techpro', 12, 'maritime')]) {
    const page = draw(window, markup);
    const cards = page.querySelectorAll('.pg-card');
    assert.ok(cards.length > 0);
    for (const card of cards) {
      assert.ok(card.classList.contains('pg-soon'));
      assert.equal(card.querySelector('a, [data-pin]'), null, 'a coming subject is neither a link nor pinned');
      assert.equal(text(card.querySelector('.pg-badge')), 'Not available yet');
    }
  }
});

test('the TechPro track goes by grade and cluster', async (t) => {
  const window = await openLibrary();
  keepings(window);
  const Pages = window.eval('Pages');

  await t.test('each grade says how long an elective lasts', async () => {
    const cases = [
      [12, '', 'Grade 12: each elective is completed within one term.'],
      [11, '', 'Grade 11: each elective is completed in three terms.'],
      [null, '', 'Grade 11: each elective is completed in three terms.'],
      [12, 'hospitality-tourism', 'TechPro Electives \u00b7 Grade 12 \u00b7 each elective in one term'],
      [11, 'hospitality-tourism', 'TechPro Electives \u00b7 Grade 11 \u00b7 each elective in three terms'],
    ];
    for (const [grade, cluster, line] of cases) {
      const body = draw(window, Pages.browse('techpro', grade, cluster));
      assert.equal(text(body.querySelector('.pg-lede')), line, `${grade} ${cluster}`);
      assert.equal(text(body.querySelector('.pg-tab[aria-current="page"]')), 'Grade ' + (grade || 11));
      const tabs = hrefs(body, '.pg-tab');
      assert.deepEqual(tabs, cluster ? ['#/browse/techpro/11/' + cluster, '#/browse/techpro/12/' + cluster]
        : ['#/browse/techpro/11', '#/browse/techpro/12']);
    }
  });

  await t.test('the clusters of a grade lead to their electives and say which are here', async () => {
    const body = draw(window, Pages.browse('techpro', 12, ''));
    const cards = [...body.querySelectorAll('.pg-card')];
    assert.equal(cards.length, 10);
    const ht = cards.find((c) => text(c.querySelector('.pg-title')) === 'Hospitality and Tourism');
    assert.equal(ht.querySelector('.pg-link').getAttribute('href'), '#/browse/techpro/12/hospitality-tourism');
    assert.deepEqual(texts(ht, '.pg-badge'), ['7 electives', 'On this computer']);
    const maritime = cards.find((c) => text(c.querySelector('.pg-title')) === 'Maritime');
    assert.deepEqual(texts(maritime, '.pg-badge'), ['3 electives']);
  });

  await t.test('the Hospitality and Tourism electives link the sample subjects in their grades', async () => {
    const linked = (grade) => hrefs(draw(window, Pages.browse('techpro', grade, 'hospitality-tourism')), '.pg-link');
    assert.deepEqual(linked(11), ['#/s/fbo']);
    assert.deepEqual(linked(12), ['#/s/tourism']);
    const here = draw(window, Pages.browse('techpro', 11, 'hospitality-tourism')).querySelector('.pg-go');
    assert.equal(here.querySelector('[data-pin]').getAttribute('data-pin'), '#/s/fbo');
    assert.equal(here.getAttribute('data-key'), '#/s/fbo');
  });

  await t.test('an unknown track draws the library, an unknown cluster a plain heading', async () => {
    assert.equal(text(draw(window, Pages.browse('nope', 11, '')).querySelector('.pg-h1')), 'Your library');
    const odd = draw(window, Pages.browse('techpro', 11, 'nope'));
    assert.equal(text(odd.querySelector('.pg-h1')), 'Cluster');
    assert.equal(odd.querySelectorAll('.pg-card').length, 0);
  });
});

test('a subject shows the weeks with slides and lists the others as coming later', async (t) => {
  await t.test('FBO Term 2: three weeks with slides, five coming later', async () => {
    const window = await openLibrary();
    const body = draw(window, window.eval('Pages').subject('fbo', 2));
    assert.equal(text(body.querySelector('.pg-kicker')), 'Grade 11 \u00b7 Hospitality and Tourism');
    assert.equal(text(body.querySelector('.pg-lede')), 'Lessons as the Budget of Work sets them.');
    const tabs = body.querySelector('.pg-tabs');
    assert.equal(tabs.getAttribute('aria-label'), 'Terms');
    assert.deepEqual(texts(tabs, '.pg-tab'), ['Term 1', 'Term 2', 'Term 3']);
    assert.deepEqual(texts(tabs, '.pg-faded'), ['Term 1', 'Term 3']);
    assert.equal(text(tabs.querySelector('[aria-current="page"]')), 'Term 2');
    const weeks = body.querySelector('.pg-weeks');
    assert.deepEqual(hrefs(weeks, '.pg-link'), ['#/s/fbo/t2/w1', '#/s/fbo/t2/w2', '#/s/fbo/t2/w3']);
    assert.deepEqual(texts(weeks, '.pg-badge-count'), ['2 of 3 sessions with slides', '2 of 2 sessions with slides',
      '2 of 3 sessions with slides']);
    assert.deepEqual(texts(body, '.pg-later-link'), ['Week 4 Serving food and beverages',
      'Week 5 Safety and sanitation in the dining room', 'Week 6 Handling guest concerns',
      'Week 7 Promoting food and beverage products', 'Week 8 Room service']);
  });

  await t.test('a week whose sessions all lack slides is coming later, not a cover', async () => {
    const window = await openLibrary({ before: (w) => { w.eval('delete DECKS["fbo-t2w2s1"]; delete DECKS["fbo-t2w2s2"];'); } });
    const body = draw(window, window.eval('Pages').subject('fbo', 2));
    assert.deepEqual(hrefs(body, '.pg-weeks .pg-link'), ['#/s/fbo/t2/w1', '#/s/fbo/t2/w3']);
    assert.equal(hrefs(body, '.pg-later-link')[0], '#/s/fbo/t2/w2');
  });

  await t.test('periods without slides say so in the period word', async () => {
    const window = await openLibrary({ before: (w) => { w.eval('delete DECKS["cookery-t1w1s1"]; delete DECKS["cookery-t1w1s2"];'); } });
    const Pages = window.eval('Pages');
    const cases = [
      [() => Pages.subject('fbo', 1), 'This term is not planned yet.'],
      [() => Pages.subject('cookery', 2), 'This quarter is not planned yet.'],
      [() => Pages.subject('cookery', 1), 'No week of this quarter has its slides yet.'],
    ];
    for (const [page, line] of cases) assert.equal(text(draw(window, page()).querySelector('.pg-empty-line')), line);
  });

  await t.test('an unknown period shows the first period that has weeks', async () => {
    const window = await openLibrary();
    const Pages = window.eval('Pages');
    assert.equal(text(draw(window, Pages.subject('fbo', 9)).querySelector('[aria-current="page"]')), 'Term 2');
    const tourism = draw(window, Pages.subject('tourism', 2));
    assert.deepEqual(texts(tourism, '.pg-tab'), ['Grade 12']);
    assert.equal(tourism.querySelector('.pg-tabs').getAttribute('aria-label'), 'Grades');
  });

  await t.test('taught marks count on week covers unless the view hides them', async () => {
    const window = await openLibrary();
    keepings(window, { taught: { '#/s/fbo/t2/w1/s2': '2026-10-09' } });
    const views = {};
    standInMembers(window, 'PageView', { get: (place) => views[place] || {}, personal: () => ({}) });
    const Pages = window.eval('Pages');
    const first = () => draw(window, Pages.subject('fbo', 2)).querySelector('.pg-weeks .pg-card');
    assert.deepEqual(texts(first(), '.pg-badge-taught'), ['1 of 3 taught']);
    views.subject = { taught: false, later: false };
    assert.deepEqual(texts(first(), '.pg-badge-taught'), []);
    assert.equal(draw(window, Pages.subject('fbo', 2)).querySelector('.pg-later'), null);
  });
});

test('a week lists its sessions, its documents and each session\'s documents', async (t) => {
  const window = await openLibrary();
  const used = keepings(window);
  const Pages = window.eval('Pages');

  await t.test('the banner, the sessions and the week\'s own documents', async () => {
    const body = draw(window, Pages.week('fbo', 2, 1));
    assert.deepEqual(used, ['#/s/fbo/t2/w1'], 'drawing a week records it as used');
    assert.equal(text(body.querySelector('.pg-banner .pg-kicker')), 'Food and Beverage Services \u00b7 Term 2 \u00b7 Week 1');
    assert.deepEqual(texts(body, '.pg-banner .pg-badge'), ['3 sessions']);
    const sessions = body.querySelector('.pg-sessions');
    assert.deepEqual(texts(sessions, '.pg-kicker'), ['Session 1', 'Session 2', 'Session 3']);
    assert.deepEqual(texts(sessions, '.pg-badge'), ['16 slides', '16 slides', 'Slides to come']);
    const docs = body.querySelector('.pg-docs');
    assert.deepEqual(texts(docs, '.pg-title'), ['Daily Lesson Log', 'Plan overview', 'Learner module 1', 'Term 2 pacing guide']);
    assert.deepEqual(hrefs(docs, '.pg-link'), ['#/docs/fbo/log-t2w1', '#/docs/fbo/overview-t2w1', '#/docs/fbo/module-t2w1', '#/docs/fbo/pacing-t2']);
    assert.deepEqual(texts(docs, '.pg-line'), ['Landscape', 'Landscape']);
  });

  await t.test('each session\'s documents are split for the teacher and the learners, without "Session n:"', async () => {
    const panels = draw(window, Pages.week('fbo', 2, 1)).querySelectorAll('.pg-sdocs');
    assert.equal(panels.length, 2);
    assert.equal(text(panels[0].querySelector('.pg-line')), 'Session 1 \u00b7 6 documents');
    assert.deepEqual(texts(panels[0], '.pg-sdocs-for'), ['For you', 'For the learners']);
    assert.deepEqual(texts(panels[0], '.pg-sdoc'), ['Lesson plan', 'Lecture notes', 'Answer key', 'Learners\' sheet',
      'Cards to cut out', 'Quick quiz']);
    assert.equal(panels[0].querySelector('.pg-sdoc').getAttribute('data-key'), '#/docs/fbo/plan-t2w1s1');
  });

  await t.test('a week without sessions says what it will teach', async () => {
    const body = draw(window, Pages.week('fbo', 2, 4));
    assert.deepEqual(texts(body, '.pg-banner .pg-badge'), ['Sessions to come', 'Coming']);
    assert.equal(text(body.querySelector('.pg-empty-line')), 'This week\'s sessions are not written yet.');
    assert.equal(text(body.querySelector('.pg-teaches')), 'What it teaches: the Budget of Work');
    assert.deepEqual(texts(body, '.pg-competencies li'), ['Serve food orders from the correct side',
      'Serve beverages and clear the table']);
    assert.equal(text(draw(window, Pages.week('cookery', 1, 2)).querySelector('.pg-teaches')),
      'What it teaches: the Curriculum Guide');
  });

  await t.test('an unknown week draws its subject\'s period', async () => {
    const body = draw(window, Pages.week('fbo', 2, 42));
    assert.ok(body.querySelector('.pg-weeks'));
    assert.equal(text(body.querySelector('.pg-tab[aria-current="page"]')), 'Term 2');
  });
});

test('a pacing guide belongs to a period\'s weeks only when its file begins with the whole word T<term>', async () => {
  const files = [
    ['T2', true], ['T2 Pacing Guide', true], ['T2-FBO-pacing', true],
    ['T20 Pacing Guide', false], ['T2_pacing', false], ['t2 pacing', false], ['FBO T2 pacing', false], ['T1 Pacing Guide', false],
  ];
  const window = await openLibrary({
    before: (w) => {
      w.PACING_FILES = files.map(([file], i) => ({ id: 'pace-' + i, kind: 'pacing', label: file, week: '', file }));
      w.eval('{ const own = SUBJECTS.fbo.docs; SUBJECTS.fbo.docs = () => own().concat(PACING_FILES); }');
    },
  });
  const shown = texts(draw(window, window.eval('Pages').week('fbo', 2, 2)), '.pg-docs .pg-title');
  for (const [file, belongs] of files) assert.equal(shown.includes(file), belongs, file);
  delete window.PACING_FILES;
});

test('Start and the remembered slide', async () => {
  const window = await openLibrary();
  const Pages = window.eval('Pages');
  const cases = [
    ['nothing remembered', null, 'Start', 'play', 'Start teaching', ''],
    ['slide 0 remembered', 0, 'Start', 'play', 'Start teaching', ''],
    ['slide 4 from 0', 4, 'Slide 5', 'rotate', 'Continue at slide 5', 'slide 5 of 16'],
  ];
  for (const [name, at, button, iconName, action, place] of cases) {
    remember(window, null, at === null ? {} : { 'fbo-t2w1s1': at });
    const card = draw(window, Pages.week('fbo', 2, 1)).querySelector('.pg-sessions .pg-card');
    const start = card.querySelector('[data-go]');
    assert.equal(text(start), button, name);
    assert.equal(start.getAttribute('data-go'), '#/deck/fbo-t2w1s1', name);
    assert.ok(start.querySelector(`use[href="#icon-${iconName}"]`), name);
    const primary = draw(window, Pages.session('fbo', 2, 1, 1)).querySelector('.pg-banner .pg-btn-primary');
    assert.equal(text(primary), action, name);
    assert.equal(primary.getAttribute('href'), '#/deck/fbo-t2w1s1', name);
    assert.equal(Pages.sessionItem('fbo', 2, 1, 1).row.at, place, name);
  }
});

test('a session page: teach it and print its set', async (t) => {
  const window = await openLibrary();
  const used = keepings(window, { taught: { '#/s/fbo/t2/w1/s2': '2026-10-09' } });
  const Pages = window.eval('Pages');

  await t.test('the banner, the parts of its slides and the steps to its neighbours', async () => {
    const body = draw(window, Pages.session('fbo', 2, 1, 2));
    assert.deepEqual(used, ['#/s/fbo/t2/w1/s2']);
    assert.equal(text(body.querySelector('.pg-kicker')),
      'Food and Beverage Services \u00b7 Term 2 \u00b7 Week 1 \u00b7 Session 2 of 3');
    assert.equal(text(body.querySelector('.pg-taught')), 'Taught on long 2026-10-09');
    assert.equal(text(body.querySelector('[data-taught]')), 'Clear the mark');
    const parts = [...body.querySelectorAll('.pg-parts a')];
    assert.ok(parts.length > 1);
    assert.equal(parts[0].getAttribute('href'), '#/deck/fbo-t2w1s2/1');
    assert.match(text(body.querySelector('.pg-panel .pg-note')), /^16 slides\. Press F to present full screen, P for the projector\.$/);
    assert.deepEqual(hrefs(body, '.pg-step'), ['#/s/fbo/t2/w1/s1', '#/s/fbo/t2/w1/s3']);
    assert.equal(text(body.querySelector('.pg-step')), 'Session 1: Mise en place in the dining room');
    assert.equal(text(draw(window, Pages.session('fbo', 2, 1, 1)).querySelector('[data-taught]')), 'Mark as taught');
  });

  await t.test('the learners\' documents are checked at first, the teacher\'s are not', async () => {
    const boxes = [...draw(window, Pages.session('fbo', 2, 1, 1)).querySelectorAll('[data-printset] input[type="checkbox"]')];
    const state = Object.fromEntries(boxes.map((b) => [b.value, b.checked]));
    assert.deepEqual(state, { 'plan-t2w1s1': false, 'notes-t2w1s1': false, 'sheet-t2w1s1': true, 'cards-t2w1s1': true,
      'quiz-t2w1s1': true, 'key-t2w1s1': false });
  });

  await t.test('a session without slides or documents says so', async () => {
    const body = draw(window, Pages.session('fbo', 2, 3, 3));
    assert.deepEqual(texts(body, '.pg-banner .pg-badge'), ['Slides to come']);
    assert.deepEqual(texts(body, '.pg-note'), ['The slides of this session are not ready yet.', 'No documents for this session yet.']);
    assert.equal(body.querySelector('[data-printset-go]'), null);
    assert.deepEqual(hrefs(body, '.pg-step'), ['#/s/fbo/t2/w3/s2']);
  });

  await t.test('an unknown session draws its week', async () => {
    assert.ok(draw(window, Pages.session('fbo', 2, 1, 7)).querySelector('.pg-sessions'));
  });
});

test('Print the checked sends the checked documents to the print panel', async () => {
  const window = await openLibrary();
  const App = window.eval('App');
  App.subject = window.eval('SUBJECTS.fbo');
  const home = window.document.createElement('section');
  window.document.body.appendChild(home);
  home.innerHTML = window.eval('Pages').session('fbo', 2, 1, 1);

  const printed = [];
  standInMembers(window, 'PrintPanel', { open: ({ docs, paper }) => printed.push([docs.map((d) => d.id), paper]) });
  const go = home.querySelector('[data-printset-go]');
  assert.equal(go.disabled, false);
  home.querySelector('input[value="plan-t2w1s1"]').checked = true;
  home.querySelector('input[value="cards-t2w1s1"]').checked = false;
  home.addEventListener('click', (event) => App.onGallery(event));
  go.click();
  assert.deepEqual(JSON.parse(JSON.stringify(printed)), [[['plan-t2w1s1', 'sheet-t2w1s1', 'quiz-t2w1s1'], 'a4']]);
});

test('Add to assessment offers the sessions the subject\'s questions cover', async () => {
  const window = await openLibrary();
  let ideas = [{ row: 'fbo-t2w1s1', quizzes: [] }, { row: 'fbo-t2w9s9', quizzes: [{ unit: 'fbo-t2w1s2' }] }];
  standInMembers(window, 'Assess', { ideas: () => ideas });
  const Pages = window.eval('Pages');
  const week = draw(window, Pages.week('fbo', 2, 1)).querySelector('[data-assess-add]');
  assert.equal(week.getAttribute('data-assess-add'), 'fbo-t2w1s1,fbo-t2w1s2');
  assert.equal(week.getAttribute('data-subject'), 'fbo');
  assert.match(week.title, /^A test from these sessions: /);
  const session = draw(window, Pages.session('fbo', 2, 1, 2)).querySelector('[data-assess-add]');
  assert.equal(session.title, 'A test from this session: a new assessment, a draft, or the session\'s quiz made again');
  assert.equal(draw(window, Pages.week('fbo', 2, 2)).querySelector('[data-assess-add]'), null);
  ideas = [];
  assert.equal(draw(window, Pages.week('fbo', 2, 1)).querySelector('[data-assess-add]'), null, 'a subject without questions');
});

test('the path of each route', async () => {
  const window = await openLibrary();
  standInMembers(window, 'Assess', { get: (id) => ({ a1: { name: 'Quarter test' }, a2: { name: '' } })[id] || null });
  const { App, Pages } = window.eval('({ App, Pages })');
  const cases = [
    ['#/', [['Library', '#/']]],
    ['#/browse/core', [['Library', '#/'], ['Core Subjects', '#/browse/core']]],
    ['#/browse/nope', [['Library', '#/']]],
    ['#/browse/techpro/12/maritime', [['Library', '#/'], ['TechPro Electives', '#/browse/techpro'],
      ['Grade 12', '#/browse/techpro/12'], ['Maritime', '#/browse/techpro/12/maritime']]],
    ['#/browse/techpro/11/nope', [['Library', '#/'], ['TechPro Electives', '#/browse/techpro'], ['Grade 11', '#/browse/techpro/11']]],
    ['#/assess', [['Library', '#/'], ['Assessments', '#/assess']]],
    ['#/assess/a1/tos', [['Library', '#/'], ['Assessments', '#/assess'], ['Quarter test', '#/assess/a1']]],
    ['#/assess/a2', [['Library', '#/'], ['Assessments', '#/assess'], ['Untitled assessment', '#/assess/a2']]],
    ['#/assess/zz', [['Library', '#/'], ['Assessments', '#/assess']]],
    ['#/s/fbo', [['Library', '#/'], ['FBO 11', '#/s/fbo']]],
    ['#/s/cookery/t1/w1/s2', [['Library', '#/'], ['Cookery 12', '#/s/cookery'], ['Quarter 1', '#/s/cookery/t1'],
      ['Week 1', '#/s/cookery/t1/w1'], ['Session 2', '#/s/cookery/t1/w1/s2']]],
    ['#/s/tourism/t1/w1', [['Library', '#/'], ['Tourism', '#/s/tourism'], ['Grade 12', '#/s/tourism/t1'],
      ['Week 1', '#/s/tourism/t1/w1']]],
    ['#/docs/fbo/plan-t2w1s1', [['Library', '#/'], ['FBO 11', '#/s/fbo'], ['All documents', '#/docs/fbo']]],
  ];
  for (const [hash, path] of cases) assert.deepEqual(JSON.parse(JSON.stringify(Pages.crumbs(App.parse(hash)))), path, hash);
});

test('covers: the lesson\'s picture, the made cover, or one drawn from the accent', async () => {
  const window = await openLibrary();
  const { pageCover, pageDeckPicture, pageDocCover, DECKS } = window.eval('({ pageCover, pageDeckPicture, pageDocCover, DECKS })');

  const pic = draw(window, pageCover({ src: 'subjects/fbo/pictures/fbo-pax.webp', focusTop: true })).querySelector('img');
  assert.equal(pic.getAttribute('loading'), 'lazy');
  assert.ok(pic.classList.contains('pg-top'));

  const made = draw(window, pageCover({ name: 'fbo-t2-w01' })).querySelector('img');
  assert.equal(made.getAttribute('srcset'),
    'subjects/fbo/pictures/covers/fbo-t2-w01-480.webp 480w, subjects/fbo/pictures/covers/fbo-t2-w01-960.webp 960w');
  assert.equal(made.getAttribute('sizes'), '(max-width: 700px) 90vw, 400px');
  assert.equal(draw(window, pageCover({ name: 'fbo-t2-w01', cls: 'pg-wide' })).querySelector('img').getAttribute('sizes'), '400px');

  const drawn = draw(window, pageCover({ name: 'nothing', accent: '#4f8a3c', art: 'week-calendar', mark: 'Week 3' }));
  const frame = drawn.querySelector('.pg-drawn');
  assert.equal(frame.style.getPropertyValue('--accent'), '#4f8a3c');
  assert.equal(text(frame.querySelector('.pg-mark')), 'Week 3');
  assert.equal(frame.querySelector('img').getAttribute('src'), 'img/icons/2d/week-calendar.webp');
  const unsafe = draw(window, pageCover({ accent: 'red;background:url(x)' })).querySelector('.pg-drawn');
  assert.equal(unsafe.style.getPropertyValue('--accent'), '#17484a', 'a colour that is not plainly a colour is not used');
  assert.ok(unsafe.querySelector('use[href="#icon-book-open"]'));

  assert.equal(pageDeckPicture(DECKS['fbo-t2w1s1']), 'subjects/fbo/pictures/fbo-dining-room.webp');
  let calls = 0;
  const deck = { id: 'probe', slides: [
    { html: () => { calls += 1; throw new Error('broken slide'); } },
    { html: () => { calls += 1; return '<img src="subjects/x/pictures/background-hall.webp"><img src="subjects/x/pictures/Bad.webp">'; } },
    { html: '<div style="x"><img src="subjects/x/pictures/tr-map-2.webp"></div>' },
  ] };
  assert.equal(pageDeckPicture(deck), 'subjects/x/pictures/tr-map-2.webp');
  assert.equal(pageDeckPicture(deck), 'subjects/x/pictures/tr-map-2.webp');
  assert.equal(calls, 2, 'a deck\'s slides are searched once');
  assert.equal(pageDeckPicture({ id: 'bare', slides: [] }), '');

  const own = draw(window, pageDocCover({ kind: 'sheet', cover: 'fbo-pax' })).querySelector('img');
  assert.equal(own.getAttribute('src'), 'subjects/fbo/pictures/fbo-pax.webp');
  const cases = [['plan', 'lesson-plan'], ['key', 'assessment-check'], ['pacing', 'week-calendar'], ['poster', 'resource-folder']];
  for (const [kind, art] of cases) {
    const page = draw(window, pageDocCover({ kind, cover: 'not-registered' })).querySelector('.pg-doc-cover img');
    assert.equal(page.getAttribute('src'), `img/icons/2d/${art}.webp`, kind);
  }
  standInMembers(window, 'PageView', { get: () => ({}), personal: () => ({ icons: '3d' }) });
  assert.match(draw(window, pageDocCover({ kind: 'plan' })).querySelector('img').getAttribute('src'), /icons\/3d\/lesson-plan/);
});

test('the view chooses layouts, orders and what shows', async () => {
  const window = await openLibrary();
  const views = {};
  standInMembers(window, 'PageView', { get: (place) => views[place] || {}, personal: () => ({ spacing: 'compact', text: 'large' }) });
  standInMembers(window, 'Pane', {
    html: (kind, keys) => `<aside class="pg-pane" data-pane="${kind}" data-keys="${keys.join(' ')}"></aside>`,
  });
  const Pages = window.eval('Pages');

  views.browse = { sort: 'az', layout: 'cards', lines: false };
  let body = draw(window, Pages.browse('techpro', 11, 'hospitality-tourism'));
  const titles = texts(body, '.pg-title');
  assert.deepEqual(titles, [...titles].sort((a, b) => a.localeCompare(b)));
  assert.ok(body.querySelector('.pg-gallery.pg-cards'));
  assert.deepEqual([...body.querySelector('.pg').classList], ['pg', 'pg-no-lines', 'pg-compact', 'pg-big']);
  assert.equal(body.querySelector('[data-view-open]').getAttribute('data-view-open'), 'browse');

  views.browse = { sort: 'ready' };
  body = draw(window, Pages.browse('techpro', 11, 'hospitality-tourism'));
  assert.equal(text(body.querySelector('.pg-title')), 'Food and Beverage Services');

  views.library = { layout: 'details' };
  body = draw(window, Pages.library());
  const table = body.querySelector('table.pg-table');
  assert.deepEqual(texts(table, 'th'), ['Subject', 'Grade', 'Cluster', 'Status']);
  assert.deepEqual(texts(table.querySelector('tbody tr'), 'td'), ['Cookery (NC II)', 'Grade 12', 'Specialized Subjects',
    'On this computer']);

  views.week = { pane: 'preview' };
  body = draw(window, Pages.week('fbo', 2, 1));
  const keys = body.querySelector('.pg-with-pane .pg-pane').getAttribute('data-keys').split(' ');
  assert.deepEqual(keys.slice(0, 4), ['#/s/fbo/t2/w1/s1', '#/s/fbo/t2/w1/s2', '#/s/fbo/t2/w1/s3', '#/docs/fbo/log-t2w1']);
  assert.ok(keys.includes('#/docs/fbo/key-t2w1s2'));
  views.subject = { pane: 'details', layout: 'list' };
  body = draw(window, Pages.subject('fbo', 2));
  assert.equal(body.querySelector('.pg-pane').getAttribute('data-pane'), 'details');
  assert.ok(body.querySelector('.pg-gallery.pg-list'));
});

test('names from the lessons are escaped and drawing adds no globals', async () => {
  const window = await openLibrary({
    before: (w) => w.eval(`registerSubject({ id: 'odd', name: 'Odd <b>&</b> "name"', short: '<i>O</i>', grade: 'Grade 11',
      cluster: 'Hospitality and Tourism', terms: [{ term: 1, weeks: [{ week: 1, title: '<img src=x onerror=alert(1)>',
      sessions: [{ n: 1, title: 'A <script>', unit: 'odd-t1w1s1', deck: 'none', focus: '<u>f</u>' }] }] }],
      docs: () => [{ id: 'x"y', kind: 'sheet', label: 'Session 1: <em>sheet</em>', week: 'Term 1 \u00b7 Week 1', session: 1 }] });`),
  });
  const Pages = window.eval('Pages');
  const before = new Set(Object.getOwnPropertyNames(window));
  const pages = [Pages.library(), Pages.subject('odd', 1), Pages.week('odd', 1, 1), Pages.session('odd', 1, 1, 1)];
  for (const markup of pages) {
    const body = draw(window, markup);
    const found = body.querySelector('.pg-h1 *, i, u, em, script, img[onerror]');
    assert.equal(found && found.outerHTML, null);
  }
  assert.equal(text(draw(window, pages[1]).querySelector('.pg-h1')), 'Odd <b>&</b> "name"');
  const session = draw(window, pages[3]);
  assert.equal(text(session.querySelector('.pg-h1')), 'A <script>');
  assert.equal(session.querySelector('[data-printset] input').value, 'x"y');
  assert.equal(text(draw(window, pages[2]).querySelector('.pg-sdoc')), '<em>sheet</em>');
  assert.deepEqual(Pages.crumbs(window.eval('App').parse('#/s/odd/t1'))[1][0], '<i>O</i> 11');
  Pages.placeItem('#/s/odd/t1/w1/s1');
  assert.deepEqual(Object.getOwnPropertyNames(window).filter((n) => !before.has(n)), []);
});
