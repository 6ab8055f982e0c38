'use strict';
// The main page's shell: routes, history steps, the path, the tabs, the keys,
// the gallery's clicks and the remembered place, on index.html's own markup.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openShell } = require('./helpers/shell-page');

/** Stand-ins of later modules that record what the shell asks of them. */
const RECORDERS = `
  var calls = [];
  var Pages = {
    crumbs: (route) => [['Library', '#/']].concat(route.subject ? [['FBO 11', '#/s/' + route.subject]] : []),
    library: () => '<div class="pg" data-place="library"><button data-view-open="library">View</button>' +
      '<button class="pg-pin" data-pin="#/s/fbo" aria-label="Pin FBO">p</button></div>',
    browse: (...a) => { calls.push(['browse', ...a]); return '<p>browse</p>'; },
    subject: (...a) => { calls.push(['subject', ...a]); return '<p>subject</p>'; },
    week: (...a) => { calls.push(['week', ...a]); return '<button data-pin="#/s/fbo/t2/w1" aria-label="Pin Week 1">a</button>' +
      '<button data-pin="#/s/fbo/t2/w1" aria-label="Pin Week 1">b</button><button data-go="#/deck/fbo-t2w1s2">Start</button>'; },
    session: (...a) => { calls.push(['session', ...a]); return '<div data-printset>' +
      '<input type="checkbox" value="sheet-t2w1s1" checked><input type="checkbox" value="plan-t2w1s2">' +
      '<input type="checkbox" value="plan-t2w1s1" checked></div><button data-printset-go>Print</button>' +
      '<button data-taught="#/s/fbo/t2/w1/s1">Mark</button>'; },
  };
  var Mine = {
    pins: new Set(),
    togglePin(h) { if (this.pins.has(h)) this.pins.delete(h); else this.pins.add(h); calls.push(['pin', h]); return this.pins.has(h); },
    toggleTaught(h) { calls.push(['taught', h]); },
    used(h) { calls.push(['used', h]); },
  };
  var PageView = { step: (place, larger) => { calls.push(['step', place, larger]); return true; },
    open: (b) => calls.push(['view', b.getAttribute('data-view-open')]) };
  var Navigator = { open: (route) => calls.push(['navigator', route || null]), isOpen: () => false };
  var Overlay = { isOpen: false, close: (o) => calls.push(['overlay-close', o || null]),
    open: (o) => { calls.push(['overlay-open', o.label, o.cls]); return document.createElement('div'); } };
  var PrintPanel = { open: ({ docs, paper, ctx }) => calls.push(['print', docs.map((d) => d.id), paper, ctx.assignment, ctx.teacher]) };
  var Library = class {
    constructor(root) { this.root = root; this.paper = 'long'; this.prefs = { assignment: false }; }
    open(subject, doc) { calls.push(['docs', subject, doc]); }
    onKey(event) { calls.push(['docs-key', event.key]); }
  };
  var Assessments = { open: (route) => calls.push(['assess', route.id, route.step]),
    add: (subject, units, from) => calls.push(['assess-add', subject, units, from.tagName]) };
`;

/** The calls the stand-ins recorded since the last read. */
function recorded(page) {
  return JSON.parse(page.g('JSON.stringify(calls.splice(0))'));
}

/** A page value as a value of this realm, to compare deeply. */
function plain(value) {
  return JSON.parse(JSON.stringify(value));
}

test('addresses become routes', async (t) => {
  const page = await openShell();
  const parse = (hash) => plain(page.App.parse(hash));
  const library = { page: 'library' };
  const cases = [
    ['', library], ['#', library], ['#/', library], ['#/nowhere/at/all', library],
    ['#/browse/techpro/12/hospitality-tourism', { page: 'browse', track: 'techpro', grade: 12, cluster: 'hospitality-tourism' }],
    ['#/browse/core', { page: 'browse', track: 'core', grade: null, cluster: '' }],
    ['#/browse/techpro/twelve', { page: 'browse', track: 'techpro', grade: null, cluster: '' }],
    ['#/browse', { page: 'browse', track: '', grade: null, cluster: '' }],
    ['#/s/fbo', { page: 'subject', subject: 'fbo', term: null, week: null, session: null }],
    ['#/s/fbo/t2', { page: 'subject', subject: 'fbo', term: 2, week: null, session: null }],
    ['#/s/fbo/t2/w10', { page: 'week', subject: 'fbo', term: 2, week: 10, session: null }],
    ['#/s/fbo/t2/w3/s1', { page: 'session', subject: 'fbo', term: 2, week: 3, session: 1 }],
    ['#/s/fbo/t2/x/s1', { page: 'session', subject: 'fbo', term: 2, week: null, session: 1 }],
    ['#//s//fbo///t2', { page: 'subject', subject: 'fbo', term: 2, week: null, session: null }],
    ['#/s/fbo/term2', { page: 'subject', subject: 'fbo', term: null, week: null, session: null }],
    ['#/s/unknown/t2', library],
    ['#/s/%66bo/t2', { page: 'subject', subject: 'fbo', term: 2, week: null, session: null }],
    ['#/deck/fbo-t2w1s1', { page: 'deck', deck: 'fbo-t2w1s1', slide: null, subject: 'fbo' }],
    ['#/deck/fbo-t2w1s1/5', { page: 'deck', deck: 'fbo-t2w1s1', slide: 5, subject: 'fbo' }],
    ['#/deck/fbo-t2w1s1/0', { page: 'deck', deck: 'fbo-t2w1s1', slide: null, subject: 'fbo' }],
    ['#/deck/nope', library],
    ['#/docs/fbo/plan-t2w1s1', { page: 'docs', subject: 'fbo', doc: 'plan-t2w1s1' }],
    ['#/docs/unknown', { page: 'docs', subject: 'fbo', doc: null }],
    ['#/assess', { page: 'assess', id: '', step: '' }],
    ['#/assess/a1/tos', { page: 'assess', id: 'a1', step: 'tos' }],
    ['#/assess/%E0%A4%A', { page: 'assess', id: '%E0%A4%A', step: '' }],
  ];
  for (const [hash, route] of cases) {
    await t.test(hash || '(empty)', () => assert.deepEqual(parse(hash), route));
  }
  await t.test('a docs route with no subject on the computer is the library', async () => {
    const bare = await openShell({ subject: false });
    assert.deepEqual(plain(bare.App.parse('#/docs/unknown')), library);
  });
  await t.test('a deck belongs to its session, and addresses are made back from routes', async () => {
    page.g("registerDeck(Object.assign({}, DECKS['fbo-t2w1s1'], { id: 'fbo-t2w1s2', session: 2 }))");
    const route = page.App.deckRoute('fbo-t2w1s2');
    assert.deepEqual(plain(route), { page: 'session', subject: 'fbo', term: 2, week: 1, session: 2 });
    assert.equal(page.App.hashOf(route), '#/s/fbo/t2/w1/s2');
    assert.deepEqual(plain(page.App.deckRoute(null)), library);
    for (const hash of ['#/browse/techpro/11/maritime', '#/s/fbo/t2/w1', '#/deck/fbo-t2w1s1/3', '#/docs/fbo/log-t2w1', '#/assess/a1/tos']) {
      assert.equal(page.App.hashOf(page.App.parse(hash)), hash);
    }
  });
});

test('history steps keep Back inside the application', async (t) => {
  await t.test('the first place is step 0 with Back disabled, and Back there does nothing', async () => {
    const page = await openShell({ hash: '#/s/fbo/t2' });
    assert.equal(page.App.depth, 0);
    assert.deepEqual({ ...page.window.history.state }, { sd: 0 });
    assert.equal(page.$('.app-back').disabled, true);
    page.App.back();
    page.key('ArrowLeft', { altKey: true });
    assert.deepEqual(page.travels, []);
  });

  await t.test('going adds one step; the current address adds nothing', async () => {
    const page = await openShell({ hash: '#/s/fbo/t2' });
    const entries = page.window.history.length;
    page.App.go('#/s/fbo/t2/w1');
    assert.equal(page.App.depth, 1);
    assert.deepEqual({ ...page.window.history.state }, { sd: 1 });
    assert.equal(page.$('.app-back').disabled, false);
    assert.equal(page.window.history.length, entries + 1);
    page.App.go('#/s/fbo/t2/w1');
    assert.equal(page.window.history.length, entries + 1);
    assert.equal(page.App.depth, 1);
    page.App.back();
    assert.deepEqual(page.travels, ['back']);
  });

  await t.test('a followed link is one step more, stamped on its entry', async () => {
    const page = await openShell({ hash: '#/' });
    page.App.go('#/s/fbo/t2');
    await page.follow('#/s/fbo/t2/w1');
    assert.equal(page.App.depth, 2);
    assert.deepEqual({ ...page.window.history.state }, { sd: 2 });
    assert.equal(page.body.getAttribute('data-page'), 'week');
  });

  await t.test('a reload keeps its step and its other state', async () => {
    const page = await openShell({ hash: '#/s/fbo/t2/w1', state: { sd: 3, scroll: 40 } });
    assert.equal(page.App.depth, 3);
    assert.deepEqual({ ...page.window.history.state }, { sd: 3, scroll: 40 });
    assert.equal(page.$('.app-back').disabled, false);
  });

  await t.test('the mouse side buttons step through the application, never the window', async () => {
    const page = await openShell({ hash: '#/', state: { sd: 2 } });
    const mouse = (type, button) => {
      const event = new page.window.MouseEvent(type, { button, bubbles: true, cancelable: true });
      page.body.dispatchEvent(event);
      return event.defaultPrevented;
    };
    assert.deepEqual([mouse('mousedown', 3), mouse('mouseup', 3), mouse('mousedown', 4), mouse('mouseup', 4)],
      [true, true, true, true]);
    assert.deepEqual(page.travels, ['back', 'forward']);
    assert.equal(mouse('mousedown', 0), false);
  });
});

test('up goes one level along the path', async (t) => {
  const cases = [
    ['#/s/fbo/t2', '#/'], ['#/s/fbo', '#/'], ['#/s/fbo/t2/w1', '#/s/fbo/t2'],
    ['#/s/fbo/t2/w1/s2', '#/s/fbo/t2/w1'], ['#/deck/fbo-t2w1s1/2', '#/s/fbo/t2/w1/s1'],
  ];
  for (const [from, to] of cases) {
    await t.test(from, async () => {
      const page = await openShell({ hash: from });
      page.key('ArrowUp', { altKey: true });
      assert.equal(page.window.location.hash, to);
    });
  }
  await t.test('the library has nothing above it', async () => {
    const page = await openShell({ hash: '#/' });
    page.App.up();
    assert.equal(page.window.location.hash, '#/');
    assert.equal(page.App.depth, 0);
  });
});

test('the path: links, separators that open the navigator, and the slides', async (t) => {
  await t.test('a week: every navigator level gets a separator button, one more after the last', async () => {
    const page = await openShell({ hash: '#/s/fbo/t2/w1', modules: RECORDERS.replace('var Pages', 'var PagesUnused') });
    const nav = page.$('.app-crumbs');
    assert.deepEqual([...nav.querySelectorAll('a')].map((a) => [a.textContent, a.getAttribute('href')]),
      [['Library', '#/'], ['FBO 11', '#/s/fbo'], ['Term 2', '#/s/fbo/t2'], ['Week 1', '#/s/fbo/t2/w1']]);
    assert.deepEqual([...nav.querySelectorAll('[aria-current="page"]')].map((a) => a.textContent), ['Week 1']);
    const seps = [...nav.querySelectorAll('button.app-crumb-sep')];
    assert.deepEqual(seps.map((b) => b.getAttribute('data-nav')), ['#/', '#/s/fbo', '#/s/fbo/t2', '#/s/fbo/t2/w1']);
    assert.equal(seps[1].title, 'The places in FBO 11');
    assert.equal(seps[1].getAttribute('aria-label'), 'The places in FBO 11');
    page.click(seps[2]);
    assert.deepEqual(recorded(page).filter((c) => c[0] === 'navigator'),
      [['navigator', { page: 'subject', subject: 'fbo', term: 2, week: null, session: null }]]);
  });

  await t.test('a session ends without a separator; the slides add "Slides"; documents have plain separators', async () => {
    const page = await openShell({ hash: '#/s/fbo/t2/w1/s1' });
    const nav = page.$('.app-crumbs');
    assert.equal(nav.lastElementChild.tagName, 'A');
    assert.equal(nav.querySelectorAll('button.app-crumb-sep').length, 4);
    page.App.go('#/deck/fbo-t2w1s1');
    assert.deepEqual(plain(page.App.path.at(-1)), ['Slides', '#/deck/fbo-t2w1s1']);
    assert.equal(nav.lastElementChild.textContent, 'Slides');
    assert.equal(nav.querySelector('span.app-crumb-sep').getAttribute('aria-hidden'), 'true');
    page.App.go('#/docs/fbo');
    assert.deepEqual(plain(page.App.path.map((item) => item[0])), ['Library', 'FBO 11', 'All documents']);
    assert.equal(nav.lastElementChild.tagName, 'A');
  });

  await t.test('labels are escaped', async () => {
    const page = await openShell({ hash: '#/s/fbo', modules: `var Pages = { crumbs: () => [['Library', '#/'], ['<b>x</b> & "y"', '#/s/fbo']], subject: () => '' };` });
    const link = page.$('.app-crumbs a[aria-current]');
    assert.equal(link.textContent, '<b>x</b> & "y"');
    assert.equal(link.children.length, 0);
  });
});

test('showing places: the sections, the tabs, the presenter and the remembered place', async (t) => {
  await t.test('the body and the tabs follow the route; the place is remembered', async () => {
    const page = await openShell({ hash: '#/s/fbo/t2/w1', modules: RECORDERS });
    const signals = () => [page.body.dataset.tab, page.body.dataset.view, page.body.dataset.page,
      page.$$('.app-tab[aria-selected="true"]').map((b) => b.dataset.tab).join()];
    const stored = () => JSON.parse(page.window.localStorage.getItem('lumevo.app'));
    assert.deepEqual(signals(), ['present', 'home', 'week', 'present']);
    page.App.go('#/deck/fbo-t2w1s2');
    assert.deepEqual(signals(), ['present', 'deck', 'deck', 'present']);
    page.App.go('#/docs/fbo/plan-t2w1s1');
    assert.deepEqual(signals(), ['handouts', 'deck', 'docs', 'handouts']);
    assert.deepEqual(stored(), { subject: 'fbo', term: 2, tab: 'handouts' });
    page.App.go('#/assess/a1');
    assert.deepEqual(signals(), ['assess', 'deck', 'assess', 'assess']);
    assert.equal(page.App.presenter.deck.id, 'fbo-t2w1s2', 'the deck stays open in the other tabs');
    page.App.go('#/s/fbo/t1');
    assert.deepEqual(signals(), ['present', 'home', 'subject', 'present']);
    assert.equal(page.App.presenter.deck, null, 'a gallery page ends the deck');
    assert.deepEqual(stored(), { subject: 'fbo', term: 1, tab: 'present' });
    assert.deepEqual(recorded(page).map((c) => c.slice(0, 3)), [
      ['week', 'fbo', 2], ['used', '#/s/fbo/t2/w1/s1'], ['docs', 'fbo', 'plan-t2w1s1'], ['used', '#/docs/fbo/plan-t2w1s1'],
      ['assess', 'a1', ''], ['subject', 'fbo', 1]]);
  });

  await t.test('slides open at the remembered slide, and at a named slide even when open', async () => {
    const page = await openShell({ hash: '#/', stored: { 'lumevo.presenter': { positions: { 'fbo-t2w1s1': 3 } } } });
    page.App.go('#/deck/fbo-t2w1s1');
    assert.equal(page.App.presenter.index, 3);
    page.App.presenter.go(1, 0);
    page.App.go('#/assess');
    page.App.go('#/deck/fbo-t2w1s1');
    assert.equal(page.App.presenter.index, 1, 'coming back finds the slides where they were');
    page.App.go('#/deck/fbo-t2w1s1/5');
    assert.equal(page.App.presenter.index, 4);
  });

  await t.test('a subject page uses the current term when the address names none', async () => {
    const page = await openShell({ hash: '#/s/fbo', stored: { 'lumevo.app': { subject: 'fbo', term: 3, tab: 'present' } }, modules: RECORDERS });
    assert.deepEqual(recorded(page)[0], ['subject', 'fbo', 3]);
  });

  await t.test('start: an empty address opens where the teacher last was', async () => {
    const docs = await openShell({ stored: { 'lumevo.app': { subject: 'fbo', term: 2, tab: 'handouts' } } });
    assert.equal(docs.window.location.hash, '#/docs/fbo');
    const home = await openShell({ stored: { 'lumevo.app': { subject: 'gone', term: 'x', tab: 'handouts' } } });
    assert.equal(home.window.location.hash, '#/docs/fbo', 'an unknown subject falls back to the first one');
    assert.equal(home.App.term, 2);
    const plain = await openShell({ hash: '#' });
    assert.equal(plain.window.location.hash, '#/');
  });

  await t.test('with no lessons the documents tab is off and their addresses show the library', async () => {
    const page = await openShell({ hash: '#/docs/unknown', subject: false });
    const tab = page.$('.app-tab[data-tab="handouts"]');
    assert.equal(tab.disabled, true);
    assert.equal(tab.title, 'All documents: the documents of your lessons, once you have some');
    assert.equal(page.body.dataset.page, 'library');
    assert.match(page.$('#home').textContent, /No lessons on this computer yet/);
  });

});

test('tabs and the places other modules open', async (t) => {
  const page = await openShell({ hash: '#/s/fbo/t2/w1', modules: RECORDERS });
  const deck = page.g('DECKS["fbo-t2w1s1"]');
  const cases = [
    ['the Library tab without slides', () => page.click(page.$('.app-tab[data-tab="present"]')), '#/'],
    ['the Assessments tab', () => page.click(page.$('.app-tab[data-tab="assess"]')), '#/assess'],
    ['the All documents tab', () => page.click(page.$('.app-tab[data-tab="handouts"]')), '#/docs/fbo'],
    ['openDeck', () => assert.equal(page.App.openDeck('fbo-t2w1s1'), true), '#/deck/fbo-t2w1s1'],
    ['the Library tab with slides open', () => { page.App.go('#/assess'); page.App.switchTab('present'); }, '#/deck/fbo-t2w1s1'],
    ['the Library tab on the slides themselves', () => page.click(page.$('.app-tab[data-tab="present"]')), '#/'],
    ['openHandouts at the session plan', () => page.App.openHandouts(deck), '#/docs/fbo/plan-t2w1s1'],
    ['showSession', () => page.App.showSession(deck), '#/s/fbo/t2/w1/s1'],
    ['showHome', () => page.App.showHome(), '#/s/fbo/t2'],
    ['openHandouts without a plan', () => page.App.openHandouts(Object.assign({}, deck, { week: 2 })), '#/docs/fbo'],
  ];
  for (const [name, act, address] of cases) {
    await t.test(name, async () => {
      act();
      assert.equal(page.window.location.hash, address);
    });
  }
  await t.test('openDeck answers false for a deck that is not on the computer', async () => {
    assert.equal(page.App.openDeck('nope'), false);
    assert.equal(page.window.location.hash, '#/docs/fbo');
  });
});

test('keys', async (t) => {
  const page = await openShell({ hash: '#/s/fbo/t2/w1', modules: RECORDERS, state: { sd: 1 } });
  const box = page.window.document.createElement('input');
  page.$('#home').appendChild(box);
  const cases = [
    ['Alt+A while typing', 'a', { altKey: true, target: box }, true, '#/assess'],
    ['Alt+D while typing', 'D', { altKey: true, target: box }, true, '#/docs/fbo'],
    ['Alt+Home', 'Home', { altKey: true }, true, '#/'],
    ['Alt+Ctrl+A is not the shell\'s', 'a', { altKey: true, ctrlKey: true }, false, '#/'],
    ['? typed in a box types', '?', { target: box }, false, '#/'],
  ];
  for (const [name, key, init, prevented, address] of cases) {
    await t.test(name, async () => {
      assert.equal(page.key(key, init).defaultPrevented, prevented);
      assert.equal(page.window.location.hash, address);
    });
  }
  await t.test('? elsewhere opens the keys; Ctrl+K opens Go to', async () => {
    recorded(page);
    assert.equal(page.key('?').defaultPrevented, true);
    assert.equal(page.key('k', { ctrlKey: true }).defaultPrevented, true);
    assert.deepEqual(recorded(page), [['overlay-open', 'Keyboard keys', 'ky-panel'], ['navigator', null]]);
  });
  await t.test('while a panel is open only Ctrl+K is heard, and it closes the navigator', async () => {
    Object.assign(page.module('Overlay'), { isOpen: true });
    Object.assign(page.module('Navigator'), { isOpen: () => true });
    // Alt+A, not Alt+Home: the browser's own Home is cancelled whatever is open.
    const at = page.window.location.hash;
    assert.equal(page.key('a', { altKey: true }).defaultPrevented, false);
    assert.equal(page.window.location.hash, at);
    page.key('k', { metaKey: true });
    assert.deepEqual(recorded(page), [['overlay-close', null]]);
    Object.assign(page.module('Overlay'), { isOpen: false });
    Object.assign(page.module('Navigator'), { isOpen: () => false });
  });
  await t.test('while a settings dialog is open the shell takes no keys', async () => {
    page.$('#btnSettings').click();
    page.$('[data-settings="teacher"]').click();
    assert.ok(page.$('.school-dialog'));
    const event = new page.window.KeyboardEvent('keydown', { key: 'k', ctrlKey: true, bubbles: true, cancelable: true });
    page.App.onKey(event); // as a document in a frame would pass it
    assert.equal(event.defaultPrevented, false);
    assert.deepEqual(recorded(page), []);
    page.key('Escape', { target: page.$('.school-dialog input') });
    assert.equal(page.$('.school-dialog'), null);
  });
  await t.test('other keys go to All documents on its tab, and to the slides when they are shown', async () => {
    page.App.go('#/docs/fbo');
    recorded(page);
    page.key('F3');
    assert.deepEqual(recorded(page), [['docs-key', 'F3']]);
    page.App.go('#/deck/fbo-t2w1s1');
    page.key('ArrowRight');
    assert.equal(page.App.presenter.index, 1);
  });
});

test('the gallery section: its buttons and the cover-size wheel', async (t) => {
  await t.test('a pin away from the library changes every copy of it in place', async () => {
    const page = await openShell({ hash: '#/s/fbo/t2/w1', modules: RECORDERS });
    const [first, second] = page.$$('#home [data-pin]');
    const event = page.click(first);
    assert.equal(event.defaultPrevented, true);
    for (const pin of [first, second]) {
      assert.deepEqual([pin.getAttribute('aria-pressed'), pin.title, pin.getAttribute('aria-label'), pin.classList.contains('pg-pop')],
        ['true', 'Unpin from the library', 'Unpin Week 1', true]);
    }
    assert.equal(page.$$('#home [data-pin]')[0], first, 'the page was not drawn again');
    page.click(second);
    assert.deepEqual([first.getAttribute('aria-pressed'), first.getAttribute('aria-label')], ['false', 'Pin Week 1']);
  });

  await t.test('a pin on the library draws it again and the focus comes back to the pin', async () => {
    const page = await openShell({ hash: '#/', modules: RECORDERS });
    const pin = page.$('#home [data-pin]');
    page.click(pin);
    const again = page.$('#home [data-pin]');
    assert.notEqual(again, pin);
    assert.equal(page.window.document.activeElement, again);
  });

  await t.test('Start goes where it says; the print set prints the checked documents in the subject\'s order', async () => {
    const page = await openShell({ hash: '#/s/fbo/t2/w1', modules: RECORDERS,
      stored: { 'lumevo.teacher': { teacher: 'Maria Villanueva' } } });
    // The teacher chose long bond in All documents and no assignment line; her own name prints.
    Object.assign(page.App.library.prefs, { paper: 'long', assignment: false });
    page.click(page.$('[data-go]'));
    assert.equal(page.window.location.hash, '#/deck/fbo-t2w1s2');
    page.App.go('#/s/fbo/t2/w1/s1');
    recorded(page);
    page.click(page.$('[data-printset-go]'));
    page.App.printDoc('log-t2w1');
    page.App.printDoc('nope');
    page.click(page.$('[data-taught]'));
    assert.deepEqual(recorded(page).filter((c) => c[0] !== 'session' && c[0] !== 'used'), [
      ['print', ['plan-t2w1s1', 'sheet-t2w1s1'], 'long', false, 'Maria Villanueva'],
      ['print', ['log-t2w1'], 'long', false, 'Maria Villanueva'],
      ['taught', '#/s/fbo/t2/w1/s1'],
    ]);
  });

  await t.test('"More below" shows while the page goes on below the section\'s edge, and scrolls there', async () => {
    const page = await openShell({ hash: '#/s/fbo/t2/w1', modules: RECORDERS });
    const home = page.$('#home');
    let height = 1200;
    Object.defineProperty(home, 'scrollHeight', { configurable: true, get: () => height });
    Object.defineProperty(home, 'clientHeight', { configurable: true, get: () => 700 });
    const scrolls = [];
    home.scrollBy = (options) => { scrolls.push(options.top); };
    const cases = [
      ['the top of a long page', 0, 1200, true],
      ['half way', 300, 1200, true],
      ['within the slack of the end', 497, 1200, false],
      ['the end', 500, 1200, false],
      ['a page that fits', 0, 700, false],
    ];
    for (const [name, top, total, shown] of cases) {
      height = total;
      home.scrollTop = top;
      home.dispatchEvent(new page.window.Event('scroll'));
      assert.equal(home.classList.contains('has-more'), shown, name);
    }
    const hint = home.querySelector(':scope > .app-more');
    assert.equal(hint.textContent, 'More below');
    assert.equal(hint.getAttribute('aria-hidden'), 'true', 'a hint for the eye; the keys and the wheel scroll as ever');
    page.click(hint.querySelector('span'));
    assert.deepEqual(scrolls, [560]);
    page.App.go('#/s/fbo/t2/w2');
    assert.equal(page.$$('#home > .app-more').length, 1, 'every page drawn has its hint');
  });

  await t.test('Ctrl + wheel steps the cover size once per 180 ms, only on a page with a View button', async () => {
    const page = await openShell({ hash: '#/', modules: RECORDERS });
    let now = 1000;
    page.window.Date.now = () => now;
    const wheel = (deltaY, ctrlKey = true) => {
      const event = new page.window.WheelEvent('wheel', { deltaY, ctrlKey, bubbles: true, cancelable: true });
      page.$('#home').firstElementChild.dispatchEvent(event);
      return event.defaultPrevented;
    };
    recorded(page);
    assert.equal(wheel(-100, false), false);
    assert.equal(wheel(-100), true);
    now += 179;
    assert.equal(wheel(100), true, 'a quick second turn is swallowed, not zoomed');
    now += 1;
    wheel(100);
    assert.deepEqual(recorded(page), [['step', 'library', true], ['step', 'library', false]]);
    page.App.go('#/s/fbo/t2');
    assert.equal(wheel(-100), false, 'without a View button the window zooms as usual');
  });
});
