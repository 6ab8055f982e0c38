'use strict';
// The teacher's keepings (pins, recent places, taught days) as the page keeps
// them in browser storage: the stored shape, its limits, and what a damaged or
// hand-edited record still gives.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, importModule } = require('./helpers/page');

const S = (n) => '#/s/fbo/t2/w1/s' + n;

/**
 * A page with the store helper and Mine, and storage as given before Mine reads it.
 * @param {string|null} stored the raw text under "lumevo.mine", or null for none
 */
async function openMine(stored = null, { failWrites = false } = {}) {
  const window = openWindow();
  if (stored !== null) window.localStorage.setItem('lumevo.mine', stored);
  await loadScripts(window, { 'js/util.js': ['store', 'escapeHtml', 'hostInvoke'] });
  if (failWrites) {
    window.Storage.prototype.setItem = () => { throw new window.DOMException('full', 'QuotaExceededError'); };
  }
  const { Mine } = await importModule(window, 'js/mine.js');
  const kept = () => JSON.parse(window.localStorage.getItem('lumevo.mine'));
  // The page's records come from its own realm: compared as plain data.
  const read = () => JSON.parse(JSON.stringify(Mine.read()));
  return { window, Mine, kept, read };
}

/** Today in local time, as the teacher's calendar shows it. */
function today() {
  const d = new Date();
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

test('a stored record keeps what is sound and gives empty members for the rest', async (t) => {
  const full = { pins: ['#/s/fbo/t2', '#/docs/fbo/plan-1'], recent: [S(1), '#/s/fbo/t2/w1'], taught: { [S(1)]: '2026-10-09' } };
  const cases = [
    ['nothing stored', null, { pins: [], recent: [], taught: {} }],
    ['a sound record', JSON.stringify(full), full],
    ['text that is not JSON', '{"pins": ["#/s/fbo"', { pins: [], recent: [], taught: {} }],
    ['a list instead of a record', JSON.stringify(['#/s/fbo']), { pins: [], recent: [], taught: {} }],
    ['a number', '42', { pins: [], recent: [], taught: {} }],
    ['members of the wrong type', JSON.stringify({ pins: '#/s/fbo', recent: { a: 1 }, taught: ['x'] }),
      { pins: [], recent: [], taught: {} }],
    ['one bad member keeps the others', JSON.stringify({ pins: 7, recent: [S(2)], taught: { [S(2)]: '2026-01-31' } }),
      { pins: [], recent: [S(2)], taught: { [S(2)]: '2026-01-31' } }],
    ['entries that are not places are left out', JSON.stringify({
      pins: ['#/s/fbo', null, 3, '', 'https://example.com/', 'javascript:alert(1)', '#/s/fbo', '#/s/<b>x</b>', { a: 1 }],
      recent: ['#/', ['#/s/fbo'], '#/s/fbo/t2/w1'] }),
      { pins: ['#/s/fbo'], recent: ['#/', '#/s/fbo/t2/w1'], taught: {} }],
    ['more recent places than kept: the newest eight', JSON.stringify({
      recent: Array.from({ length: 12 }, (_, i) => '#/s/fbo/t2/w' + (i + 1)) }),
      { pins: [], recent: Array.from({ length: 8 }, (_, i) => '#/s/fbo/t2/w' + (i + 1)), taught: {} }],
    ['repeated recent places count once', JSON.stringify({ recent: [S(1), S(2), S(1)] }),
      { pins: [], recent: [S(1), S(2)], taught: {} }],
    ['taught days that are not days, or not of a session, are left out', JSON.stringify({ taught: {
      [S(1)]: '2026-10-09', [S(2)]: '2026-02-30', [S(3)]: '9 October 2026', [S(4)]: 20261009, [S(5)]: '2026-13-01',
      '#/s/fbo/t2/w1': '2026-10-09', '#/docs/fbo/x': '2026-10-09', __proto__x: '2026-10-09', [S(6)]: '2024-02-29' } }),
      { pins: [], recent: [], taught: { [S(1)]: '2026-10-09', [S(6)]: '2024-02-29' } }],
  ];
  for (const [name, stored, expected] of cases) {
    await t.test(name, async () => {
      const { read } = await openMine(stored);
      assert.deepEqual(read(), expected);
    });
  }
});

test('the record is read once and written whole on every change', async () => {
  const { window, Mine, kept } = await openMine(JSON.stringify({ pins: ['#/s/fbo'], recent: [], taught: {}, other: 'dropped' }));
  assert.equal(Mine.pinned('#/s/fbo'), true);
  // A change made behind the page's back is not read again: the page's memory is the record.
  window.localStorage.setItem('lumevo.mine', JSON.stringify({ pins: [] }));
  assert.equal(Mine.pinned('#/s/fbo'), true);
  Mine.used('#/s/fbo/t2/w1');
  assert.deepEqual(kept(), { pins: ['#/s/fbo'], recent: ['#/s/fbo/t2/w1'], taught: {} });
  const copy = Mine.read();
  copy.pins.push('#/s/other');
  assert.equal(Mine.pinned('#/s/other'), false, 'what read gives is a copy');
});

test('pins: the newest first, and a second press takes the pin away', async () => {
  const { Mine, kept } = await openMine();
  assert.equal(Mine.togglePin('#/s/fbo/t2/w1'), true);
  assert.equal(Mine.togglePin(S(2)), true);
  assert.deepEqual(kept().pins, [S(2), '#/s/fbo/t2/w1']);
  assert.equal(Mine.pinned(S(2)), true);
  assert.equal(Mine.togglePin('#/s/fbo/t2/w1'), false);
  assert.deepEqual(kept().pins, [S(2)]);
  assert.equal(Mine.pinned('#/s/fbo/t2/w1'), false);
  for (const notAPlace of ['', null, undefined, 'fbo', 'https://example.com/']) {
    assert.equal(Mine.togglePin(notAPlace), false, String(notAPlace));
  }
  assert.deepEqual(kept().pins, [S(2)]);
});

test('recent places: the newest first, without repeats, at most eight', async () => {
  const { Mine, kept } = await openMine();
  for (let w = 1; w <= 8; w++) Mine.used('#/s/fbo/t2/w' + w);
  assert.equal(kept().recent.length, 8);
  Mine.used('#/s/fbo/t2/w3');
  assert.deepEqual(kept().recent.slice(0, 3), ['#/s/fbo/t2/w3', '#/s/fbo/t2/w8', '#/s/fbo/t2/w7']);
  assert.equal(kept().recent.filter((p) => p === '#/s/fbo/t2/w3').length, 1, 'its older copy is gone');
  Mine.used('#/s/fbo/t2/w9');
  assert.deepEqual(kept().recent, ['#/s/fbo/t2/w9', '#/s/fbo/t2/w3', '#/s/fbo/t2/w8', '#/s/fbo/t2/w7', '#/s/fbo/t2/w6',
    '#/s/fbo/t2/w5', '#/s/fbo/t2/w4', '#/s/fbo/t2/w2'], 'a ninth place drops the oldest');
  Mine.used('');
  Mine.used(null);
  assert.equal(kept().recent[0], '#/s/fbo/t2/w9', 'an empty address is ignored');
});

test('taught: today\'s local date, cleared by a second press, set again by a third', async () => {
  const { Mine, kept } = await openMine();
  assert.equal(Mine.taughtOn(S(1)), '');
  assert.equal(Mine.toggleTaught(S(1)), today());
  assert.equal(Mine.taughtOn(S(1)), today());
  assert.deepEqual(kept().taught, { [S(1)]: today() });
  assert.equal(Mine.toggleTaught(S(1)), '');
  assert.equal(Mine.taughtOn(S(1)), '');
  assert.deepEqual(kept().taught, {});
  assert.equal(Mine.toggleTaught(S(1)), today());
  for (const notASession of ['#/s/fbo/t2/w1', '#/docs/fbo/plan', '', 'toString', '__proto__']) {
    assert.equal(Mine.toggleTaught(notASession), '', notASession);
    assert.equal(Mine.taughtOn(notASession), '', notASession);
  }
  assert.deepEqual(Object.keys(kept().taught), [S(1)]);
});

test('kept days are shown in British English', async (t) => {
  const { Mine } = await openMine();
  const cases = [
    ['2026-10-09', false, '9 October 2026'],
    ['2026-10-09', true, '9 Oct'],
    ['2027-01-31', false, '31 January 2027'],
    ['2026-09-01', true, '1 Sep'],
    ['2024-02-29', false, '29 February 2024'],
    ['2026-02-29', false, ''],
    ['10-09', false, ''],
    ['', true, ''],
    [null, false, ''],
    ['2026-10-09T08:00', false, ''],
  ];
  for (const [iso, short, shown] of cases) {
    await t.test(`${iso} ${short ? 'short' : 'long'}`, () => assert.equal(Mine.date(iso, short), shown));
  }
});

test('storage that refuses to write keeps the places for the page\'s life', async () => {
  const { Mine, read } = await openMine(null, { failWrites: true });
  assert.equal(Mine.togglePin('#/s/fbo'), true);
  Mine.used(S(1));
  assert.equal(Mine.toggleTaught(S(1)), today());
  assert.deepEqual(read(), { pins: ['#/s/fbo'], recent: [S(1)], taught: { [S(1)]: today() } });
});
