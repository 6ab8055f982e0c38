'use strict';
// The keyboard keys panel and the browser's own keys that the page keeps to
// itself: reloading, leaving, printing the bare page and the browser's tools
// do nothing, while the application's own keys and the teacher's typing work.
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, importModule, appFile } = require('./helpers/page');
const { declaredNames } = require('./helpers/lesson-globals');
const { openShell } = require('./helpers/shell-page');
const { openSlidesPage, audienceMarkup, keyEvent } = require('./helpers/slides-world');

const own = (rel) => declaredNames(appFile(rel));

/** A bare page with the helpers and the keys module; an input to type in. */
async function openKeys({ overlay = false } = {}) {
  const window = openWindow({ html: '<!doctype html><html><body data-tab="present" data-view="home">' +
    '<input id="box"><button id="btn">A button</button></body></html>' });
  await loadScripts(window, { 'js/icons.js': own('js/icons.js'), 'js/util.js': own('js/util.js'), 'js/keys.js': ['KEYS', 'Keys'] });
  let stand = null;
  if (overlay) {
    // The overlay's own contract, put on the overlay the keys module imports: an empty panel to fill, and close.
    // 'refuses' is an overlay that could not open its panel.
    const { Overlay } = await importModule(window, 'js/overlay.js');
    stand = window.eval(`(Overlay, refuses) => Object.assign(Overlay, {
      panel: null,
      open(options) {
        this.options = options;
        if (refuses) return null;
        this.panel = document.createElement('div');
        document.body.appendChild(this.panel);
        return this.panel;
      },
      close() { this.closed = true; this.panel.remove(); },
    })`)(Overlay, overlay === 'refuses');
  }
  const press = (key, { target = window.document.body, ...mods } = {}) => {
    const event = new window.KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...mods });
    target.dispatchEvent(event);
    return event.defaultPrevented;
  };
  return { window, Keys: window.eval('Keys'), press, overlay: stand };
}

test('the browser\'s keys that leave, reload, print the bare page or open its tools do nothing', async (t) => {
  const { window, press } = await openKeys();
  const box = window.document.getElementById('box');
  const blocked = [
    ['F5'], ['F5', { ctrlKey: true }], ['F5', { shiftKey: true }], ['r', { ctrlKey: true }], ['R', { ctrlKey: true, shiftKey: true }],
    ['r', { metaKey: true }], ['BrowserRefresh'],
    ['ArrowLeft', { altKey: true }], ['ArrowRight', { altKey: true }], ['Home', { altKey: true }], ['BrowserBack'],
    ['BrowserForward'], ['n', { ctrlKey: true }], ['t', { ctrlKey: true }], ['o', { ctrlKey: true }], ['l', { ctrlKey: true }],
    ['s', { ctrlKey: true }], ['u', { ctrlKey: true }], ['h', { ctrlKey: true }], ['j', { ctrlKey: true }],
    ['p', { ctrlKey: true }], ['P', { ctrlKey: true, shiftKey: true }], ['p', { metaKey: true }],
    ['F12'], ['I', { ctrlKey: true, shiftKey: true }], ['J', { ctrlKey: true, shiftKey: true }],
    ['C', { ctrlKey: true, shiftKey: true }], ['F7'],
    // A Russian layout gives another letter; the browser's shortcut goes by the key's place.
    ['\u043a', { ctrlKey: true, code: 'KeyR' }],
  ];
  const passed = [
    ['r'], ['R', { shiftKey: true }], ['p'], ['F1'], ['F3'], ['?', { shiftKey: true }], ['Escape'], ['ArrowLeft'],
    ['c', { ctrlKey: true }], ['v', { ctrlKey: true }], ['x', { ctrlKey: true }], ['a', { ctrlKey: true }], ['z', { ctrlKey: true }],
    ['f', { ctrlKey: true }], ['k', { ctrlKey: true }], ['w', { ctrlKey: true }], ['F4', { altKey: true }],
    ['+', { ctrlKey: true }], ['0', { ctrlKey: true }], ['a', { altKey: true }], ['d', { altKey: true }],
    ['r', { ctrlKey: true, altKey: true }], ['Backspace'],
  ];
  for (const [key, mods = {}] of blocked) {
    await t.test('blocked: ' + JSON.stringify([key, mods]), async () => {
      assert.equal(press(key, mods), true);
      assert.equal(press(key, { ...mods, target: box }), true, 'also while typing in a box');
    });
  }
  for (const [key, mods = {}] of passed) {
    await t.test('left alone: ' + JSON.stringify([key, mods]), async () => {
      assert.equal(press(key, mods), false);
      assert.equal(press(key, { ...mods, target: box }), false);
    });
  }
});

test('the shell still acts on its own keys that the browser would have used', async () => {
  const page = await openShell({ hash: '#/' });
  await page.follow('#/s/fbo/t2/w1');
  const event = page.key('ArrowLeft', { altKey: true });
  assert.equal(event.defaultPrevented, true);
  assert.deepEqual(page.travels, ['back'], 'Alt+Left is the application\'s Back');
  // A document in a frame passes its keys to the shell: the browser's keys are kept there too.
  const framed = new page.window.KeyboardEvent('keydown', { key: 'F5', cancelable: true });
  page.App.onKey(framed);
  assert.equal(framed.defaultPrevented, true);
});

test('the keys panel: the place\'s keys first, marked you are here, then the others in table order', async (t) => {
  const { window, Keys } = await openKeys();
  const body = window.document.body;
  const places = [
    [{ 'data-tab': 'present', 'data-view': 'home' }, 'lessons', 'In the library and its pages'],
    [{ 'data-tab': 'present', 'data-view': 'deck' }, 'deck', 'In the slides'],
    [{ 'data-tab': 'handouts', 'data-view': 'deck' }, 'handouts', 'In All documents'],
    [{ 'data-tab': 'assess', 'data-view': 'deck' }, 'lessons', 'In the library and its pages'],
  ];
  for (const [attrs, place, first] of places) {
    await t.test(place + ' ' + JSON.stringify(attrs), async () => {
      for (const [name, value] of Object.entries(attrs)) body.setAttribute(name, value);
      assert.equal(Keys.place(), place);
      const root = window.document.createElement('div');
      root.innerHTML = Keys.html(place);
      const titles = [...root.querySelectorAll('.ky-group h3')].map((h) => h.textContent);
      assert.equal(titles[0], first + ' you are here');
      assert.equal(titles.filter((title) => title.includes('you are here')).length, 1);
      const order = ['In the slides', 'In All documents', 'In the library and its pages', 'Anywhere'];
      assert.deepEqual(titles.slice(1), order.filter((title) => title !== first));
    });
  }
  const root = window.document.createElement('div');
  root.innerHTML = Keys.html('lessons');
  const zoom = [...root.querySelectorAll('.ky-row')].find((row) => row.textContent.includes('zoom in and out'));
  assert.deepEqual([...zoom.querySelectorAll('kbd')].map((k) => k.textContent), ['Ctrl +', 'Ctrl \u2212']);
});

test('the keys panel opens in the overlay with its close button focused, and closes from it', async () => {
  const { window, Keys, overlay } = await openKeys({ overlay: true });
  assert.equal(Keys.open(), true);
  assert.equal(overlay.options.label, 'Keyboard keys');
  assert.equal(overlay.options.cls, 'ky-panel');
  const close = overlay.panel.querySelector('[data-ky="close"]');
  assert.equal(window.document.activeElement, close);
  assert.equal(close.getAttribute('title'), 'Close (Esc)');
  close.click();
  assert.equal(overlay.closed, true);
  const refused = await openKeys({ overlay: 'refuses' });
  assert.equal(refused.Keys.open(), false, 'when the overlay cannot open, neither does the panel');
  assert.equal(refused.overlay.options.label, 'Keyboard keys');
  assert.equal(refused.window.document.querySelector('[data-ky="close"]'), null);
});

test('the slides window blocks the same browser keys and still hands a remote\'s keys to the presenter', async (t) => {
  const html = fs.readFileSync(path.join(__dirname, '..', '..', 'app', 'audience.html'), 'utf8');
  const entries = [...html.matchAll(/<script type="module" src="([^"]+)"/g)].map((m) => m[1]);
  assert.deepEqual(entries, ['js/main-audience.js'], 'the slides window starts from its entry module');

  // The page as it runs: its entry module brings in the guard with the window's own part and starts it.
  const page = await openSlidesPage({ html: audienceMarkup(), page: 'audience.html', scripts: { 'js/main-audience.js': [] } });
  const { window } = page;
  const { ProjectorLink } = await importModule(window, 'js/projector.js');
  const heard = [];
  new ProjectorLink('presenter', (m) => { if (m.type === 'key') heard.push(m.key); });
  const press = (key, mods = {}) => {
    const event = keyEvent(window, key, mods);
    window.document.body.dispatchEvent(event);
    page.bus.deliver();
    return event.defaultPrevented;
  };
  const cases = [
    // [key, modifiers, whether the browser's action is cancelled, what the presenter hears]
    ['F5', {}, true, []], ['r', { ctrlKey: true }, true, []], ['ArrowLeft', { altKey: true }, true, []],
    ['BrowserBack', {}, true, []], ['p', { ctrlKey: true }, true, []], ['F12', {}, true, []],
    ['I', { ctrlKey: true, shiftKey: true }, true, []], ['n', { ctrlKey: true }, true, []],
    ['ArrowRight', {}, true, ['ArrowRight']], [' ', {}, true, [' ']], ['Backspace', {}, true, ['Backspace']],
    ['End', {}, true, ['End']], ['Escape', {}, true, ['Escape']],
    ['w', { ctrlKey: true }, false, []], ['F4', { altKey: true }, false, []],
  ];
  for (const [key, mods, blocked, sent] of cases) {
    await t.test(JSON.stringify([key, mods]), async () => {
      heard.length = 0;
      assert.equal(press(key, mods), blocked);
      assert.deepEqual(heard, sent);
    });
  }
});
