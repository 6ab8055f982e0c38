'use strict';
// All documents: the tree, the chips, the search across documents, find and
// the outline in the preview frame, zoom, the remembered document, printing
// through the panel and Save as PDF, on a small subject whose documents say
// exactly what they hold.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openSlidesPage, keyEvent, settle } = require('./helpers/slides-world');
const { importModule } = require('./helpers/page');

const LIBRARY_GLOBALS = ['LIBRARY_KEY', 'LIBRARY_FILTERS', 'LIBRARY_KINDS', 'LIBRARY_ICONS', 'LIBRARY_ICON_OTHER',
  'HANDOUT_ZOOMS', 'LIBRARY_FIT', 'LIBRARY_MARGINS', 'LIBRARY_SEARCH_MS', 'LIBRARY_SETTINGS_MS', 'LIBRARY_QUERY_MIN',
  'LIBRARY_OUTLINE_LINE', 'LIBRARY_HELP', 'LIBRARY_FRAME_STYLE', 'libraryTree', 'Library'];

const W1 = 'Term 2 \u00b7 Week 1';
const W2 = 'Term 2 \u00b7 Week 2';

/**
 * The test subject. Its documents are out of order on purpose (session 2
 * before session 1, a week's own document after its sessions'), and their
 * texts are counted on below: "tray" is in the plan (twice) and the sheet.
 */
const SUBJECT = `
  var drawn = [];
  registerSubject({
    id: 'fbo', name: 'Food & <Beverage>', short: 'FBO',
    context: { teacher: 'Maria' },
    docs: () => [
      { id: 'pacing', kind: 'pacing', week: '', landscape: true, label: 'Pacing guide', title: 'Term 2 pacing guide',
        render: () => '<h1>Pacing</h1><p>Weeks and minutes.</p>' },
      { id: 'plan-s2', kind: 'plan', plan: true, week: '${W1}', session: 2, label: 'Session 2: plan', title: 'Plan two',
        render: () => '<h1>Second plan</h1><p>Nothing here.</p>' },
      { id: 'key-s2', kind: 'key', week: '${W1}', session: 2, label: 'Session 2: key', title: 'Key two',
        render: () => '<h2>Answers</h2><p>1. B</p>' },
      { id: 'plan-s1', kind: 'plan', plan: true, week: '${W1}', session: 1, label: 'Session 1: plan', title: 'Plan one',
        render: (ctx) => { drawn.push(ctx); return '<h1>First   plan</h1><h2> </h2><p>Carry the TRAY level.</p>' +
          '<table><tr class="ho-dll-part"><td>Procedures</td></tr></table><h3>Tray again</h3><style>.tray{}</style>'; } },
      { id: 'log', kind: 'log', landscape: true, plan: true, week: '${W1}', label: 'Daily Lesson Log', title: 'The log',
        render: () => '<p>No headings, no matches.</p>' },
      { id: 'sheet-s1', kind: 'sheet', week: '${W1}', session: 1, label: 'Session 1: sheet', title: 'Sheet one',
        render: () => '<p>Draw a tray.</p>' },
      { id: 'notes-s1', kind: 'notes', week: '${W1}', session: 1, label: 'Session 1: notes', title: 'Notes one',
        file: 'fbo-t2w1s1-lecture-notes',
        render: (ctx) => '<h1>Notes</h1>' + (ctx.assignment ? '<p>Assignment: read page 4.</p>' : '') },
      { id: 'key-w2', kind: 'key', week: '${W2}', session: 1, label: 'Week 2 key', title: 'Key of week 2',
        render: () => { throw new Error('boom'); } },
      { id: 'module-w2', kind: 'module', pdf: true, week: '${W2}', label: 'Module 2', title: 'Module two',
        file: 'fbo-module-2', render: () => '<h1>Module</h1>' },
    ],
  });`;

/**
 * A main page with the handouts section and the subject. The print panel's
 * opening is recorded in page.printed; page.printState() says what the print
 * root holds at the moment it is asked.
 */
async function libraryPage({ stored, host, layout } = {}) {
  const page = await openSlidesPage({
    html: '<!doctype html><html><body' + (layout ? ' data-layout="' + layout + '"' : '') +
      '><section id="handouts"></section></body></html>',
    host,
    setup(window) {
      if (stored) window.localStorage.setItem('lumevo.handouts', JSON.stringify(stored));
      window.eval(SUBJECT);
    },
    scripts: { 'js/paper.js': ['* as Paper'], 'js/lookup.js': ['* as Lookup'], 'js/library.js': LIBRARY_GLOBALS },
  });
  const { window } = page;
  // The place prints through the real print panel it imports: record what it is given.
  const { PrintPanel } = await importModule(window, 'js/print-panel.js');
  page.printed = [];
  PrintPanel.open = ({ docs, paper, ctx }) => { page.printed.push([docs.map((d) => d.id), paper, ctx.assignment, ctx.teacher]); };
  page.printState = () => {
    const root = window.document.getElementById('print-root');
    const rules = window.document.getElementById('print-page');
    const size = rules && /@page \{ size: ([^;]+);/.exec(rules.textContent);
    return { printing: window.document.body.classList.contains('printing'),
      docs: root ? [...root.querySelectorAll('article.ho-doc h1')].map((h) => h.textContent) : [],
      size: size ? size[1] : null };
  };
  page.lib = window.eval('new Library(document.getElementById("handouts"))');
  page.g = (expr) => window.eval(expr);
  page.$ = (sel) => window.document.querySelector(sel);
  page.$$ = (sel) => [...window.document.querySelectorAll(sel)];
  page.click = (el) => el.dispatchEvent(new window.MouseEvent('click', { bubbles: true, cancelable: true }));
  // The groups' headings come under the page's h2, so they are h3: a heading level is never skipped.
  page.tree = () => page.$$('.lb-group').map((g) => [g.querySelector('h3.lb-group-title').textContent,
    [...g.querySelectorAll('.lb-item')].map((li) => (li.classList.contains('lb-sub') ? '  ' : '') + li.getAttribute('data-doc'))]);
  page.stored = () => JSON.parse(window.localStorage.getItem('lumevo.handouts'));
  page.frameDoc = () => page.$('.lb-frame').contentDocument;
  page.open = async (subject, doc) => {
    page.lib.open(subject, doc);
    await frameLoaded(page);
  };
  page.type = async (text) => {
    const box = page.$('.lb-query');
    box.value = text;
    box.dispatchEvent(new window.Event('input', { bubbles: true }));
    await page.clock.advance(180);
  };
  page.text = (sel) => page.$(sel).textContent;
  return page;
}

/** jsdom loads the written frame on its own timers: wait for the place to see it. */
async function frameLoaded(page) {
  for (let i = 0; i < 50 && !page.lib.frameReady; i++) await new Promise((r) => setTimeout(r, 1));
  assert.ok(page.lib.frameReady, 'the preview frame loaded');
  await settle();
}

const plain = (value) => JSON.parse(JSON.stringify(value));

test('the tree groups a subject\'s documents by term, week and session', async (t) => {
  await t.test('libraryTree puts the term first, weeks in first-seen order, each session\'s plan over its documents', async () => {
    const page = await libraryPage();
    const tree = (docs) => plain(page.g('libraryTree')(docs).map((g) =>
      [g.heading, g.items.map((item) => (item.sub ? '  ' : '') + item.doc.id)]));
    const d = (id, week, session, kind = 'sheet') => ({ id, week, session, kind });
    const cases = [
      ['the subject\'s own documents',
        page.g('SUBJECTS.fbo.docs()'),
        [['The term', ['pacing']],
          [W1, ['log', 'plan-s1', '  sheet-s1', '  notes-s1', 'plan-s2', '  key-s2']],
          [W2, ['module-w2', '  key-w2']]]],
      ['every document in a week: no term group',
        [d('a', 'W3', 1), d('b', 'W1', 0), d('c', 'W3', 0)],
        [['W3', ['c', '  a']], ['W1', ['b']]]],
      ['a session without a plan lists its documents indented, straight after the week\'s own',
        [d('s2', 'W', 2), d('own', 'W', 0), d('s1', 'W', 1), d('p2', 'W', 2, 'plan')],
        [['W', ['own', '  s1', 'p2', '  s2']]]],
      ['a session\'s first plan heads it; a second plan is one of its documents',
        [d('x', 'W', 1), d('p', 'W', 1, 'plan'), d('q', 'W', 1, 'plan')],
        [['W', ['p', '  x', '  q']]]],
      ['no documents, no groups', [], []],
    ];
    for (const [what, docs, expected] of cases) assert.deepEqual(tree(docs), expected, what);
  });

  await t.test('the place draws the tree with icons, the landscape mark and labelled checkboxes', async () => {
    const page = await libraryPage();
    await page.open('fbo');
    assert.deepEqual(page.tree(), [['The term', ['pacing']],
      [W1, ['log', 'plan-s1', '  sheet-s1', '  notes-s1', 'plan-s2', '  key-s2']], [W2, ['module-w2', '  key-w2']]]);
    const log = page.$('.lb-item[data-doc="log"]');
    assert.equal(log.querySelector('.lb-land').title, 'Landscape');
    assert.equal(page.$('.lb-item[data-doc="sheet-s1"] .lb-land'), null);
    assert.equal(log.querySelector('input').getAttribute('aria-label'), 'Check Daily Lesson Log to print it');
    assert.equal(log.querySelector('button').title, 'The log');
    const iconOf = (id) => page.$(`.lb-item[data-doc="${id}"] use`).getAttribute('href');
    assert.deepEqual(['pacing', 'log', 'plan-s1', 'sheet-s1', 'notes-s1', 'key-s2', 'module-w2'].map(iconOf),
      ['calendar-week', 'clipboard-list', 'file-lines', 'users', 'note-sticky', 'lock', 'book-open'].map((n) => '#icon-' + n));
    assert.equal(page.text('.lb-subject'), 'Food & <Beverage>', 'the subject\'s name is escaped, not markup');
  });
});

test('the Show only chips keep their kinds, and Select all takes what they keep', async (t) => {
  await t.test('each chip keeps its kinds; a chip with nothing left says so', async () => {
    const page = await libraryPage();
    await page.open('fbo');
    const ids = () => page.tree().flatMap(([, items]) => items.map((id) => id.trim()));
    const cases = [
      ['plans', ['pacing', 'log', 'plan-s1', 'plan-s2']],
      ['keys', ['key-s2', 'key-w2']],
      ['notes', ['notes-s1']],
      ['modules', ['module-w2']],
      ['sheets', ['sheet-s1']],
      ['', ['pacing', 'log', 'plan-s1', 'sheet-s1', 'notes-s1', 'plan-s2', 'key-s2', 'module-w2', 'key-w2']],
    ];
    for (const [chip, expected] of cases) {
      page.click(page.$(`[data-lb-chip="${chip}"]`));
      assert.deepEqual(ids(), expected, `chip "${chip}"`);
      assert.equal(page.$(`[data-lb-chip="${chip}"]`).getAttribute('aria-pressed'), 'true');
      assert.equal(page.stored().only, chip);
    }
    page.click(page.$('[data-lb-chip="tests"]'));
    assert.equal(page.text('.lb-tree'), 'No documents of this kind yet.');
  });

  await t.test('with Keys on, Select all checks only the keys and clears only them, leaving others checked', async () => {
    const page = await libraryPage({ stored: { only: 'keys' } });
    await page.open('fbo');
    page.lib.checked.add('plan-s1');
    page.click(page.$('[data-lb="all"]'));
    assert.deepEqual([...page.lib.checked].sort(), ['key-s2', 'key-w2', 'plan-s1']);
    assert.equal(page.text('.lb-count'), '3 checked');
    page.click(page.$('[data-lb="all"]'));
    assert.deepEqual([...page.lib.checked], ['plan-s1']);
    assert.equal(page.text('.lb-count'), '1 checked');
  });

  await t.test('in the Menus and bars layout the stored chip is ignored and Select all takes everything', async () => {
    const page = await libraryPage({ stored: { only: 'keys' }, layout: 'bars' });
    await page.open('fbo');
    assert.equal(page.$$('.lb-item').length, 9);
    page.click(page.$('[data-lb="all"]'));
    assert.equal(page.lib.checked.size, 9);
    assert.equal(page.stored().only, 'keys', 'the chip is kept for the other layouts');
  });

  await t.test('one Print: the checked in the subject\'s order with the tab\'s paper, else the open document, and it says which', async () => {
    const page = await libraryPage({ stored: { paper: 'long', assignment: false } });
    await page.open('fbo');
    assert.equal(page.$$('[data-lb^="print"]').length, 1, 'one print button');
    const print = page.$('[data-lb="print"]');
    assert.equal(print.textContent, 'Print this document');
    page.click(print);
    const tick = (id, on = true) => {
      const box = page.$(`.lb-item[data-doc="${id}"] input`);
      box.checked = on;
      box.dispatchEvent(new page.window.Event('change', { bubbles: true }));
    };
    tick('sheet-s1');
    assert.equal(page.$('[data-lb="print"]').textContent, 'Print the checked document');
    tick('pacing');
    assert.equal(page.text('.lb-count'), '2 checked');
    assert.equal(page.$('[data-lb="print"]').textContent, 'Print the 2 checked documents');
    assert.ok(page.$('.lb-item[data-doc="pacing"] input').checked, 'a redrawn tree keeps the ticks');
    page.click(page.$('[data-lb="print"]'));
    tick('sheet-s1', false);
    tick('pacing', false);
    page.lib.select('log');
    page.click(page.$('[data-lb="print"]'));
    // The sample subject's teacher never prints: her own name comes from Settings, blank here.
    assert.deepEqual(plain(page.printed), [
      [['pacing'], 'long', false, ''],
      [['pacing', 'sheet-s1'], 'long', false, ''],
      [['log'], 'long', false, ''],
    ]);
  });

  await t.test('a week\'s heading checks or clears the whole week, and shows a dash when it is partly checked', async () => {
    const page = await libraryPage();
    await page.open('fbo');
    const head = (week) => page.$$('.lb-check-group').find((b) => b.getAttribute('data-lb-group') === week);
    const fire = (box, on) => {
      box.checked = on;
      box.dispatchEvent(new page.window.Event('change', { bubbles: true }));
    };
    fire(head(W1), true);
    assert.deepEqual(plain([...page.lib.checked].sort()), ['key-s2', 'log', 'notes-s1', 'plan-s1', 'plan-s2', 'sheet-s1']);
    assert.equal(head(W1).checked, true);
    assert.equal(head(W2).checked, false);
    const one = page.$('.lb-item[data-doc="log"] input');
    fire(one, false);
    assert.equal(head(W1).checked, false);
    assert.equal(head(W1).indeterminate, true, 'partly checked');
    fire(head('The term'), true);
    assert.ok(page.lib.checked.has('pacing'), 'the term\'s own documents tick as a group too');
    // Under a chip, the heading takes only what the chip shows.
    page.click(page.$('[data-lb-chip="keys"]'));
    fire(head(W1), false);
    assert.deepEqual(plain([...page.lib.checked].sort()), ['notes-s1', 'pacing', 'plan-s1', 'plan-s2', 'sheet-s1']);
  });

  await t.test('the print panel names each document with its week, leaving out the term when all share it', async () => {
    const page = await libraryPage();
    const withWeeks = (docs) => plain(page.g('Library').withWeeks(docs).map((d) => d.label));
    const d = (label, week) => ({ label, week, render: () => '' });
    const cases = [
      [[d('Daily Lesson Log', W2), d('Session 1: plan', W1), d('Pacing guide', '')],
        ['Week 2, Daily Lesson Log', 'Week 1, Session 1: plan', 'Pacing guide']],
      [[d('Session 1: plan', W1), d('Session 1: plan', 'Term 3 \u00b7 Week 1')],
        [W1 + ', Session 1: plan', 'Term 3 \u00b7 Week 1, Session 1: plan']],
      [[d('Week 2 key', 'Week 2')], ['Week 2 key']],
    ];
    for (const [docs, want] of cases) assert.deepEqual(withWeeks(docs), want);
  });
});

test('the search counts matches across the subject\'s documents', async (t) => {
  await t.test('counting, and the searchable text of a rendering', async () => {
    const page = await libraryPage();
    const count = page.g('Library.countMatches');
    for (const [text, query, n] of [['aaa', 'aa', 1], ['aaaa', 'aa', 2], ['banana', 'ana', 1], ['abcabc', 'abc', 2],
      ['abc', 'abcd', 0], ['abc', '', 0]]) {
      assert.equal(count(text, query), n, `"${query}" in "${text}"`);
    }
    assert.equal(page.g('Library.searchText')('<h1>Hot\n\n  TEA</h1><style>.x{}</style><script>var tea</script>' +
      '<svg><text>svg tea</text></svg><p>&nbsp;cup</p>'), 'hot tea cup');
  });

  await t.test('one character does nothing; two search; counts, badges and dimmed documents', async () => {
    const page = await libraryPage();
    await page.open('fbo', 'plan-s1');
    await page.type('t');
    assert.equal(page.text('.lb-search-note'), '');
    assert.equal(page.$$('.lb-hits').length, 0);
    assert.equal(page.frameDoc().querySelectorAll('mark').length, 0);
    await page.type('tr');
    assert.equal(page.text('.lb-search-note'), '3 in 2 documents');
    await page.type('  TRAY ');
    assert.equal(page.text('.lb-search-note'), '3 in 2 documents', 'the style rule\'s .tray is not text');
    const badge = (id) => page.$(`.lb-item[data-doc="${id}"] .lb-hits`).textContent;
    assert.deepEqual(['plan-s1', 'sheet-s1', 'log'].map(badge), ['2', '1', '0']);
    assert.ok(page.$('.lb-item[data-doc="log"]').classList.contains('lb-dim'));
    assert.ok(!page.$('.lb-item[data-doc="plan-s1"]').classList.contains('lb-dim'));
    await page.type('draw a');
    assert.equal(page.text('.lb-search-note'), '1 in 1 document');
  });

  await t.test('a query missing from the open document moves to the first match in tree order; none anywhere stays', async () => {
    const page = await libraryPage();
    await page.open('fbo', 'pacing');
    await page.type('tray');
    assert.equal(page.lib.openId, 'plan-s1', 'plan-s1 comes before sheet-s1 in the tree');
    assert.equal(page.text('.lb-doc-title'), 'Plan one');
    await page.type('nowhere at all');
    assert.equal(page.text('.lb-search-note'), 'Not found');
    assert.equal(page.lib.openId, 'plan-s1');
    assert.equal(page.text('.lb-find-count'), 'none here');
  });

  await t.test('typing waits 180 ms after the last key stroke', async () => {
    const page = await libraryPage();
    await page.open('fbo');
    const box = page.$('.lb-query');
    box.value = 'tray';
    box.dispatchEvent(new page.window.Event('input', { bubbles: true }));
    await page.clock.advance(179);
    assert.equal(page.text('.lb-search-note'), '');
    await page.clock.advance(1);
    assert.equal(page.text('.lb-search-note'), '3 in 2 documents');
  });

  await t.test('a document that fails to render has no matches and shows one line instead', async () => {
    const page = await libraryPage();
    await page.open('fbo', 'key-w2');
    assert.equal(page.frameDoc().getElementById('print-root').textContent, 'This document could not be shown: boom');
    await page.type('boom');
    assert.equal(page.text('.lb-search-note'), 'Not found');
  });
});

/**
 * Stands in for the browser's idle callbacks: page.idle(ms) runs the waiting
 * ones with that much time on offer (0: a browser with no time to spare), and
 * page.idleOut() gives idle periods until nothing more is asked for.
 */
function idleTime(page) {
  const waiting = new Map();
  let last = 0;
  page.window.requestIdleCallback = (fn) => {
    waiting.set(++last, fn);
    return last;
  };
  page.window.cancelIdleCallback = (id) => waiting.delete(id);
  page.idle = (ms) => {
    const now = [...waiting.values()];
    waiting.clear();
    for (const fn of now) fn({ timeRemaining: () => ms, didTimeout: false });
  };
  page.idleWaiting = () => waiting.size;
  page.idleOut = () => {
    for (let periods = 0; waiting.size; periods++) {
      assert.ok(periods < 100, 'the idle work comes to an end');
      page.idle(50);
    }
  };
}

test('the documents\' text is worked out in idle time, and the search finds the same', async (t) => {
  const docs = 9;
  await t.test('a slice with no time still does one document; the rest come in later idle time', async () => {
    const page = await libraryPage();
    idleTime(page);
    await page.open('fbo', 'pacing');
    const drawnBefore = page.g('drawn.length');
    page.idle(0);
    assert.equal(page.lib.texts.size, 1);
    page.idleOut();
    assert.equal(page.lib.texts.size, docs);
    assert.equal(page.idleWaiting(), 0, 'nothing is asked for once every text is kept');
    const drawn = page.g('drawn.length');
    assert.equal(drawn, drawnBefore + 1, 'plan-s1 was rendered for its text, once');
    await page.type('tray');
    assert.equal(page.text('.lb-search-note'), '3 in 2 documents');
    assert.equal(page.g('drawn.length'), drawn + 1, 'the search rendered nothing; only the preview drew plan-s1');
  });

  await t.test('searching halfway through finishes the rest and counts as a search with no index', async () => {
    const searched = async (slices) => {
      const page = await libraryPage();
      idleTime(page);
      await page.open('fbo', 'pacing');
      for (let i = 0; i < slices; i++) page.idle(0);
      await page.type('tr');
      return [page.text('.lb-search-note'), page.lib.openId, page.lib.texts.size,
        page.$$('.lb-hits').map((hit) => hit.textContent).join(' ')];
    };
    const cold = await searched(0);
    assert.deepEqual(cold.slice(0, 3), ['3 in 2 documents', 'plan-s1', docs]);
    for (const slices of [1, 4, docs]) assert.deepEqual(await searched(slices), cold, `${slices} slices indexed first`);
  });

  await t.test('the Assignment switch and the settings drop the texts and index again with the new context', async () => {
    const page = await libraryPage();
    idleTime(page);
    await page.open('fbo', 'notes-s1');
    page.idleOut();
    assert.match(page.lib.texts.get('notes-s1'), /assignment: read page 4/);
    const box = page.$('.lb-assign input');
    box.checked = false;
    box.dispatchEvent(new page.window.Event('change', { bubbles: true }));
    assert.equal(page.lib.texts.size, 0);
    assert.equal(page.idleWaiting(), 1, 'one run at a time: the old one was called off');
    page.idleOut();
    assert.equal(page.lib.texts.size, docs);
    assert.doesNotMatch(page.lib.texts.get('notes-s1'), /assignment/);
    page.window.document.dispatchEvent(new page.window.CustomEvent('lumevo:settings'));
    assert.equal(page.lib.texts.size, 0);
    page.idleOut();
    assert.equal(page.lib.texts.size, docs);
  });

  await t.test('a run started before the texts were dropped does not write into the new ones', async () => {
    const page = await libraryPage();
    idleTime(page);
    await page.open('fbo', 'notes-s1');
    const stale = [];
    const ask = page.window.requestIdleCallback;
    page.window.requestIdleCallback = (fn) => { stale.push(fn); return ask(fn); };
    page.lib.indexSoon();
    page.window.requestIdleCallback = ask;
    page.lib.texts = new Map();
    stale[stale.length - 1]({ timeRemaining: () => 1000, didTimeout: false });
    assert.equal(page.lib.texts.size, 0);
  });
});

test('find in the document marks every match and walks them both ways', async (t) => {
  await t.test('marks, the current match, next and previous wrapping, Enter and F3', async () => {
    const page = await libraryPage();
    await page.open('fbo', 'plan-s1');
    assert.ok(page.$('.lb-find').hidden, 'no find controls without a query');
    await page.type('tray');
    const marks = () => [...page.frameDoc().querySelectorAll('mark.hp-hit')];
    assert.deepEqual(marks().map((m) => m.textContent), ['TRAY', 'Tray']);
    assert.ok(!page.$('.lb-find').hidden);
    const current = () => marks().findIndex((m) => m.classList.contains('on'));
    assert.equal(current(), 0);
    assert.equal(page.text('.lb-find-count'), '1 of 2');
    page.click(page.$('[data-lb="next"]'));
    assert.equal(page.text('.lb-find-count'), '2 of 2');
    page.click(page.$('[data-lb="next"]'));
    assert.equal(page.text('.lb-find-count'), '1 of 2', 'next wraps to the first');
    page.click(page.$('[data-lb="prev"]'));
    assert.equal(page.text('.lb-find-count'), '2 of 2', 'previous wraps to the last');
    assert.equal(current(), 1);

    const box = page.$('.lb-query');
    page.lib.onKey(keyEvent(page.window, 'Enter', { target: box }));
    assert.equal(page.text('.lb-find-count'), '1 of 2', 'Enter with the same text goes to the next match');
    page.lib.onKey(keyEvent(page.window, 'Enter', { target: box, shiftKey: true }));
    assert.equal(page.text('.lb-find-count'), '2 of 2');
    const f3 = keyEvent(page.window, 'F3');
    page.lib.onKey(f3);
    assert.equal(page.text('.lb-find-count'), '1 of 2');
    assert.ok(f3.defaultPrevented);
    box.value = 'level';
    page.lib.onKey(keyEvent(page.window, 'Enter', { target: box }));
    assert.equal(page.lib.query, 'level', 'Enter with new text searches at once');
    assert.deepEqual(marks().map((m) => m.textContent), ['level']);
  });

  await t.test('marks are taken out again whole, and a match across a no-break space is found', async () => {
    const page = await libraryPage();
    const root = page.window.document.createElement('div');
    root.innerHTML = '<p>Serve 5\u00a0minutes <b>later</b>, serve</p><style>p.serve{}</style>';
    const before = root.innerHTML;
    const mark = page.g('Library.markMatches');
    assert.equal(mark(root, 'serve').length, 2);
    assert.equal(mark(root, '5 minutes').length, 1);
    assert.equal(mark(root, '').length, 0);
    assert.equal(root.innerHTML, before);
    assert.equal(root.querySelector('p').childNodes.length, 3, 'the text is joined again');
  });
});

test('the outline lists the document\'s headings and part rows', async () => {
  const page = await libraryPage();
  await page.open('fbo', 'plan-s1');
  const items = page.$$('.lb-heads li').map((li) => [li.className, li.textContent]);
  assert.deepEqual(items, [['lv1', 'First plan'], ['lv2', 'Procedures'], ['lv3', 'Tray again']]);
  await page.open('fbo', 'log');
  assert.equal(page.text('.lb-heads'), 'No headings in this document.');
  page.click(page.$('[data-lb="outline"]'));
  assert.ok(page.$('.lb-outline').hidden);
  assert.equal(page.stored().outline, false);
  assert.equal(page.$('[data-lb="outline"]').getAttribute('aria-pressed'), 'false');
});

test('zoom steps through the factors, fits, and answers the keys', async (t) => {
  await t.test('steps, the ends and fitting', async () => {
    const page = await libraryPage();
    const step = page.g('Library.zoomStep');
    for (const [from, dir, to] of [[0.5, -1, 0.5], [1.05, 1, 1.1], [2.5, 1, 2.5], [1, -1, 0.9], [1.1, -1, 1],
      [0.995, 1, 1.1], [0.3, 1, 0.5]]) {
      assert.equal(step(from, dir), to, `${from} ${dir > 0 ? 'in' : 'out'}`);
    }
    const fit = page.g('Library.fitFactor');
    assert.equal(fit(848, 800), 1);
    assert.equal(fit(100, 800), 0.3);
    assert.equal(fit(5000, 800), 2.5);
  });

  await t.test('the keys and buttons set and remember the zoom; the level reads it', async () => {
    const page = await libraryPage({ stored: { zoom: 1 } });
    await page.open('fbo');
    assert.equal(page.text('.lb-level'), '100 %');
    const key = (k) => { const e = keyEvent(page.window, k, { ctrlKey: true }); page.lib.onKey(e); return e; };
    assert.ok(key('=').defaultPrevented);
    assert.equal(page.stored().zoom, 1.1);
    key('+');
    assert.equal(page.stored().zoom, 1.25);
    key('-');
    key('-');
    key('-');
    assert.equal(page.stored().zoom, 0.9);
    assert.equal(page.text('.lb-level'), '90 %');
    key('0');
    assert.equal(page.stored().zoom, 1);
    page.click(page.$('[data-lb="fit"]'));
    assert.equal(page.stored().zoom, 'fit');
    assert.match(page.text('.lb-level'), /^Fit \(\d+ %\)$/);
    page.click(page.$('[data-lb="actual"]'));
    assert.equal(page.stored().zoom, 1);
  });

  await t.test('in the preview, Ctrl+wheel zooms one step and key presses reach the shell', async () => {
    const page = await libraryPage({ stored: { zoom: 1 } });
    const keysSeen = [];
    const { App } = await importModule(page.window, 'js/app.js');
    App.onKey = (event) => keysSeen.push(event.key);
    await page.open('fbo', 'plan-s1');
    const fwin = page.frameDoc().defaultView;
    const wheel = (deltaY, ctrlKey) => {
      const event = new fwin.WheelEvent('wheel', { deltaY, ctrlKey, bubbles: true, cancelable: true });
      page.frameDoc().body.dispatchEvent(event);
      return event;
    };
    assert.ok(!wheel(-120, false).defaultPrevented, 'a plain wheel scrolls the page');
    assert.equal(page.stored().zoom, 1);
    assert.ok(wheel(-120, true).defaultPrevented);
    assert.equal(page.stored().zoom, 1.1, 'turned away from the teacher: in');
    wheel(120, true);
    wheel(120, true);
    assert.equal(page.stored().zoom, 0.9);
    page.frameDoc().body.dispatchEvent(new fwin.KeyboardEvent('keydown', { key: 'k', ctrlKey: true, bubbles: true }));
    assert.deepEqual(keysSeen, ['k']);
  });

  await t.test('the level\'s menu opens from the level and closes on a press outside it or Escape', async () => {
    const page = await libraryPage();
    await page.open('fbo');
    const menu = page.$('.lb-level-menu');
    const level = page.$('.lb-level');
    const press = (el) => el.dispatchEvent(new page.window.MouseEvent('pointerdown', { bubbles: true }));
    page.click(level);
    assert.ok(!menu.hidden);
    assert.equal(level.getAttribute('aria-expanded'), 'true');
    press(menu.querySelector('[data-lb="fit"]'));
    assert.ok(!menu.hidden, 'a press inside keeps it');
    press(page.$('.lb-tree'));
    assert.ok(menu.hidden);
    assert.equal(level.getAttribute('aria-expanded'), 'false');
    page.click(level);
    press(page.frameDoc().body);
    assert.ok(menu.hidden, 'a press in the preview closes it');
    page.click(level);
    menu.querySelector('button').dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    assert.ok(menu.hidden);
  });

  await t.test('Ctrl+F takes the focus to the search box', async () => {
    const page = await libraryPage();
    await page.open('fbo');
    const event = keyEvent(page.window, 'f', { ctrlKey: true });
    page.lib.onKey(event);
    assert.ok(event.defaultPrevented);
    assert.equal(page.window.document.activeElement, page.$('.lb-query'));
  });
});

test('the preview draws the open document on a sheet of the tab\'s paper', async (t) => {
  await t.test('sheet sizes and margins, and the host\'s paper in tenths of a millimetre', async () => {
    const page = await libraryPage();
    const sheet = (doc, paper) => plain(page.g('Library.sheetOf')(doc, paper));
    const cases = [
      [{ landscape: true, plan: true }, 'long', { width: 330.2, height: 215.9, margins: [10, 10, 13] }],
      [{ landscape: true }, 'long', { width: 330.2, height: 215.9, margins: [10, 10, 12] }],
      [{ plan: true }, 'a4', { width: 210, height: 297, margins: [14, 14, 18] }],
      [{}, 'short', { width: 215.9, height: 279.4, margins: [14, 14, 16] }],
      [{}, 'legal', { width: 215.9, height: 279.4, margins: [14, 14, 16] }],
    ];
    for (const [doc, paper, expected] of cases) assert.deepEqual(sheet(doc, paper), expected, JSON.stringify([doc, paper]));
    const host = (paper) => plain(page.g('Library.hostPaper')(paper));
    assert.deepEqual(host('a4'), { id: null, width: 2100, height: 2970 });
    assert.deepEqual(host('short'), { id: null, width: 2159, height: 2794 });
    assert.deepEqual(host('long'), { id: null, width: 2159, height: 3302 });
  });

  await t.test('the frame is written with the print stylesheet and a print root; the article carries the document', async () => {
    const page = await libraryPage({ stored: { paper: 'long' } });
    await page.open('fbo', 'log');
    const fdoc = page.frameDoc();
    assert.equal(fdoc.body.className, 'printing hp');
    assert.equal(fdoc.querySelector('link[rel="stylesheet"]').getAttribute('href'), 'css/print.css');
    assert.equal(fdoc.querySelector('base').getAttribute('href'), 'https://lumevo.localhost/');
    const sheet = fdoc.querySelector('#print-root.hp-root > .hp-sheet');
    assert.equal(sheet.style.width, '330.2mm');
    assert.equal(sheet.style.padding, '10mm 10mm 13mm');
    const article = sheet.querySelector('article');
    assert.equal(article.className, 'ho-doc ho-landscape');
    assert.equal(article.textContent, 'No headings, no matches.');
  });

  await t.test('choosing a paper, or the panel\'s choice of one of the three, redraws on it', async () => {
    const page = await libraryPage();
    await page.open('fbo', 'plan-s1');
    const width = () => page.frameDoc().querySelector('.hp-sheet').style.width;
    assert.equal(width(), '215.9mm', 'short bond at first');
    const radio = page.$('input[name="lbPaper"][value="a4"]');
    radio.checked = true;
    radio.dispatchEvent(new page.window.Event('change', { bubbles: true }));
    assert.equal(width(), '210mm');
    assert.equal(page.stored().paper, 'a4');
    assert.equal(page.lib.paper, 'a4');
    const paper = (detail) => page.window.document.dispatchEvent(new page.window.CustomEvent('lumevo:paper', { detail }));
    paper('long');
    assert.equal(page.lib.paper, 'long');
    assert.ok(page.$('input[name="lbPaper"][value="long"]').checked);
    paper('id:7');
    assert.equal(page.lib.paper, 'long', 'another size is not one of the tab\'s papers');
  });

  await t.test('the Assignment switch shows for lecture notes only, and redraws without the assignment', async () => {
    const page = await libraryPage();
    await page.open('fbo', 'notes-s1');
    const assign = page.$('.lb-assign');
    assert.ok(!assign.hidden);
    assert.ok(!page.$('[data-lb="save"]').hidden);
    assert.match(page.frameDoc().body.textContent, /Assignment: read page 4/);
    await page.type('page 4');
    assert.equal(page.text('.lb-search-note'), '1 in 1 document');
    const box = assign.querySelector('input');
    box.checked = false;
    box.dispatchEvent(new page.window.Event('change', { bubbles: true }));
    assert.equal(page.stored().assignment, false);
    assert.doesNotMatch(page.frameDoc().body.textContent, /Assignment/);
    assert.equal(page.text('.lb-search-note'), 'Not found', 'the kept text went with the switch');
    await page.open('fbo', 'plan-s1');
    assert.ok(assign.hidden);
    assert.ok(page.$('[data-lb="save"]').hidden);
  });

  await t.test('a settings change redraws 200 ms after the last one, with the new context', async () => {
    const page = await libraryPage();
    await page.open('fbo', 'plan-s1');
    const draws = () => page.g('drawn.length');
    const before = draws();
    const settings = () => page.window.document.dispatchEvent(new page.window.CustomEvent('lumevo:settings'));
    settings();
    await page.clock.advance(150);
    settings();
    await page.clock.advance(199);
    assert.equal(draws(), before);
    await page.clock.advance(1);
    assert.equal(draws(), before + 1);
  });
});

test('above a plan, the note about the sample school stands while the details are missing', async () => {
  const page = await libraryPage();
  // Nothing is kept yet, so the school's and the teacher's details are both missing.
  const school = await importModule(page.window, 'js/school.js');
  const openedFor = [];
  school.SchoolSettings.openFor = (what, from) => { openedFor.push([what, from.getAttribute('data-open-settings')]); };
  const note = () => page.$('.lb-school-note');
  await page.open('fbo', 'plan-s1');
  const cases = [['plan-s1', true], ['sheet-s1', false], ['log', true], ['pacing', true], ['notes-s1', false], ['key-s2', false]];
  for (const [id, shown] of cases) {
    page.lib.open('fbo', id);
    assert.equal(note().hidden, !shown, id);
    assert.equal(!!note().querySelector('.sd-missing'), shown, id);
  }
  page.lib.open('fbo', 'plan-s1');
  page.click(note().querySelector('[data-open-settings]'));
  assert.deepEqual(openedFor, [['school', 'school']]);
  school.saveSchoolInfo({ school: 'Rizal National High School' });
  school.saveTeacherSettings({ teacher: 'Ana' });
  page.window.document.dispatchEvent(new page.window.CustomEvent('lumevo:settings'));
  assert.equal(note().hidden, true, 'saved: the note goes at once');
  assert.equal(note().textContent, '');
});

test('the open document is remembered per subject', async (t) => {
  await t.test('the address\'s document, else the remembered one, else the first', async () => {
    const page = await libraryPage({ stored: { open: { fbo: 'sheet-s1' } } });
    await page.open('fbo');
    assert.equal(page.lib.openId, 'sheet-s1');
    assert.ok(page.$('.lb-item[data-doc="sheet-s1"]').classList.contains('on'));
    page.lib.open('fbo', 'module-w2');
    assert.equal(page.stored().open.fbo, 'module-w2');
    assert.equal(page.$$('.lb-item.on').length, 1);
    const fresh = await libraryPage();
    await fresh.open('fbo');
    assert.equal(fresh.lib.openId, 'pacing');
  });

  await t.test('an unknown id is remembered but leaves the bar as it was, and Print finds nothing', async () => {
    const page = await libraryPage();
    await page.open('fbo', 'plan-s2');
    page.lib.open('fbo', 'gone');
    assert.equal(page.stored().open.fbo, 'gone');
    assert.equal(page.$$('.lb-item.on').length, 0);
    assert.equal(page.text('.lb-doc-title'), 'Plan two');
    page.click(page.$('[data-lb="print"]'));
    assert.equal(page.text('.lb-help'), 'Open a document, or check the ones to print, first.');
  });

  await t.test('opening the same subject again keeps the query and the checked set', async () => {
    const page = await libraryPage();
    await page.open('fbo', 'plan-s1');
    await page.type('tray');
    page.lib.checked.add('log');
    page.lib.open('fbo', 'sheet-s1');
    assert.equal(page.lib.query, 'tray');
    assert.ok(page.lib.checked.has('log'));
    assert.equal(page.text('.lb-find-count'), '1 of 1');
  });
});

test('Save as PDF lays the one document out on the tab\'s paper and asks the host', async (t) => {
  const cases = [
    ['saved', { ok: true, path: '/home/t/notes.pdf' }, 'Saved: /home/t/notes.pdf. You can send it to your learners.'],
    ['cancelled', { ok: false, cancelled: true }, 'Not saved.'],
    ['failed', new Error('The test PDF was not written.'), 'The PDF could not be saved: The test PDF was not written.'],
  ];
  for (const [what, answer, line] of cases) {
    await t.test(what, async () => {
      const atSave = [];
      let page = null;
      const host = { save_notes_pdf: () => {
        atSave.push(page.printState());
        if (answer instanceof Error) throw answer;
        return answer;
      } };
      page = await libraryPage({ host, stored: { paper: 'short' } });
      await page.open('fbo', 'notes-s1');
      page.click(page.$('[data-lb="save"]'));
      assert.equal(page.text('.lb-help'), 'Saving the lecture notes as a PDF\u2026');
      await settle();
      assert.deepEqual(plain(page.calls), [['save_notes_pdf',
        { name: 'fbo-t2w1s1-lecture-notes.pdf', paper: { id: null, width: 2159, height: 2794 } }]]);
      const short = page.g('Paper').PAPERS.short.page;
      assert.deepEqual(atSave, [{ printing: true, docs: ['Notes'], size: short }], 'laid out on the tab\'s paper when the host is asked');
      assert.deepEqual(page.printState(), { printing: false, docs: [], size: short }, 'put back after');
      assert.equal(page.text('.lb-help'), line);
    });
  }

  await t.test('a module says so; outside the app nothing is laid out', async () => {
    const page = await libraryPage({ host: { save_notes_pdf: () => ({ ok: false }) } });
    await page.open('fbo', 'module-w2');
    page.click(page.$('[data-lb="save"]'));
    assert.equal(page.text('.lb-help'), 'Saving the module as a PDF\u2026');
    const browser = await libraryPage();
    await browser.open('fbo', 'notes-s1');
    browser.click(browser.$('[data-lb="save"]'));
    assert.equal(browser.text('.lb-help'), 'Lecture notes and modules are saved as a PDF from the Lumevo app.');
    await settle();
    assert.deepEqual(browser.printState(), { printing: false, docs: [], size: null });
  });
});

test('stored choices are read value by value over the defaults', async () => {
  const page = await libraryPage();
  const read = (raw) => plain(page.g('Library.readPrefs')(raw));
  const defaults = { zoom: 'fit', open: {}, outline: true, paper: 'short', assignment: true, only: '' };
  assert.deepEqual(read(null), defaults);
  assert.deepEqual(read('junk'), defaults);
  assert.deepEqual(read({ zoom: -2, open: { fbo: 3, cookery: 'plan' }, outline: 0, paper: 'legal', assignment: 'no', only: 'x' }),
    Object.assign({}, defaults, { open: { cookery: 'plan' } }));
  assert.deepEqual(read({ zoom: 1.5, outline: false, paper: 'long', assignment: false, only: 'keys' }),
    Object.assign({}, defaults, { zoom: 1.5, outline: false, paper: 'long', assignment: false, only: 'keys' }));
});
