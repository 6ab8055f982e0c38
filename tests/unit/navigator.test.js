'use strict';
// The navigator on the main page in jsdom with the real sample lessons: the
// page's own markup, the helpers and the lesson model, every lesson file of the
// manifest's index list in order, the curriculum, the pages, the overlay, the
// navigator, the keys panel and the shell, started as the page starts.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { openWindow, loadScripts, installClock, appFile } = require('./helpers/page');
const { declaredNames } = require('./helpers/lesson-globals');
const { shellMarkup } = require('./helpers/shell-page');

const LESSONS = path.join(__dirname, '..', '..', 'lessons');
const MANIFEST = JSON.parse(fs.readFileSync(path.join(LESSONS, 'manifest.json'), 'utf8'));
const own = (rel) => declaredNames(appFile(rel));

/**
 * The main page at an address, with the sample lessons (and `lessons`, more
 * lesson script) and a stand-in presenter that opens any deck.
 */
async function openMain(hash = '#/', { lessons = '' } = {}) {
  const window = openWindow({ html: shellMarkup(), page: 'index.html' + hash });
  const clock = installClock(window);
  window.document.documentElement.setAttribute('data-effects', 'reduced');
  await loadScripts(window, { 'js/icons.js': own('js/icons.js'), 'js/util.js': own('js/util.js'), 'js/slides.js': own('js/slides.js') });
  for (const entry of MANIFEST.load.index) {
    if (entry.kind === 'style') continue;
    const file = path.join(LESSONS, ...entry.path.split('/'));
    new vm.Script(fs.readFileSync(file, 'utf8'), { filename: entry.path }).runInContext(window);
  }
  if (lessons) window.eval(lessons);
  await loadScripts(window, {
    'js/lookup.js': ['* as Lookup'], 'js/addresses.js': ['* as Addresses'],
    'js/curriculum.js': ['CURRICULUM', 'curriculumCourses', 'curriculumCourse'], 'js/pages.js': own('js/pages.js'), 'js/overlay.js': own('js/overlay.js'),
    'js/navigator.js': own('js/navigator.js'), 'js/keys.js': own('js/keys.js'), 'js/app.js': own('js/app.js'),
  });
  // Stand-in presenter: opens any registered deck, so the slides are a place like any other.
  window.Presenter = class {
    constructor() { this.deck = null; this.prefs = { positions: {} }; }
    open(id) { this.deck = window.eval('DECKS')[id]; return true; }
    end() { this.deck = null; }
    exitPresenting() {}
    onKey() {}
  };
  window.eval('App').init();
  await clock.advance(1);
  const page = {
    window, clock, document: window.document,
    App: window.eval('App'), Navigator: window.eval('Navigator'), Overlay: window.eval('Overlay'),
    $: (selector) => window.document.querySelector(selector),
    $$: (selector) => [...window.document.querySelectorAll(selector)],
  };
  page.key = (name, { target, ...mods } = {}) => {
    const event = new window.KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...mods });
    (target || window.document.activeElement || window.document.body).dispatchEvent(event);
    return event;
  };
  page.click = (el) => el.dispatchEvent(new window.MouseEvent('click', { bubbles: true, cancelable: true }));
  page.go = async (address) => {
    page.App.go(address);
    await clock.advance(1);
  };
  /** Types into the search box as the teacher does: the value, then its input event. */
  page.type = (text) => {
    const box = page.$('.nv-box');
    box.value = text;
    box.dispatchEvent(new window.Event('input', { bubbles: true }));
  };
  page.text = (el) => (el ? el.textContent.replace(/\s+/g, ' ').trim() : '');
  page.title = () => page.text(page.$('.nv-title'));
  page.ringed = () => page.$$('.nv-card.is-here').map((card) => card.querySelector('.nv-card-title').textContent);
  page.cards = () => page.$$('.nv-card .nv-card-title').map((el) => el.textContent);
  page.rows = () => page.$$('.nv-row').map((row) => [row.querySelector('.nv-row-kind').textContent,
    row.querySelector('.nv-row-title').textContent]);
  return page;
}

test('the navigator opens at the level of the page the teacher is on, that place ringed "You are here"', async () => {
  // [address, the level's title, the cards ringed]
  const cases = [
    ['#/', 'Your library', []],
    ['#/s/fbo/t2', 'Your library', ['Food and Beverage Services']],
    ['#/s/fbo', 'Your library', ['Food and Beverage Services']],
    ['#/s/fbo/t2/w1', 'Food and Beverage Services', ['Preparing the dining room for service']],
    ['#/s/fbo/t2/w2/s1', 'Napkin folds and table reservations', ['Napkin folds for the dining table']],
    ['#/deck/fbo-t2w1s2', 'Preparing the dining room for service', ['Table set-up and covers']],
    ['#/docs/fbo', 'Food and Beverage Services', []],
    ['#/browse/techpro/11/hospitality-tourism', 'TechPro Electives', ['Hospitality and Tourism']],
    ['#/browse/core', 'Your library', ['Core Subjects']],
    ['#/s/cookery/t1/w1', 'Cookery (NC II)', ['Preparing egg dishes']],
  ];
  for (const [address, title, ringed] of cases) {
    const page = await openMain(address);
    assert.equal(page.Navigator.open(), true);
    assert.equal(page.Navigator.isOpen(), true);
    assert.equal(page.title(), title, `${address}: the level`);
    assert.deepEqual(page.ringed(), ringed, `${address}: ringed`);
    for (const card of page.$$('.nv-card.is-here')) {
      assert.equal(card.getAttribute('aria-current'), 'location');
      assert.match(page.text(card), /^You are here/);
    }
    assert.equal(page.document.activeElement, page.$('.nv-box'), `${address}: the search box has the focus`);
    assert.equal(page.$('.ov-panel').getAttribute('aria-label'), 'Go to');
    assert.ok(page.$('.ov-panel').classList.contains('nv-panel'));
  }
});

test('each level shows what the teacher can go to next, and All documents opens at the current term', async () => {
  const page = await openMain('#/s/fbo/t2/w1');
  page.Navigator.open({ page: 'library' });
  assert.equal(page.text(page.$('.nv-kicker')), 'Library');
  assert.deepEqual(page.$$('.nv-h3').map(page.text), ['My subjects', 'Browse all subjects']);
  assert.equal(page.$('.nv-up').hidden, true, 'nothing above the library');
  const off = page.$$('.nv-card.is-off');
  assert.ok(off.length === 0, 'My subjects lists only subjects on this computer');

  page.Navigator.open({ page: 'browse', track: 'techpro', grade: 12, cluster: 'hospitality-tourism' });
  assert.equal(page.title(), 'Hospitality and Tourism');
  assert.equal(page.text(page.$('.nv-kicker')), 'TechPro Electives \u00b7 Grade 12');
  assert.deepEqual(page.$$('.nv-tab').map((tab) => [page.text(tab), tab.getAttribute('aria-pressed')]),
    [['Grade 11', 'false'], ['Grade 12', 'true']]);
  const coming = page.$$('.nv-card.is-off');
  assert.ok(coming.length > 0 && coming.every((card) => card.getAttribute('aria-disabled') === 'true'));
  assert.ok(page.cards().includes('Tourism Services'));

  page.Navigator.open({ page: 'subject', subject: 'fbo', term: 1 });
  assert.equal(page.text(page.$('.nv-note')), 'This term is not planned yet.');
  assert.deepEqual(page.$$('.nv-tab').map(page.text), ['Term 1', 'Term 2', 'Term 3']);

  page.Navigator.open({ page: 'subject', subject: 'fbo', term: 2 });
  assert.equal(page.text(page.$('.nv-kicker')), 'Grade 11 \u00b7 Hospitality and Tourism');
  const week4 = page.$$('.nv-card').find((card) => /Week 4/.test(page.text(card)));
  assert.match(page.text(week4), /Coming later/);
  assert.match(page.text(page.$$('.nv-card')[0]), /2 of 3 with slides/);

  page.Navigator.open({ page: 'week', subject: 'fbo', term: 2, week: 3 });
  assert.equal(page.text(page.$('.nv-kicker')), 'FBO 11 \u00b7 Term 2 \u00b7 Week 3');
  assert.deepEqual(page.$$('.nv-h3').map(page.text), ['Sessions', 'The week\u2019s documents']);
  assert.equal(page.$$('.nv-start').length, 2, 'Start beside the two sessions with slides');
  assert.match(page.text(page.$$('.nv-card')[2]), /Slides to come/);
  assert.deepEqual(page.$$('.nv-group')[1].querySelectorAll('.nv-card-title').length, 2, 'the log and the overview');

  const docs = await openMain('#/docs/fbo');
  docs.App.term = 2;
  docs.Navigator.open();
  assert.equal(docs.title(), 'Food and Beverage Services');
  assert.equal(docs.$('.nv-tab[aria-pressed="true"]').textContent, 'Term 2');
});

test('a "\u203a" of the path opens the navigator at that place\u2019s level', async () => {
  const page = await openMain('#/s/fbo/t2/w1/s2');
  const seps = page.$$('.app-crumbs [data-nav]');
  const byAddress = Object.fromEntries(seps.map((sep) => [sep.getAttribute('data-nav'), sep]));
  page.click(byAddress['#/s/fbo/t2/w1']);
  assert.equal(page.title(), 'Preparing the dining room for service');
  assert.deepEqual(page.ringed(), ['Table set-up and covers']);
  page.click(byAddress['#/']);
  assert.equal(page.title(), 'Your library');
});

test('up, Backspace and the cards move through the levels; the level left is ringed', async () => {
  const page = await openMain('#/s/fbo/t2/w2/s1');
  page.Navigator.open();
  assert.equal(page.title(), 'Napkin folds and table reservations');

  page.click(page.$('[data-nv="up"]'));
  assert.equal(page.title(), 'Food and Beverage Services');
  assert.deepEqual(page.ringed(), ['Napkin folds and table reservations'], 'the week just left');
  assert.equal(page.document.activeElement, page.$('.nv-card.is-here'), 'the focus on the ringed card');

  const empty = page.key('Backspace', { target: page.$('.nv-box') });
  assert.equal(empty.defaultPrevented, true, 'Backspace in the empty box');
  assert.equal(page.title(), 'Your library');
  assert.deepEqual(page.ringed(), ['Food and Beverage Services']);

  page.$('.nv-box').value = 'x';
  page.key('Backspace', { target: page.$('.nv-box') });
  assert.equal(page.title(), 'Your library', 'Backspace in a box with text types');
  page.$('.nv-box').value = '';

  const fbo = page.$('.nv-card.is-here');
  page.click(fbo);
  assert.equal(page.title(), 'Food and Beverage Services', 'a subject slides its weeks in');
  page.click(page.$$('.nv-tab')[0]);
  assert.equal(page.$('.nv-tab[aria-pressed="true"]').textContent, 'Term 1', 'a tab shows its level in place');
  page.click(page.$$('.nv-tab')[1]);
  page.click(page.$$('.nv-card')[0]);
  assert.equal(page.title(), 'Preparing the dining room for service');
  assert.equal(page.document.activeElement, page.$$('.nv-card')[0], 'the first card, nothing ringed here');

  page.key('Backspace', { target: page.document.activeElement });
  assert.equal(page.title(), 'Food and Beverage Services', 'Backspace on a card goes up');
  assert.equal(page.App.shown, '#/s/fbo/t2/w2/s1', 'moving through levels goes nowhere');
});

test('going up with two places ringed gives the focus to the level just left', async () => {
  const page = await openMain('#/s/fbo/t2/w1');
  page.Navigator.open();
  assert.deepEqual(page.ringed(), ['Preparing the dining room for service']);
  page.click(page.$$('.nv-card')[1]);
  assert.equal(page.title(), 'Napkin folds and table reservations');
  page.key('Backspace');
  assert.deepEqual(page.ringed(), ['Preparing the dining room for service', 'Napkin folds and table reservations']);
  assert.equal(page.document.activeElement.querySelector('.nv-card-title').textContent, 'Napkin folds and table reservations');
});

test('choosing goes there and closes the panel: a session, Start, Open page, a double click, a found row', async () => {
  // [how, what to do in the open navigator, the address arrived at]
  const cases = [
    ['a session card', (p) => p.click(p.$$('.nv-card')[1]), '#/s/fbo/t2/w1/s2'],
    ['a week document', (p) => p.click(p.$$('.nv-group')[1].querySelector('.nv-card')), '#/docs/fbo/log-t2w1'],
    ['Start', (p) => p.click(p.$('.nv-start')), '#/deck/fbo-t2w1s1'],
    ['Open page', (p) => p.click(p.$('[data-nv="open"]')), '#/s/fbo/t2/w1'],
    ['a double click on a week', (p) => {
      p.click(p.$('[data-nv="up"]'));
      p.$$('.nv-card')[2].dispatchEvent(new p.window.MouseEvent('dblclick', { bubbles: true }));
    }, '#/s/fbo/t2/w3'],
    ['a double click as the mouse gives it, click, click, double click', (p) => {
      p.click(p.$('[data-nv="up"]'));
      const week = p.$$('.nv-card')[1];
      week.dispatchEvent(new p.window.MouseEvent('click', { bubbles: true, detail: 1 }));
      const under = p.$$('.nv-card')[0]; // the new level's card now under the pointer
      under.dispatchEvent(new p.window.MouseEvent('click', { bubbles: true, detail: 2 }));
      under.dispatchEvent(new p.window.MouseEvent('dblclick', { bubbles: true, detail: 2 }));
    }, '#/s/fbo/t2/w2'],
    ['Enter in the box with results', (p) => {
      p.type('egg fresh');
      p.key('Enter', { target: p.$('.nv-box') });
    }, '#/s/cookery/t1/w1/s1'],
    ['a found row', (p) => {
      p.type('reservations');
      p.click(p.$('.nv-row'));
    }, '#/s/fbo/t2/w2/s2'],
  ];
  for (const [how, act, address] of cases) {
    const page = await openMain('#/s/fbo/t2/w1/s1');
    page.$('.app-goto').focus();
    page.click(page.$('.app-goto'));
    assert.equal(page.Navigator.isOpen(), true, how);
    act(page);
    await page.clock.advance(200);
    assert.equal(page.window.location.hash, address, how);
    assert.equal(page.Navigator.isOpen(), false, `${how}: the panel has closed`);
    assert.equal(page.$$('.ov').length, 0, `${how}: the layer is gone`);
  }
});

test('a subject not on this computer is shown but cannot be chosen', async () => {
  const page = await openMain('#/');
  page.Navigator.open({ page: 'browse', track: 'core' });
  const card = page.$('.nv-card.is-off');
  page.click(card);
  card.dispatchEvent(new page.window.MouseEvent('dblclick', { bubbles: true }));
  await page.clock.advance(200);
  assert.equal(page.title(), 'Core Subjects');
  assert.equal(page.window.location.hash, '#/');
  assert.equal(page.Navigator.isOpen(), true);
});

test('the search ranks the sample lessons: a week by its number, a session by a word of its title, a document by its kind', async () => {
  const page = await openMain('#/');
  page.Navigator.open();
  // [query, the first rows as [kind, title]]
  const cases = [
    ['fbo week 2', [['Week', 'Week 2: Napkin folds and table reservations']]],
    ['week 3 fbo', [['Week', 'Week 3: Welcoming guests and taking orders']]],
    ['napkin', [['Session', 'Napkin folds for the dining table'], ['Week', 'Week 2: Napkin folds and table reservations']]],
    ['Reservations', [['Session', 'Taking table reservations'], ['Week', 'Week 2: Napkin folds and table reservations']]],
    ['egg fresh', [['Session', 'The egg: its parts and its freshness']]],
    ['pacing', [['Document', 'Term 2 pacing guide'], ['Document', 'Grade 12 pacing guide'], ['Document', 'Quarter 1 pacing guide']]],
    ['hospitality', [['Cluster', 'Hospitality and Tourism']]],
  ];
  for (const [query, first] of cases) {
    page.type(query);
    assert.deepEqual(page.rows().slice(0, first.length), first, query);
  }

  page.type('assessment');
  const rows = page.rows();
  assert.ok(rows.length > 5);
  assert.deepEqual(rows.filter(([kind, title]) => kind !== 'Place' && (kind !== 'Document' || !/quick quiz|exit ticket/.test(title))), [],
    'assessment finds the quizzes by their kind, though no title says it');

  page.type('fbo week 2');
  const weekRows = page.rows();
  assert.ok(weekRows.slice(1).every(([kind, title]) => kind !== 'Week' || !/^Week 2:/.test(title)),
    'the other weeks match by the term\u2019s 2 only, below Week 2');
  assert.match(page.text(page.$('.nv-row .nv-row-where')), /^FBO 11 \u00b7 Term 2$/);
  assert.equal(page.$('.nv-tabs').hidden, true, 'no tabs over the found rows');

  page.type('napkin');
  assert.equal(page.text(page.$('.nv-count')), page.rows().length + ' found');
  assert.ok(page.rows().length < 40);

  page.type('w2');
  assert.deepEqual(page.rows().filter(([kind]) => kind === 'Week'), [], 'w2 begins no word of "Week 2"');

  page.type('session');
  assert.equal(page.rows().length, 40);
  assert.equal(page.text(page.$('.nv-count')), 'The first 40 found');

  page.type('zzqx');
  assert.equal(page.text(page.$('.nv-none')), 'Nothing found for \u201czzqx\u201d. Try another word, or fewer words.');

  page.type('   ');
  assert.equal(page.title(), 'Your library');
  assert.ok(page.$$('.nv-card').length > 0, 'no words: the level again');
  assert.equal(page.$('.nv-box').value, '   ', 'and the box as typed');
});

test('Go to finds Lumevo\'s own places, its Settings and the assessments, and a setting opens over the page', async () => {
  const page = await openMain('#/');
  page.window.localStorage.setItem('lumevo.assessments', JSON.stringify({ list: [
    { id: 'a-1', subject: 'fbo', kind: 'summative', name: 'Second summative test' }], own: [], used: {} }));
  page.Navigator.open();
  // [query, the first rows as [kind, title]]
  const cases = [
    ['Assessments', [['Place', 'Assessments']]],
    ['TOS', [['Place', 'Assessments']]],
    ['summative', [['Assessment', 'Second summative test'], ['Place', 'Assessments']]],
    ['settings', [['Setting', 'Appearance']]],
    ['school info', [['Setting', 'School info']]],
    ['larger text', [['Setting', 'Appearance']]],
    ['all documents', [['Place', 'All documents']]],
  ];
  for (const [query, first] of cases) {
    page.type(query);
    assert.deepEqual(page.rows().slice(0, first.length), first, query);
  }
  page.type('settings');
  assert.deepEqual(page.rows().map(([kind]) => kind).filter((kind) => kind !== 'Setting'), [], 'settings finds the Settings places only');

  const asked = [];
  page.document.addEventListener('lumevo:open-settings', (event) => asked.push(event.detail));
  page.type('school info');
  page.key('Enter', { target: page.$('.nv-box') });
  assert.deepEqual(asked, ['school'], 'Enter asks for the dialog');
  assert.equal(page.Overlay.isOpen, false, 'Go to closes first');

  page.Navigator.open();
  page.type('second summative');
  page.click(page.$('.nv-row'));
  await page.clock.advance(1);
  assert.equal(page.window.location.hash, '#/assess/a-1');
});

test('Go to puts the subject the teacher is in first, and whole words and numbers side by side above beginnings', async () => {
  const page = await openMain('#/s/fbo/t2/w1');
  page.Navigator.open();
  const cases = [
    // Every subject has a Week 2: the one of the subject the teacher is in comes first.
    ['week 2', (rows) => rows[0][0] === 'Week' && /^FBO/.test(rows[0][2]) && /^Week 2:/.test(rows[0][1])],
    // Week 2's plan before Week 1's, though both are of Term 2.
    ['week 2 lesson plan', (rows) => rows[0][0] === 'Document' && /Week 2/.test(rows[0][2])],
  ];
  const found = () => page.$$('.nv-row').map((row) => [row.querySelector('.nv-row-kind').textContent,
    row.querySelector('.nv-row-title').textContent, row.querySelector('.nv-row-where').textContent]);
  for (const [query, ok] of cases) {
    page.type(query);
    assert.ok(ok(found()), query + ': ' + JSON.stringify(found().slice(0, 3)));
  }
  // A number is a whole word: 1 is Week 1 before Week 10 or 12, wherever they are.
  const index = [
    { kind: 'Week', title: 'Week 12: Menus', where: 'X', words: ['week', '12', 'menus'], titleWords: ['week', '12', 'menus'] },
    { kind: 'Week', title: 'Week 1: Tables', where: 'X', words: ['week', '1', 'tables'], titleWords: ['week', '1', 'tables'] },
  ];
  assert.deepEqual(JSON.parse(JSON.stringify(page.Navigator.search('week 1', index).map((e) => e.title))), ['Week 1: Tables', 'Week 12: Menus']);
});

test('search words are compared as words: accents, case and pattern characters mean nothing more', async () => {
  const page = await openMain('#/');
  page.Navigator.open();
  const found = (query) => page.Navigator.search(query).map((entry) => entry.kind + ': ' + entry.title);
  // [query, a query that must find the same]
  const same = [
    ['OPÉRATION', 'operation'],
    ['opera*', 'opera'],
    ['(napkin|egg)', 'napkin egg'],
    ['[a-z]+ fold', 'a z fold'],
    ['.*', ''],
    ['\\', ''],
  ];
  for (const [query, plain] of same) {
    assert.deepEqual(found(query), found(plain), query);
  }
  assert.ok(found('beverage').includes('Subject: Food and Beverage Services'));
  assert.deepEqual([...page.Navigator.words('Café  au-lait, NC II!')], ['cafe', 'au', 'lait', 'nc', 'ii']);
});

test('found titles are marked where the query begins their words, and markup in titles or queries stays text', async () => {
  const page = await openMain('#/', { lessons: `registerSubject({ id: 'mk', name: 'Markup <b>bold</b>', short: '<i>MK</i>',
    grade: 'Grade 11', terms: [{ term: 1, weeks: [{ week: 1, title: '<img src=x onerror="window.hit=1">Tricks & tips',
    sessions: [{ n: 1, title: 'Caf\u00e9 <script>window.hit=2</script>service' }] }] }], docs: () => [] });` });
  const { Navigator } = page;
  // [title, query words, markup]
  const cases = [
    ['Napkin folds', ['nap'], '<mark>Nap</mark>kin folds'],
    ['Caf\u00e9 service', ['cafe'], '<mark>Caf\u00e9</mark> service'],
    ['Tom & <b>Jerry</b>', ['b', 'jer'], 'Tom &amp; &lt;<mark>b</mark>&gt;<mark>Jer</mark>ry&lt;/<mark>b</mark>&gt;'],
    ['Week 2: Napkin', ['week', '2', 'we'], '<mark>Week</mark> <mark>2</mark>: Napkin'],
    ['"quoted" it\'s', ['it', 's'], '&quot;quoted&quot; <mark>it</mark>&#39;<mark>s</mark>'],
  ];
  for (const [title, wanted, markup] of cases) {
    assert.equal(Navigator.highlight(title, wanted), markup, title);
  }

  Navigator.open();
  page.type('tricks');
  assert.equal(page.$$('.nv-row img').length, 0);
  assert.equal(page.rows()[0][1], 'Week 1: <img src=x onerror="window.hit=1">Tricks & tips');
  assert.equal(page.$('.nv-row mark').textContent, 'Tricks');
  // A letter less finds the same rows: they stay, only their marks follow the words.
  const row = page.$('.nv-row');
  page.type('tric');
  assert.equal(page.$('.nv-row'), row);
  assert.equal(page.$('.nv-row mark').textContent, 'Tric');
  page.type('caf');
  assert.equal(page.$$('.nv-row script').length, 0);
  assert.equal(page.rows()[0][1], 'Caf\u00e9 <script>window.hit=2</script>service');
  page.type('<b>nothing</b>');
  assert.equal(page.$$('.nv-none b').length, 0);
  assert.match(page.text(page.$('.nv-none')), /^Nothing found for \u201c<b>nothing<\/b>\u201d/);
  assert.equal(page.window.hit, undefined);
});

test('Esc closes the navigator and gives the focus back; Ctrl+K opens and closes it; Tab stays inside', async () => {
  const page = await openMain('#/s/fbo/t2/w1');
  const goto = page.$('.app-goto');
  goto.focus();
  page.click(goto);
  assert.equal(page.Navigator.isOpen(), true);
  const esc = page.key('Escape', { target: page.$('.nv-box') });
  assert.equal(esc.defaultPrevented, true);
  assert.equal(page.Navigator.isOpen(), false);
  assert.equal(page.document.activeElement, goto, 'the focus is back on Go to');

  const open = page.key('k', { ctrlKey: true, target: goto });
  assert.equal(open.defaultPrevented, true);
  assert.equal(page.Navigator.isOpen(), true);
  const shiftTab = page.key('Tab', { shiftKey: true, target: page.$('.nv-box') });
  assert.equal(shiftTab.defaultPrevented, true);
  const controls = page.Overlay.controls(page.$('.nv-panel'));
  assert.equal(page.document.activeElement, controls[controls.length - 1], 'Shift+Tab on the box: the last control');
  page.key('k', { ctrlKey: true });
  assert.equal(page.Navigator.isOpen(), false, 'Ctrl+K again closes it');
  assert.equal(page.document.activeElement, goto);

  page.Navigator.open();
  await page.go('#/s/fbo/t2/w2');
  assert.equal(page.Navigator.isOpen(), false, 'a change of place closes it');
  assert.equal(page.$$('.ov').length, 0);
});

test('the keyboard moves between the cards: Down from the box, arrows by rows and columns, letters back to the box', async () => {
  const page = await openMain('#/s/fbo/t2/w1');
  page.Navigator.open({ page: 'library' });
  const cards = page.$$('.nv-body [data-nv-card]');
  // Lay the cards out as a grid of four columns, 200 px wide and 180 px tall.
  cards.forEach((card, i) => {
    const left = (i % 4) * 200;
    const top = Math.floor(i / 4) * 180 + (i % 2); // tops of a row differ by less than 4 px
    card.getBoundingClientRect = () => ({ left, top, width: 190, height: 170, right: left + 190, bottom: top + 170 });
  });
  assert.ok(cards.length >= 6);
  const down = page.key('ArrowDown', { target: page.$('.nv-box') });
  assert.equal(down.defaultPrevented, true);
  assert.equal(page.document.activeElement, cards[0]);
  // [key, index of the card focused before, index after; -1 for the search box]
  const moves = [
    ['ArrowRight', 0, 1], ['ArrowLeft', 1, 0], ['ArrowLeft', 0, 0], ['ArrowDown', 1, 5], ['ArrowUp', 5, 1],
    ['ArrowUp', 2, -1], ['ArrowRight', cards.length - 1, cards.length - 1],
  ];
  for (const [key, from, to] of moves) {
    cards[from].focus();
    page.key(key);
    assert.equal(page.document.activeElement, to < 0 ? page.$('.nv-box') : cards[to], `${key} from card ${from}`);
  }
  const last = cards.length - 1;
  cards[last].focus();
  page.key('ArrowDown');
  assert.equal(page.document.activeElement, cards[last], 'nothing below the last row');

  cards[2].focus();
  page.key('f');
  assert.equal(page.document.activeElement, page.$('.nv-box'), 'a letter goes to the box');
  cards[2].focus();
  page.key(' ');
  page.key('k', { ctrlKey: true, target: cards[3] });
  assert.equal(page.Navigator.isOpen(), false, 'Ctrl+K is the shell\u2019s, not a letter to type');
});
