'use strict';
// The real lumevo, headless: the main page laid out as PDF by the browser,
// previewed, counted and drawn page by page, and notes saved as a PDF where
// the teacher chose. Only the save dialog is a stand-in: a zenity on the PATH
// that answers what the test tells it (no desktop portal is reachable).

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startLumevo, until, tempDir, APP_ORIGIN } = require('./harness');

const A4 = { id: null, width: 2100, height: 2970 };

function job(overrides = {}) {
  return {
    printer: '', copies: 1, collate: true, pages: '', color: true, duplex: 'none',
    landscape: false, paper: A4, source: null, media: null, quality: 'normal', ...overrides,
  };
}

/** A zenity that answers the path in `answer` (Cancel when it is absent) and notes its arguments. */
function standInDialog() {
  const dir = tempDir('dialog');
  const script = path.join(dir, 'zenity');
  fs.writeFileSync(script, [
    '#!/bin/sh',
    `printf '%s\\n' "$@" > '${dir}/asked'`,
    `[ -f '${dir}/answer' ] || exit 1`,
    `cat '${dir}/answer'`,
  ].join('\n') + '\n', { mode: 0o755 });
  return {
    dir,
    answer(file) {
      if (file) fs.writeFileSync(path.join(dir, 'answer'), `${file}\n`);
      else fs.rmSync(path.join(dir, 'answer'), { force: true });
    },
    asked: () => fs.readFileSync(path.join(dir, 'asked'), 'utf8').split('\n'),
  };
}

/** Puts `sections` pages of text in the main page, one page each when printed. */
async function showPages(page, sections) {
  await page.evaluate((count) => {
    document.head.innerHTML = `<style>
      @page { margin: 12mm; }
      body { margin: 0; font: 12pt serif; }
      section { break-after: page; }
      section:last-child { break-after: auto; }
    </style>`;
    document.body.innerHTML = Array.from({ length: count },
      (_, i) => `<section><h1>Page ${i + 1}</h1><p>Handout text.</p></section>`).join('');
  }, sections);
}

async function invoke(page, command, args) {
  return page.evaluate(([c, a]) => window.__lumevo__.invoke(c, a).then(
    (value) => ({ value }), (error) => ({ error: String(error && error.message ? error.message : error) })),
  [command, args]);
}

function pngWidth(address) {
  assert.match(address, /^data:image\/png;base64,/);
  const png = Buffer.from(address.slice('data:image/png;base64,'.length), 'base64');
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  return png.readUInt32BE(16);
}

// Chromium places the sheet on its own device grid, so A4 comes back within a
// point of its 595.3 x 841.9 (Letter would be 612 x 792).
const CLOSE = 1;
const near = (value, expected) => Math.abs(value - expected) < CLOSE;

test('print commands lay out, count, draw and save the main page', async (t) => {
  const dialog = standInDialog();
  const app = await startLumevo({
    env: {
      PATH: `${dialog.dir}:${process.env.PATH}`,
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(dialog.dir, 'no-bus')}`,
    },
  });
  t.after(() => app.stop());
  const page = await app.mainPage();
  // A page that stays: the launch page would replace itself mid-test.
  await page.goto(`${APP_ORIGIN}/index.html`);
  await until(() => page.evaluate(() => typeof window.__lumevo__ === 'object'), { what: 'the invoke function' });

  await t.test('one A4 page answers 1 page of about 595.3 x 841.9 points; landscape swaps', async () => {
    await showPages(page, 1);
    const upright = await invoke(page, 'print_preview', { job: job(), run: 0, key: 'a4' });
    assert.deepEqual(Object.keys(upright.value), ['pages', 'width', 'height']);
    assert.equal(upright.value.pages, 1);
    assert.ok(near(upright.value.width, 595.3), `width ${upright.value.width}`);
    assert.ok(near(upright.value.height, 841.9), `height ${upright.value.height}`);

    const turned = await invoke(page, 'print_preview', { job: job({ landscape: true }), run: 1, key: 'a4' });
    assert.ok(near(turned.value.width, 841.9), `width ${turned.value.width}`);
    assert.ok(near(turned.value.height, 595.3), `height ${turned.value.height}`);
  });

  await t.test('pages are counted and drawn at widths held to 200..2000', async () => {
    await showPages(page, 3);
    assert.deepEqual(await invoke(page, 'print_page_count', { job: job() }), { value: 3 });
    const laid = await invoke(page, 'print_preview', { job: job(), run: 0, key: 'a4' });
    assert.equal(laid.value.pages, 3);

    for (const [asked, drawn] of [[50, 200], [5000, 2000], [800, 800]]) {
      const picture = await invoke(page, 'print_preview_page', { run: 0, key: 'a4', page: 3, width: asked });
      assert.equal(pngWidth(picture.value), drawn, `asked ${asked}`);
    }
    assert.deepEqual(await invoke(page, 'print_preview_page', { run: 0, key: 'a4', page: 0, width: 400 }),
      { error: 'There is no such page.' });
    const past = await invoke(page, 'print_preview_page', { run: 0, key: 'a4', page: 4, width: 400 });
    assert.match(past.error, /^The page could not be drawn: ./);
  });

  await t.test('an old key and a cleared store answer "stale"', async () => {
    await invoke(page, 'print_preview', { job: job(), run: 0, key: 'a4' });
    assert.deepEqual(await invoke(page, 'print_preview_page', { run: 0, key: 'long', page: 1, width: 400 }),
      { error: 'stale' });
    assert.deepEqual(await invoke(page, 'print_preview_clear', {}), { value: null });
    assert.deepEqual(await invoke(page, 'print_preview_page', { run: 0, key: 'a4', page: 1, width: 400 }),
      { error: 'stale' });
  });

  await t.test('bad arguments are refused with the bridge\'s texts', async () => {
    assert.deepEqual(await invoke(page, 'print_preview', { run: 0, key: 'a4' }),
      { error: 'The command "print_preview" needs the argument "job" (a record).' });
    assert.deepEqual(await invoke(page, 'print_page_count', { job: job({ pages: '3-1' }) }),
      { error: 'Write the pages as numbers and ranges, for example 1-3, 5.' });
    assert.deepEqual(await invoke(page, 'save_notes_pdf', { name: 'notes', paper: 'A4' }),
      { error: 'For the command "save_notes_pdf", the argument "paper" must be a record.' });
  });

  await t.test('notes are saved as a PDF where the teacher chose, and nothing when cancelled', async () => {
    await showPages(page, 2);
    const folder = tempDir('notes');
    const target = path.join(folder, 'Week 1 notes.pdf');
    dialog.answer(target);
    const saved = await invoke(page, 'save_notes_pdf', { name: 'fbo-notes', paper: A4 });
    assert.deepEqual(saved, { value: { ok: true, path: target } });
    assert.ok(dialog.asked().includes('--filename=fbo-notes.pdf'), dialog.asked().join(' '));
    const pdf = fs.readFileSync(target);
    assert.equal(pdf.subarray(0, 5).toString(), '%PDF-');
    assert.match(pdf.toString('latin1'), /\/Count 2\b/);

    dialog.answer(null);
    const cancelled = await invoke(page, 'save_notes_pdf', { name: 'other.PDF', paper: A4 });
    assert.deepEqual(cancelled, { value: { ok: false, cancelled: true } });
    assert.ok(dialog.asked().includes('--filename=other.PDF'));
    assert.deepEqual(fs.readdirSync(folder), ['Week 1 notes.pdf']);
    fs.rmSync(folder, { recursive: true, force: true });
  });
  fs.rmSync(dialog.dir, { recursive: true, force: true });
});
