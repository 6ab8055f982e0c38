'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, settle } = require('./helpers/page');

const CAPTURE_GLOBALS = ['CAPTURE_DAYS', 'CAPTURE_MIN', 'CAPTURE_TOAST_MS', 'CAPTURE_FLASH_MS',
  'CAPTURE_BRIDGE_FAILED', 'CAPTURE_TAKE_FAILED', 'CAPTURE_GONE', 'CAPTURE_ICON', 'captureCall',
  'captureWhen', 'captureStays', 'captureKb', 'captureRect', 'capturePage', 'Capture'];

/** A page with capture and a stand-in host that keeps captures in memory. */
async function capturePage({ listFails = false } = {}) {
  const window = openWindow();
  const calls = [];
  const kept = new Map();
  let n = 0;
  window.__lumevo__ = {
    invoke: async (command, args) => {
      calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
      switch (command) {
        case 'capture_take': {
          const id = `2026121512000${n++}aaaaaaaaaaaaaaaaaa`;
          const record = { id, at: new Date().toISOString(), width: 40, height: 30, bytes: 3000, page: args.page };
          kept.set(id, record);
          return { ok: true, capture: record, days: 30 };
        }
        case 'capture_list':
          if (listFails) return { ok: false, error: 'The captures are not ready.' };
          return { ok: true, captures: [...kept.values()].reverse() };
        case 'capture_get':
          if (!kept.has(args.id)) return { ok: false, error: 'This capture is no longer kept.' };
          return { ok: true, capture: kept.get(args.id), type: 'image/webp', data: 'UklGRg==' };
        case 'capture_delete':
          kept.delete(args.id);
          return { ok: true };
        default:
          throw new Error('unknown');
      }
    },
  };
  window.innerWidth = 1000;
  window.innerHeight = 700;
  await loadScripts(window, { 'js/util.js': ['store', 'escapeHtml', 'hostInvoke'], 'js/capture.js': CAPTURE_GLOBALS });
  window.eval('Capture.init()');
  const capture = window.eval('Capture');
  const shade = window.document.querySelector('.cap-shade');
  const pointer = (type, x, y) => shade.dispatchEvent(new window.MouseEvent(type, { bubbles: true, button: 0, clientX: x, clientY: y }));
  const drag = async (from, to) => {
    pointer('pointerdown', ...from);
    pointer('pointermove', ...to);
    pointer('pointerup', ...to);
    for (let i = 0; i < 4; i++) await new Promise((r) => window.requestAnimationFrame(r));
    await settle();
  };
  const key = (init) => window.document.dispatchEvent(new window.KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }));
  return { window, capture, calls, kept, shade, drag, key };
}

test('a drag smaller than 12 pixels either way takes nothing and leaves capture on', async () => {
  const { capture, calls, drag } = await capturePage();
  capture.start();
  await drag([100, 100], [111, 300]);
  assert.equal(calls.filter((c) => c.command === 'capture_take').length, 0);
  assert.equal(capture.active, true);
  await drag([100, 100], [112, 112]);
  const takes = calls.filter((c) => c.command === 'capture_take');
  assert.equal(takes.length, 1);
  assert.deepEqual(takes[0].args.clip, { x: 100, y: 100, width: 12, height: 12 });
  assert.equal(capture.active, false);
});

test('a rectangle is kept inside the window whichever way it is dragged', async () => {
  const { window } = await capturePage();
  const rect = window.eval('captureRect');
  const cases = [
    [[900, 100], [1200, 200], { x: 900, y: 100, width: 100, height: 100 }],
    [[300, 300], [-50, -20], { x: 0, y: 0, width: 300, height: 300 }],
    [[10, 650], [40, 900], { x: 10, y: 650, width: 30, height: 50 }],
  ];
  for (const [[x1, y1], [x2, y2], want] of cases) {
    assert.deepEqual({ ...rect({ x: x1, y: y1 }, { x: x2, y: y2 }, 1000, 700) }, want);
  }
});

test('Ctrl+Shift+S turns capture on and off, Esc turns it off, and a wait of the chat ends with null', async () => {
  const { capture, key, shade } = await capturePage();
  key({ key: 'S', ctrlKey: true, shiftKey: true });
  assert.equal(capture.active, true);
  assert.equal(shade.hidden, false);
  assert.equal(capture.button.getAttribute('aria-pressed'), 'true');
  key({ key: 'S', ctrlKey: true, shiftKey: true });
  assert.equal(capture.active, false);
  key({ key: 'S', ctrlKey: true, shiftKey: true, altKey: true });
  assert.equal(capture.active, false);
  const waited = capture.takeOne();
  assert.equal(capture.active, true);
  key({ key: 'Escape' });
  assert.equal(capture.active, false);
  assert.equal(await waited, null);
});

test('Whole window takes the picture without a clip and with the page it was on', async () => {
  const { window, capture, calls, shade } = await capturePage();
  window.document.title = 'Lumevo';
  const waited = capture.takeOne();
  shade.querySelector('[data-cap="whole"]').click();
  const record = await waited;
  const take = calls.find((c) => c.command === 'capture_take');
  assert.equal(take.args.clip, undefined);
  assert.equal(take.args.page, '#/ Lumevo');
  assert.equal(record.width, 40);
  assert.equal(window.document.documentElement.classList.contains('cap-shooting'), false);
});

test('Your captures lists, deletes and lets the chat choose up to its room', async () => {
  const { window, capture, kept } = await capturePage();
  for (let i = 0; i < 3; i++) {
    const waited = capture.takeOne();
    window.document.querySelector('[data-cap="whole"]').click();
    await waited;
  }
  const chosen = capture.gallery(2);
  await settle();
  const dialog = window.document.querySelector('.cap-dialog');
  const items = () => [...dialog.querySelectorAll('.cap-item')];
  assert.equal(items().length, 3);
  assert.match(items()[0].querySelector('.cap-item-stays').textContent, /deleted in 29 days/);  // a capture just taken is in its first day
  for (const item of items()) item.querySelector('[data-cap-dlg="pick"]').click();
  await settle();
  assert.equal(dialog.querySelectorAll('.cap-chosen').length, 2);
  assert.equal(dialog.querySelector('[data-cap-dlg="attach"]').textContent, 'Attach 2');
  items()[2].querySelector('[data-cap-dlg="delete"]').click();
  await settle();
  assert.equal(kept.size, 2);
  dialog.querySelector('[data-cap-dlg="attach"]').click();
  const pictures = await chosen;
  assert.equal(pictures.length, 2);
  assert.equal(pictures[0].src, 'data:image/webp;base64,UklGRg==');
  assert.equal(pictures[0].size, 3000);
});

test('an empty or failing list says so in the dialog', async () => {
  const empty = await capturePage();
  empty.capture.gallery();
  await settle();
  assert.match(empty.window.document.querySelector('.cap-note').textContent, /^No captures yet\./);
  const failing = await capturePage({ listFails: true });
  failing.capture.gallery();
  await settle();
  assert.equal(failing.window.document.querySelector('.cap-note').textContent, 'The captures are not ready.');
});

test('how long a capture stays is counted in whole days left', async () => {
  const { window } = await capturePage();
  const stays = window.eval('captureStays');
  const now = Date.parse('2026-12-15T00:00:00Z');
  const ago = (days) => new Date(now - days * 86400000).toISOString();
  const cases = [[0, 'deleted in 30 days'], [0.5, 'deleted in 29 days'], [28, 'deleted in 2 days'],
    [28.5, 'deleted within a day'], [31, 'deleted within a day']];
  for (const [days, text] of cases) assert.equal(stays(ago(days), now), text, `${days} days`);
});
