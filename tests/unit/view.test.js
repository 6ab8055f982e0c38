'use strict';
// The look and the pages' views (PageView): the kept record and what damaged,
// older or hand-edited records read as, the cover-size steps, the look on the
// root element, and the panel that previews a choice pointed at and keeps it on
// a click.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, appFile, standIn, installClock } = require('./helpers/page');
const { declaredNames } = require('./helpers/lesson-globals');

const own = (rel) => declaredNames(appFile(rel));

/**
 * A bare page with the helpers, the overlay, the layouts and the view settings,
 * the look applied as the page's entry module applies it; `kept` is the stored
 * view record (a text is stored as it is, undefined stores nothing). `modules`
 * stands in over members of the page's modules (see standIn).
 */
async function openView({ kept, modules = '', storage = true } = {}) {
  const window = openWindow({ html: '<!doctype html><html><body><header class="app-header"><nav class="app-crumbs"></nav>' +
    '<div class="app-settings"><button id="btnSettings">Settings</button></div></header><main id="home"></main></body></html>' });
  if (kept !== undefined) window.localStorage.setItem('lumevo.view', typeof kept === 'string' ? kept : JSON.stringify(kept));
  if (!storage) {
    const broken = () => { throw new window.DOMException('denied', 'SecurityError'); };
    Object.defineProperty(window, 'localStorage', { configurable: true, get: broken });
  }
  await loadScripts(window, { 'js/icons.js': own('js/icons.js'), 'js/util.js': own('js/util.js'), 'js/slides.js': own('js/slides.js') });
  await loadScripts(window, { 'js/overlay.js': ['Overlay'], 'js/layout.js': own('js/layout.js'), 'js/view.js': own('js/view.js') });
  if (modules) standIn(window, modules);
  const PageView = window.eval('PageView');
  PageView.apply();
  return { window, PageView, root: window.document.documentElement };
}

const plain = (value) => JSON.parse(JSON.stringify(value));
const FIRST = { nav: 'path', theme: 'ivory', effects: 'full', spacing: 'roomy', text: 'normal', icons: '2d' };

test('the kept record: what each stored shape reads as', async (t) => {
  const cases = [
    ['nothing kept', undefined, FIRST, {}],
    ['not JSON at all', '{"theme": "dark",', FIRST, {}],
    ['a list', [1, 2, 3], FIRST, {}],
    ['a bare text', '"dark"', FIRST, {}],
    ['every look choice kept', { nav: 'bars', theme: 'contrast', effects: 'reduced', spacing: 'compact', text: 'large', icons: '3d' },
      { nav: 'bars', theme: 'contrast', effects: 'reduced', spacing: 'compact', text: 'large', icons: '3d' }, {}],
    ['unknown values give their first value and keep the rest',
      { nav: 'floating', theme: 'dark', effects: 'some', spacing: 7, text: 'large', icons: null, extra: 'x' },
      Object.assign({}, FIRST, { theme: 'dark', text: 'large' }), {}],
    ['older shape: effects as a yes or no, pages at the top, a bare layout name',
      { effects: true, library: { layout: 'small' }, places: { week: 'list' } },
      Object.assign({}, FIRST, { effects: 'reduced' }), { library: { layout: 'small' }, week: { layout: 'list' } }],
    ['places that are not a record', { theme: 'dark', places: ['library'] }, Object.assign({}, FIRST, { theme: 'dark' }), {}],
    ['each page keeps only its own members with sound values', {
      places: {
        library: { layout: 'huge', sort: 'ready', lines: 'no', recent: false, pane: 'details', taught: false },
        browse: { layout: 'cards', sort: 'ready', badges: false },
        subject: { sort: 'ready', pane: 'preview', later: false, taught: true },
        week: { pane: 'preview', sort: 'az', layout: 'details' },
        attic: { layout: 'list' },
        ['__proto__']: { layout: 'list' },
      },
    }, FIRST, {
      library: { recent: false },
      browse: { layout: 'cards', sort: 'ready', badges: false },
      subject: { sort: 'ready', later: false, taught: true },
      week: { pane: 'preview', layout: 'details' },
    }],
    ['a page whose view is all unsound is dropped', { places: { subject: { layout: 3, pane: 'preview' } } }, FIRST, {}],
  ];
  for (const [name, kept, look, places] of cases) {
    await t.test(name, async () => {
      const { PageView } = await openView({ kept: kept && kept.places && Object.prototype.hasOwnProperty.call(kept.places, '__proto__')
        ? kept : kept });
      assert.deepEqual(plain(PageView.personal()), look);
      assert.deepEqual(plain(PageView.read().places), places);
    });
  }

  await t.test('a hand-edited __proto__ page changes nothing else', async () => {
    const { PageView, window } = await openView({ kept: '{"places": {"__proto__": {"layout": "list"}, "week": {"layout": "small"}}}' });
    assert.deepEqual(plain(PageView.read().places), { week: { layout: 'small' } });
    assert.equal(PageView.layout('library'), 'large');
    assert.equal(window.eval('({}).layout'), undefined);
  });

  await t.test('storage that cannot be read or written: the first values hold and changes live in memory', async () => {
    const { PageView, root } = await openView({ storage: false });
    assert.deepEqual(plain(PageView.personal()), FIRST);
    PageView.setPersonal({ theme: 'dark' });
    PageView.set('week', { layout: 'list' });
    assert.equal(root.getAttribute('data-theme'), 'dark');
    assert.equal(PageView.layout('week'), 'list');
  });
});

test('changes are kept whole, and only sound ones', async () => {
  const { PageView, window } = await openView({ kept: { theme: 'dark', places: { week: { layout: 'small' } } } });
  const stored = () => JSON.parse(window.localStorage.getItem('lumevo.view'));
  PageView.set('library', { layout: 'list', sort: 'az', recent: false });
  PageView.set('library', { sort: 'ready', lines: false });
  PageView.set('nowhere', { layout: 'list' });
  assert.deepEqual(stored().places, { week: { layout: 'small' }, library: { layout: 'list', sort: 'az', recent: false, lines: false } });
  PageView.setPersonal({ spacing: 'compact', theme: 'neon' });
  assert.deepEqual([stored().theme, stored().spacing], ['dark', 'compact']);
  PageView.reset('library');
  assert.deepEqual(stored().places, { week: { layout: 'small' } }, 'Reset this view forgets the page, not the look');
  assert.equal(stored().theme, 'dark');
});

test('layouts: each page\'s first layout, and Ctrl + wheel steps through the cover sizes', async (t) => {
  const { PageView } = await openView();
  assert.deepEqual(['library', 'browse', 'subject', 'week', 'other'].map((p) => PageView.layout(p)),
    ['large', 'medium', 'large', 'large', 'large']);
  const cases = [
    ['small, larger', 'small', true, true, 'medium'],
    ['medium, larger', 'medium', true, true, 'large'],
    ['large, larger: nothing more', 'large', true, false, 'large'],
    ['large, smaller', 'large', false, true, 'medium'],
    ['small, smaller: nothing more', 'small', false, false, 'small'],
    ['a list, either way, is medium', 'list', true, true, 'medium'],
    ['details, smaller, is medium', 'details', false, true, 'medium'],
  ];
  for (const [name, from, larger, changed, to] of cases) {
    await t.test(name, async () => {
      PageView.set('week', { layout: from });
      assert.equal(PageView.step('week', larger), changed);
      assert.equal(PageView.layout('week'), to);
    });
  }
  await t.test('the browse page starts at medium: larger gives large', async () => {
    assert.equal(PageView.step('browse', true), true);
    assert.equal(PageView.layout('browse'), 'large');
  });
});

test('the look on the root element and the body\'s layout', async (t) => {
  await t.test('as soon as the page applies the look: the kept theme, effects and layout hold', async () => {
    const { root, window } = await openView({ kept: { theme: 'contrast', effects: 'reduced', nav: 'rail' } });
    assert.equal(root.getAttribute('data-theme'), 'contrast');
    assert.equal(root.getAttribute('data-effects'), 'reduced');
    assert.equal(window.document.body.getAttribute('data-layout'), 'rail');
  });
  await t.test('Ivory and full effects leave no attribute', async () => {
    const { root, PageView } = await openView({ kept: { theme: 'dark', effects: 'reduced' } });
    PageView.setPersonal({ theme: 'ivory', effects: 'full' });
    assert.equal(root.hasAttribute('data-theme'), false);
    assert.equal(root.hasAttribute('data-effects'), false);
  });
  await t.test('a kept layout that is not one of the four is drawn as the path', async () => {
    const { window } = await openView({ kept: { nav: 'ribbon' } });
    assert.equal(window.document.body.getAttribute('data-layout'), 'path');
  });
});

/**
 * A page with a View button, App's refresh counted, and the overlay's panels
 * noted as they open (on the real overlay), on a clock the test moves.
 */
async function panelPage({ kept } = {}) {
  const page = await openView({
    kept,
    modules: `var App = { refresh() { window.refreshes += 1; document.getElementById('home').innerHTML =
      '<button data-view-open="week">View</button>'; } };`,
  });
  const { window } = page;
  page.clock = installClock(window);
  window.refreshes = 0;
  window.opened = [];
  const Overlay = window.eval('Overlay');
  const open = Overlay.open;
  Overlay.open = (options) => {
    window.opened.push({ label: options.label, cls: options.cls, anchor: options.anchor && options.anchor.id });
    return open.call(Overlay, options);
  };
  window.document.getElementById('home').innerHTML = '<button data-view-open="week" id="viewBtn">View</button>';
  page.$ = (s) => window.document.querySelector(s);
  page.$$ = (s) => [...window.document.querySelectorAll(s)];
  page.refreshes = () => window.eval('refreshes');
  page.fire = (el, type) => el.dispatchEvent(new window.MouseEvent(type, { bubbles: type !== 'pointerleave' }));
  page.click = (el) => el.dispatchEvent(new window.MouseEvent('click', { bubbles: true, cancelable: true }));
  return page;
}

test('the View panel: previews what is pointed at, keeps what is clicked', async (t) => {
  const page = await panelPage({ kept: { places: { week: { layout: 'small' } } } });
  const { PageView, window, root, $, $$ } = page;
  PageView.open($('#viewBtn'));
  const panel = $('.vw-head').parentElement;

  await t.test('it opens on the overlay beside its button, the kept layout checked and focused', async () => {
    assert.deepEqual(plain(window.eval('opened')), [{ label: 'View: The sessions', cls: 'vw-panel', anchor: 'viewBtn' }]);
    assert.equal(window.document.activeElement.getAttribute('data-vw-value'), 'small');
    assert.deepEqual($$('[data-vw-layout]').map((b) => [b.textContent, b.getAttribute('aria-checked')]), [
      ['Large covers', 'false'], ['Medium covers', 'false'], ['Small covers', 'true'], ['Cards', 'false'], ['List', 'false'],
      ['Details', 'false']]);
    assert.deepEqual($$('[data-vw-switch]').map((b) => b.textContent), ['Descriptions', 'Labels', 'Taught marks', 'Reduce effects']);
    assert.deepEqual($$('[data-vw-member="pane"]').map((b) => b.textContent), ['None', 'Details', 'Preview of the slides']);
    assert.equal($$('[data-vw-member="sort"]').length, 0, 'the week page has no orders');
    assert.deepEqual($$('[data-vw-member="nav"]').map((b) => b.textContent), ['Path at the top', 'Sidebar', 'Icon rail', 'Menus and bars']);
    assert.equal($('.vw-foot').textContent, 'Reset this viewCtrl + mouse wheel: the cover size');
  });

  await t.test('pointing at Dark shows it at once; leaving the panel returns to the kept theme', async () => {
    const before = page.refreshes();
    page.fire($('[data-vw-member="theme"][data-vw-value="dark"]'), 'pointerover');
    assert.equal(root.getAttribute('data-theme'), 'dark');
    assert.equal(PageView.personal().theme, 'dark');
    assert.equal(page.refreshes(), before + 1);
    page.fire(panel, 'pointerleave');
    assert.equal(root.hasAttribute('data-theme'), false);
    assert.equal(JSON.parse(window.localStorage.getItem('lumevo.view') || '{}').theme, undefined);
  });

  await t.test('pointing at a layout shows it on the page\'s view only while pointed at', async () => {
    page.fire($('[data-vw-value="list"]'), 'pointerover');
    assert.equal(PageView.layout('week'), 'list');
    assert.equal(PageView.layout('subject'), 'large');
    page.fire(panel, 'pointerleave');
    assert.equal(PageView.layout('week'), 'small');
  });

  await t.test('a switch pointed at changes nothing until clicked', async () => {
    const lines = $('[data-vw-switch="lines"]');
    page.fire(lines, 'pointerover');
    assert.equal(PageView.get('week').lines, undefined);
    page.click(lines);
    assert.equal(PageView.get('week').lines, false);
    assert.equal($('[data-vw-switch="lines"]').getAttribute('aria-checked'), 'false');
    assert.equal(window.document.activeElement, $('[data-vw-switch="lines"]'), 'the focus stays on the same control');
  });

  await t.test('a click keeps a radio: the look for a look choice, the page for a page choice', async () => {
    page.click($('[data-vw-member="theme"][data-vw-value="contrast"]'));
    page.click($('[data-vw-value="cards"]'));
    page.click($('[data-vw-member="pane"][data-vw-value="preview"]'));
    const kept = JSON.parse(window.localStorage.getItem('lumevo.view'));
    assert.equal(kept.theme, 'contrast');
    assert.deepEqual(kept.places.week, { layout: 'cards', lines: false, pane: 'preview' });
    assert.equal(root.getAttribute('data-theme'), 'contrast');
    page.fire(panel, 'pointerleave');
    assert.equal(root.getAttribute('data-theme'), 'contrast', 'leaving keeps what was clicked');
    page.click($('[data-vw-switch="effects"]'));
    assert.equal(root.getAttribute('data-effects'), 'reduced');
  });

  await t.test('Reset this view forgets the page\'s layout, shows, pane and order but not the look', async () => {
    page.click($('[data-vw-reset]'));
    assert.deepEqual(plain(PageView.get('week')), {});
    assert.equal(PageView.personal().theme, 'contrast');
    assert.equal($('[data-vw-value="large"][data-vw-layout]').getAttribute('aria-checked'), 'true');
  });

  await t.test('closing gives the focus to the page\'s View button, drawn again under the panel', async () => {
    page.fire($('[data-vw-member="theme"][data-vw-value="dark"]'), 'pointerover');
    window.document.getElementById('home').innerHTML = '<button data-view-open="week" id="again">View</button>';
    const opener = $('#again');
    page.click($('[data-vw-close]'));
    const focused = window.document.activeElement;
    assert.notEqual(focused, opener, 'the preview\'s end drew the page again');
    assert.equal(focused.isConnected && focused.getAttribute('data-view-open'), 'week');
    assert.equal(root.getAttribute('data-theme'), 'contrast', 'closing ends the preview');
    assert.equal(PageView.shown, null);
  });
});

test('the Appearance panel, on the overlay beside the gear', async (t) => {
  const page = await panelPage({ kept: { theme: 'dark', text: 'large', places: { week: { layout: 'list' } } } });
  const { PageView, window, root, $, $$ } = page;
  const gear = $('#btnSettings');
  PageView.open(gear);

  await t.test('it shows the look alone, under The whole app', async () => {
    assert.deepEqual(plain(window.eval('opened')), [{ label: 'Appearance', cls: 'vw-panel', anchor: 'btnSettings' }]);
    const panel = $('.vw-panel');
    assert.equal(panel.getAttribute('role'), 'dialog');
    assert.equal(panel.getAttribute('aria-label'), 'Appearance');
    assert.equal($('.vw-look-head').textContent, 'The whole app');
    assert.equal($$('[data-vw-layout]').length, 0);
    assert.deepEqual($$('[data-vw-member="theme"]').map((b) => [b.textContent, b.getAttribute('aria-checked')]),
      [['Ivory', 'false'], ['Dark', 'true'], ['High contrast', 'false']]);
    assert.equal($('[data-vw-switch="effects"]').title, 'No movement and no glass: lighter work for an older laptop');
  });

  await t.test('Back to the app\'s own look sets every look choice to its first value, keeping the pages\' views', async () => {
    page.click($('[data-vw-own-reset]'));
    assert.deepEqual(plain(PageView.personal()), FIRST);
    assert.equal(root.hasAttribute('data-theme'), false);
    assert.equal(PageView.layout('week'), 'list');
  });

  await t.test('the arrow keys move among a group\'s radios, previewing each, and wrap round', async () => {
    $('[data-vw-member="theme"][data-vw-value="ivory"]').focus();
    const press = (key) => window.document.activeElement.dispatchEvent(
      new window.KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    press('ArrowRight');
    assert.equal(window.document.activeElement.textContent, 'Dark');
    assert.equal(root.getAttribute('data-theme'), 'dark');
    press('ArrowRight');
    press('ArrowDown');
    assert.equal(window.document.activeElement.textContent, 'Ivory');
    press('ArrowLeft');
    assert.equal(window.document.activeElement.textContent, 'High contrast');
    assert.equal(PageView.read().theme, 'ivory', 'nothing is kept until a click');
  });

  await t.test('Esc closes it and the focus goes back to the gear', async () => {
    const esc = new window.KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
    window.document.activeElement.dispatchEvent(esc);
    assert.equal(PageView.shown, null);
    assert.equal(window.document.activeElement, gear);
    await page.clock.advance(1000);
    assert.equal($('.vw-panel'), null);
  });
});

test('the panel opens under its button, or above it when the button sits low', async (t) => {
  // [the button's top, where the panel is set] in a 1366 x 768 window, the button 40 high at the right
  const cases = [
    [10, { top: '58px', bottom: '', maxHeight: '694px' }],
    [300, { top: '348px', bottom: '', maxHeight: '404px' }],
    [420, { top: '', bottom: '356px', maxHeight: '396px' }],
    [700, { top: '', bottom: '76px', maxHeight: '676px' }],
  ];
  for (const [top, expected] of cases) {
    await t.test(`a button at ${top}px`, async () => {
      const page = await panelPage();
      Object.defineProperty(page.window, 'innerWidth', { configurable: true, value: 1366 });
      Object.defineProperty(page.window, 'innerHeight', { configurable: true, value: 768 });
      const gear = page.$('#btnSettings');
      gear.getBoundingClientRect = () => ({ top, bottom: top + 40, left: 1300, right: 1340, width: 40, height: 40 });
      page.PageView.open(gear);
      const panel = page.$('.vw-panel');
      for (const [prop, value] of Object.entries(expected)) assert.equal(panel.style[prop], value, prop);
      // 400 wide, its right edge with the gear's (26px from the window's): from 940px.
      assert.deepEqual([panel.style.width, panel.style.right], ['400px', '26px']);
    });
  }
});

test('a place shown while a theme is pointed at closes the panel quietly and the kept look returns', async () => {
  const page = await panelPage({ kept: { theme: 'contrast' } });
  const { PageView, window, root, $ } = page;
  PageView.open($('#viewBtn'));
  page.fire($('[data-vw-member="theme"][data-vw-value="dark"]'), 'pointerover');
  assert.equal(root.getAttribute('data-theme'), 'dark');
  // The shell closes the overlay quietly on every change of place: no onClose.
  window.eval('Overlay').close({ quiet: true });
  assert.equal(PageView.get('week').layout, undefined);
  assert.equal(PageView.personal().theme, 'contrast');
  assert.equal(root.getAttribute('data-theme'), 'contrast');
});
