'use strict';
// All documents in the real lumevo with the sample lessons: a lesson plan read
// as its printed page, a search across the subject's documents, find in the
// open document, and lecture notes saved as a PDF where the teacher chose.
// Only the save dialog is a stand-in: a zenity on the PATH that answers the
// path the test gives it (no desktop portal is reachable headless).

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { ROOT, APP_ORIGIN, startService, startLumevo, until, tempDir } = require('./harness');

const PLAN = 'plan-t2w1s1';
const NOTES = 'notes-t2w1s1';

let service;
before(async () => { service = await startService(path.join(ROOT, 'lessons')); });
after(async () => { await service?.stop(); });

/** A zenity that answers the path in `answer` (Cancel when there is none) and notes its arguments. */
function standInDialog() {
  const dir = tempDir('dialog');
  fs.writeFileSync(path.join(dir, 'zenity'), [
    '#!/bin/sh',
    `printf '%s\\n' "$@" > '${dir}/asked'`,
    `[ -f '${dir}/answer' ] || exit 1`,
    `cat '${dir}/answer'`,
  ].join('\n') + '\n', { mode: 0o755 });
  return {
    dir,
    answer(file) { fs.writeFileSync(path.join(dir, 'answer'), `${file}\n`); },
    asked: () => fs.readFileSync(path.join(dir, 'asked'), 'utf8').split('\n'),
  };
}

/** Starts lumevo, lets the launch page bring the sample lessons over and waits for the main page. */
async function launched(t, env) {
  const app = await startLumevo({ services: [service.url], env });
  t.after(() => app.stop());
  const page = await app.mainPage();
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto(`${APP_ORIGIN}/launch.html`);
  await until(() => page.url().includes('/index.html'), { timeout: 120000, what: 'the hand-over to index.html' });
  await until(() => page.evaluate(() => typeof Lumevo.App === 'object' && !!Lumevo.App.library && typeof Lumevo.SUBJECTS === 'object' &&
    !!Lumevo.SUBJECTS.fbo), { timeout: 30000, what: 'the main page and its lessons' });
  await page.setViewportSize({ width: 1366, height: 768 }).catch(() => {});
  return { app, page };
}

/** Goes to an address of All documents and waits until the preview shows that document. */
async function openDoc(page, id) {
  await page.evaluate((hash) => Lumevo.App.go(hash), `#/docs/fbo/${id}`);
  await until(() => page.evaluate((want) => {
    const frame = document.querySelector('#handouts .lb-frame');
    const root = frame && frame.contentDocument && frame.contentDocument.getElementById('print-root');
    return Lumevo.App.library.openId === want && !!root && !!root.querySelector('article.ho-doc');
  }, id), { what: `the preview of ${id}` });
}

/** What the teacher sees of the place. */
function placeState(page) {
  return page.evaluate(() => {
    const $ = (sel) => document.querySelector(sel);
    const fdoc = $('#handouts .lb-frame').contentDocument;
    const sheet = fdoc.querySelector('.hp-sheet');
    const link = fdoc.querySelector('link[href="css/print.css"]');
    return {
      tab: document.body.dataset.tab,
      title: $('.lb-doc-title').textContent,
      openItem: ($('.lb-item.on') || {}).dataset?.doc || null,
      groups: [...document.querySelectorAll('.lb-group-title')].map((h) => h.textContent),
      heads: [...document.querySelectorAll('.lb-heads li')].length,
      note: $('.lb-search-note').textContent,
      find: $('.lb-find').hidden ? null : $('.lb-find-count').textContent,
      marks: fdoc.querySelectorAll('mark.hp-hit').length,
      // The print stylesheet reached the frame: the article's font is its 10.5 pt.
      printSheet: !!link && link.sheet !== null && fdoc.defaultView.getComputedStyle(fdoc.getElementById('print-root')).fontSize,
      sheetWidth: sheet ? Math.round(sheet.getBoundingClientRect().width) : 0,
      zoom: fdoc.getElementById('print-root').style.zoom,
    };
  });
}

test('a lesson plan is read as its printed page, searched across and found in', async (t) => {
  const { app, page } = await launched(t);
  await openDoc(page, PLAN);
  const plan = await placeState(page);
  assert.equal(plan.tab, 'handouts');
  assert.equal(plan.openItem, PLAN);
  assert.match(plan.title, /^Lesson plan: /);
  assert.equal(plan.groups[0], 'The term');
  assert.ok(plan.groups.includes('Term 2 \u00b7 Week 1'), plan.groups.join(', '));
  assert.ok(plan.heads > 2, 'the outline lists the plan\'s headings');
  assert.equal(plan.printSheet, '14px', 'the frame draws with the print stylesheet (10.5 pt)');
  assert.ok(plan.sheetWidth > 300, `the sheet is drawn (${plan.sheetWidth} px wide)`);
  await app.picture(page, 'documents-plan');

  // A word of the plan's title: the search counts it across the documents,
  // keeps the plan open and marks the word in it.
  const word = await page.evaluate((id) => Lumevo.App.library.docOf(id).title.split(':').pop()
    .split(/[^A-Za-z]+/).find((w) => w.length >= 5).toLowerCase(), PLAN);
  await page.fill('.lb-query', word);
  await until(() => placeState(page).then((s) => s.note !== ''), { what: 'the search note' });
  const searched = await placeState(page);
  assert.match(searched.note, /^\d+ in \d+ documents?$/, `searching "${word}"`);
  assert.equal(searched.openItem, PLAN);
  assert.ok(searched.marks > 0, 'the open document shows the matches');
  const badges = await page.evaluate(() => [...document.querySelectorAll('.lb-hits')].map((b) => Number(b.textContent)));
  assert.equal(badges.reduce((a, b) => a + b, 0), Number(searched.note.split(' ')[0]), 'the badges add up to the total');
  await app.picture(page, 'documents-search');

  await page.press('.lb-query', 'Enter');
  const found = await placeState(page);
  assert.match(found.find, /^\d+ of \d+$/);
  await page.click('[data-lb="next"]');
  await app.picture(page, 'documents-find');

  // Two checked documents go to the print panel in the subject's order, on the tab's paper.
  await page.fill('.lb-query', '');
  await page.check('.lb-paper input[value="long"]');
  await page.check(`.lb-item[data-doc="sheet-t2w1s1"] .lb-check`);
  await page.check(`.lb-item[data-doc="${PLAN}"] .lb-check`);
  assert.equal(await page.textContent('.lb-count'), '2 checked');
  assert.equal(await page.textContent('[data-lb="print"]'), 'Print the 2 checked documents');
  await page.click('[data-lb="print"]');
  await until(() => page.evaluate(() => !!document.querySelector('.print-dialog')), { what: 'the print panel' });
  assert.deepEqual(await page.evaluate(() => [Lumevo.PrintPanel.st.docs.map((d) => d.id), Lumevo.PrintPanel.st.paperKey]),
    [[PLAN, 'sheet-t2w1s1'], 'long']);
  assert.match(await page.textContent('.print-dialog .pp-what'), /^2 documents: Week 1, .+, Week 1, /, 'each named with its week');
  await app.picture(page, 'documents-print-panel');
  await page.evaluate(() => Lumevo.PrintPanel.close());

  // Zoom by the keys (Ctrl and =), and the outline's column folds away.
  await page.evaluate(() => Lumevo.App.library.setZoom(1));
  await page.keyboard.press('Control+Equal');
  assert.equal((await placeState(page)).zoom, '1.1');
  await page.click('[data-lb="outline"]');
  assert.equal(await page.isHidden('.lb-outline'), true);
  await page.click('[data-lb="outline"]');
});

test('Save as PDF writes the lecture notes to the chosen file, their title on the first page', async (t) => {
  const dialog = standInDialog();
  t.after(() => fs.rmSync(dialog.dir, { recursive: true, force: true }));
  const { app, page } = await launched(t, {
    PATH: `${dialog.dir}:${process.env.PATH}`,
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(dialog.dir, 'no-bus')}`,
  });
  await openDoc(page, NOTES);
  assert.equal(await page.isVisible('[data-lb="save"]'), true);
  assert.equal(await page.isVisible('.lb-assign'), true);
  const { file, heading } = await page.evaluate((id) => {
    const doc = Lumevo.SUBJECTS.fbo.docs().find((d) => d.id === id);
    const root = document.querySelector('#handouts .lb-frame').contentDocument.getElementById('print-root');
    return { file: doc.file, heading: root.querySelector('h1').textContent };
  }, NOTES);

  const folder = tempDir('notes');
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const target = path.join(folder, 'notes for 11-A.pdf');
  dialog.answer(target);
  await page.click('[data-lb="save"]');
  const help = await until(() => page.textContent('.lb-help').then((text) => (/^(Saved|Not saved|The PDF)/.test(text) ? text : null)),
    { timeout: 60000, what: 'the answer of Save as PDF' });
  assert.equal(help, `Saved: ${target}. You can send it to your learners.`);
  assert.ok(dialog.asked().includes(`--filename=${file}.pdf`), dialog.asked().join(' '));
  assert.equal(await page.evaluate(() => document.body.classList.contains('printing')), false, 'the page is put back');

  const first = execFileSync('pdftotext', ['-f', '1', '-l', '1', '-layout', target, '-'], { encoding: 'utf8' });
  const squash = (text) => text.replace(/\s+/g, ' ').trim();
  assert.ok(squash(first).includes(squash(heading)), `the first page holds "${heading}":\n${first}`);
  await app.picture(page, 'documents-notes-saved');
});
