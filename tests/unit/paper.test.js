'use strict';
// The papers, imported as the ES module every previewing and printing place uses.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, importModule } = require('./helpers/page');

/** The module, imported once for the file. */
let paper;
test.before(async () => { paper = await importModule(openWindow(), 'js/paper.js'); });

test('a paper key is one of the three, anything else reads as short bond, as schools here print on', async () => {
  const cases = [['a4', 'a4'], ['short', 'short'], ['long', 'long'], ['legal', 'short'], ['toString', 'short'],
    ['__proto__', 'short'], ['', 'short'], [null, 'short'], [undefined, 'short'], [{ toString: () => 'long' }, 'short']];
  for (const [key, want] of cases) assert.equal(paper.paperKey(key), want, String(key));
  assert.deepEqual(Object.keys(paper.PAPERS), ['a4', 'short', 'long'], 'the order they are offered in');
});

test('each paper\'s sheet in millimetres is the size its print rules name', async () => {
  const mm = (text) => {
    if (text === 'A4') return [210, 297];
    const m = /^([\d.]+)in ([\d.]+)in$/.exec(text);
    return [Number(m[1]) * 25.4, Number(m[2]) * 25.4];
  };
  for (const [key, p] of Object.entries(paper.PAPERS)) {
    const [w, h] = mm(p.page);
    assert.ok(Math.abs(w - p.width) < 0.05 && Math.abs(h - p.height) < 0.05, `${key} upright`);
    if (key !== 'a4') assert.deepEqual(mm(p.landscape).map(Math.round), [h, w].map(Math.round), `${key} turned`);
  }
  assert.ok(Math.abs(paper.PX_PER_MM * 25.4 - 96) < 1e-9, 'an inch is 96 CSS pixels');
});

test('the preview fit stays within its bounds and leaves the gutter', async () => {
  const fit = { gutter: 40, min: 0.3, max: 1.5 };
  const cases = [[840, 800, 1], [100, 800, 0.3], [4000, 800, 1.5], [840, 0, 1], [840, -5, 1], [840, NaN, 1]];
  for (const [frame, sheet, want] of cases) assert.equal(paper.fitFactor(frame, sheet, fit), want, `${frame} / ${sheet}`);
});
