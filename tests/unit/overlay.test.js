'use strict';
// The glass overlay on its own: a page with a few buttons, the page helpers and
// js/overlay.js, on a hand-driven clock.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, installClock, appFile } = require('./helpers/page');
const { declaredNames } = require('./helpers/lesson-globals');

const PAGE = '<!doctype html><html><body><button id="opener">Open</button><button id="other">Other</button>' +
  '<aside class="side"><button id="sideButton">View</button></aside></body></html>';

async function openPage({ reduced = false } = {}) {
  const window = openWindow({ html: PAGE });
  const clock = installClock(window);
  if (reduced) window.document.documentElement.setAttribute('data-effects', 'reduced');
  await loadScripts(window, { 'js/util.js': declaredNames(appFile('js/util.js')), 'js/overlay.js': declaredNames(appFile('js/overlay.js')) });
  const Overlay = window.eval('Overlay');
  const $ = (selector) => window.document.querySelector(selector);
  const key = (target, name, mods = {}) => {
    const event = new window.KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...mods });
    target.dispatchEvent(event);
    return event;
  };
  return { window, clock, Overlay, $, key, document: window.document };
}

/** A panel with three buttons, opened from #opener. */
function openFilled(page, options = {}) {
  page.$('#opener').focus();
  const panel = page.Overlay.open(Object.assign({ label: 'Test panel', cls: 'tp-panel' }, options));
  panel.innerHTML = '<button id="a">A</button><button id="b">B</button><button id="c">C</button>';
  return panel;
}

test('a panel opens as a labelled modal dialog over the page, and Esc closes it and gives the focus back', async () => {
  const page = await openPage();
  const closed = [];
  const reached = [];
  page.document.addEventListener('keydown', (event) => reached.push(event.key));
  const panel = openFilled(page, { onClose: () => closed.push('closed') });

  const root = page.$('.ov');
  assert.ok(root && root.contains(panel), 'the layer holds the panel');
  assert.equal(root.classList.contains('ov-pop'), false, 'no anchor: the page is tinted');
  assert.equal(panel.getAttribute('role'), 'dialog');
  assert.equal(panel.getAttribute('aria-modal'), 'true');
  assert.equal(panel.getAttribute('aria-label'), 'Test panel');
  assert.equal(panel.className, 'ov-panel tp-panel');
  assert.equal(panel.tabIndex, -1, 'the panel itself takes the focus only from a script');
  assert.equal(page.Overlay.isOpen, true);
  assert.equal(page.Overlay.current.panel, panel);

  page.$('#b').focus();
  const esc = page.key(page.$('#b'), 'Escape');
  assert.equal(esc.defaultPrevented, true);
  assert.deepEqual(reached, [], 'Esc goes no further than the panel');
  assert.deepEqual(closed, ['closed']);
  assert.equal(page.Overlay.isOpen, false);
  assert.equal(page.Overlay.current, null);
  assert.equal(page.document.activeElement, page.$('#opener'), 'the focus is back on what opened it');

  // The focus lost to the page (a click on the panel's plain text): Esc still closes the panel, and only that.
  openFilled(page);
  page.document.activeElement.blur();
  const lost = page.key(page.document.body, 'Escape');
  assert.equal(lost.defaultPrevented, true);
  assert.deepEqual(reached, [], 'the page does not see that Esc either');
  assert.equal(page.Overlay.isOpen, false);
});

test('a mouse press outside the panel closes it; one inside leaves it open', async () => {
  const page = await openPage();
  const panel = openFilled(page);
  page.$('#a').dispatchEvent(new page.window.MouseEvent('mousedown', { bubbles: true }));
  assert.equal(page.Overlay.isOpen, true, 'a press on a control inside');
  panel.dispatchEvent(new page.window.MouseEvent('mousedown', { bubbles: true }));
  assert.equal(page.Overlay.isOpen, true, 'a press on the panel itself');
  page.$('.ov').dispatchEvent(new page.window.MouseEvent('mousedown', { bubbles: true }));
  assert.equal(page.Overlay.isOpen, false, 'a press on the layer around it');
  assert.equal(page.document.activeElement, page.$('#opener'));
});

test('a second panel replaces the first quietly: its onClose does not run and the focus stays', async () => {
  const page = await openPage();
  const calls = [];
  openFilled(page, { onClose: () => calls.push('first') });
  page.$('#a').focus();
  const second = page.Overlay.open({ label: 'Second', onClose: () => calls.push('second') });
  assert.deepEqual(calls, []);
  assert.equal(page.document.querySelectorAll('.ov').length, 1, 'the first layer is gone at once');
  assert.equal(page.Overlay.current.panel, second);

  page.Overlay.close();
  assert.deepEqual(calls, ['second']);
  page.Overlay.close();
  assert.deepEqual(calls, ['second'], 'closing with nothing open does nothing');
});

test('the focus is not sent back to an element that has left the page', async () => {
  const page = await openPage({ reduced: true });
  openFilled(page);
  page.$('#opener').remove();
  page.$('#b').focus();
  page.Overlay.close();
  assert.equal(page.document.activeElement, page.document.body, 'the panel has gone with its controls');
  assert.equal(page.Overlay.isOpen, false);
});

test('Tab and Shift+Tab stay inside the panel, past hidden, disabled and untabbable controls', async () => {
  // [focus on, Shift held, where the focus goes; null when Tab moves as usual]
  const cases = [
    ['#c', false, '#a'],
    ['#a', true, '#c'],
    ['#opener', true, '#c'],
    ['#opener', false, '#a'],
    ['#a', false, null],
    ['#c', true, null],
  ];
  for (const [from, shift, to] of cases) {
    const page = await openPage();
    const panel = openFilled(page);
    panel.insertAdjacentHTML('beforeend', '<button id="off" disabled>Off</button><button id="gone" hidden>Gone</button>' +
      '<span style="display:none"><a id="unseen" href="#x">Unseen</a></span><button id="skip" tabindex="-1">Skip</button>');
    page.$(from).focus();
    const event = page.key(page.$(from), 'Tab', { shiftKey: shift });
    const what = `${shift ? 'Shift+' : ''}Tab on ${from}`;
    if (to) {
      assert.equal(event.defaultPrevented, true, what);
      assert.equal(page.document.activeElement, page.$(to), what);
    } else {
      assert.equal(event.defaultPrevented, false, `${what} moves as usual`);
    }
  }
});

test('Tab in a panel without controls does nothing, and other keys go to onKey', async () => {
  const page = await openPage();
  const keys = [];
  const panel = page.Overlay.open({ label: 'Empty', onKey: (event) => keys.push(event.key) });
  panel.focus();
  const tab = page.key(panel, 'Tab');
  assert.equal(tab.defaultPrevented, true);
  assert.equal(page.document.activeElement, panel);
  page.key(panel, 'ArrowDown');
  page.key(panel, 'x');
  page.key(panel, 'Escape');
  assert.deepEqual(keys, ['ArrowDown', 'x'], 'Esc and Tab are the overlay\u2019s own');
});

test('the layer fades in on the next frame and is taken away after its fade, at once with Reduce effects or quietly', async () => {
  const page = await openPage();
  openFilled(page);
  const root = page.$('.ov');
  assert.equal(root.classList.contains('ov-in'), false);
  page.clock.frame();
  assert.equal(root.classList.contains('ov-in'), true);
  page.Overlay.close();
  assert.equal(root.isConnected, true, 'still fading');
  assert.equal(root.classList.contains('ov-in'), false);
  await page.clock.advance(159);
  assert.equal(root.isConnected, true);
  await page.clock.advance(1);
  assert.equal(root.isConnected, false);

  const still = await openPage({ reduced: true });
  openFilled(still);
  const stillRoot = still.$('.ov');
  assert.equal(stillRoot.classList.contains('ov-in'), true, 'shown at once');
  still.Overlay.close();
  assert.equal(stillRoot.isConnected, false, 'gone at once');

  openFilled(page);
  const quietRoot = page.$('.ov');
  page.Overlay.close({ quiet: true });
  assert.equal(quietRoot.isConnected, false, 'a quiet close leaves at once');
});

test('an anchored panel opens beside its button without tinting the page', async () => {
  const box = (left, top, width, height) => ({ left, top, width, height, right: left + width, bottom: top + height, x: left, y: top });
  // [anchor, its box, window width and height, the panel's expected placement]
  const cases = [
    ['#other', box(900, 10, 80, 40), [1366, 768], { top: '58px', right: '386px', width: '400px', maxHeight: '694px' }],
    // Low on the page: above the button, with all the room above it.
    ['#other', box(1300, 650, 60, 40), [1366, 768], { top: '', bottom: '126px', right: '8px', width: '400px', maxHeight: '626px' }],
    // A button at the far left of a narrow window: the panel stays inside the window.
    ['#other', box(10, 10, 60, 40), [300, 768], { top: '58px', right: '8px', width: '284px', maxHeight: '694px' }],
    ['#sideButton', box(10, 500, 200, 40), [1366, 768], { left: '220px', bottom: '228px', width: '400px', maxHeight: '524px' }],
    // High in the side panel: its top level with the button's, down to the window's foot.
    ['#sideButton', box(10, 100, 200, 40), [1366, 768], { left: '220px', top: '100px', bottom: '', width: '400px', maxHeight: '652px' }],
  ];
  for (const [selector, rect, [width, height], expected] of cases) {
    const page = await openPage();
    Object.defineProperty(page.window, 'innerWidth', { configurable: true, value: width });
    Object.defineProperty(page.window, 'innerHeight', { configurable: true, value: height });
    const anchor = page.$(selector);
    anchor.getBoundingClientRect = () => rect;
    const panel = page.Overlay.open({ label: 'View', anchor });
    assert.equal(page.$('.ov').classList.contains('ov-pop'), true);
    for (const [prop, value] of Object.entries(expected)) {
      assert.equal(panel.style[prop], value, `${selector} at ${JSON.stringify(rect)}: ${prop}`);
    }
  }
});

test('an anchored panel is whole on a 1366 x 768 screen with at least half its height, wherever its button is', async () => {
  const page = await openPage();
  const [width, height] = [1366, 768];
  for (const side of [false, true]) {
    for (let top = 0; top <= height - 40; top += 8) {
      for (const left of [0, 600, width - 60]) {
        const box = { top, bottom: top + 40, left, right: Math.min(width, left + (side ? 200 : 60)) };
        const spot = page.Overlay.spot(box, width, height, side);
        const where = `${side ? 'side ' : ''}button at ${left},${top}`;
        const upper = 'top' in spot ? spot.top : height - spot.bottom - spot.maxHeight;
        const outer = 'right' in spot ? width - spot.right : spot.left + spot.width;
        assert.ok(upper >= 8 && upper + spot.maxHeight <= height - 8, `${where}: from ${upper}, ${spot.maxHeight} high`);
        assert.ok(outer - spot.width >= 8 && outer <= width - 8, `${where}: from x ${outer - spot.width}`);
        assert.ok(spot.maxHeight >= (height - 40) / 2 - 24, `${where}: ${spot.maxHeight} high`);
        if (!side) {
          const clear = 'top' in spot ? spot.top >= box.bottom : upper + spot.maxHeight <= box.top;
          assert.ok(clear, `${where}: the panel leaves its button uncovered`);
        }
      }
    }
  }
});
