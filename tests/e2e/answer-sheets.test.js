'use strict';
// An answer sheet through the real app: the page draws a set's sheet from the
// host's layout, Chromium prints it, poppler draws the printed page, and the
// host reads that picture back as the same test, version and set.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { ROOT, startService, startOnMainPage, until } = require('./harness');

let service;
before(async () => {
  service = await startService(path.join(ROOT, 'lessons'));
});
after(async () => {
  await service?.stop();
});

test('a printed answer sheet reads back as its test, version and set, and shows in the Print step', async (t) => {
  const { app, page } = await startOnMainPage(t, { services: [service.url], ready: () => typeof Lumevo.Assess === 'object' });
  const id = await page.evaluate(() => {
    const units = Lumevo.Assess.rows('fbo').filter((s) => !s.mastery).slice(0, 2).map((s) => s.unit);
    const a = Lumevo.Assess.create('fbo', { units });
    a.name = 'Sheet check';
    a.items = 20;
    Lumevo.Assess.plan(a);
    Lumevo.Assess.sync(a);
    a.places.forEach((p) => { p.reviewed = true; });
    return Lumevo.Assess.put(a).id;
  });

  const read = await page.evaluate(async (aid) => {
    const { AnswerSheets, whenSheetsReady } = await import('./js/answer-sheets.js');
    const a = Lumevo.Assess.get(aid);
    const version = Lumevo.Assess.printable(a);
    const docs = AnswerSheets.list(a, version).slice(0, 1);
    await new Promise((resolve) => whenSheetsReady(docs, resolve));
    const job = { printer: '', copies: 1, collate: true, pages: '', color: true, duplex: 'none', landscape: false,
      paper: { id: null, width: 2100, height: 2970 }, source: null, media: null, quality: 'normal' };
    await Lumevo.prepareHandoutPrint(docs, 'a4', Lumevo.lessonContext('fbo'));
    let picture;
    try {
      await hostInvoke('print_preview', { job, run: 0, key: 'sheet' });
      picture = await hostInvoke('print_preview_page', { run: 0, key: 'sheet', page: 1, width: 1600 });
    } finally {
      Lumevo.endHandoutPrint();
      await hostInvoke('print_preview_clear', {});
    }
    const answer = await hostInvoke('answer_sheet_read', { image: picture.replace(/^data:[^,]*,/, ''), assessment: aid });
    return { answer, n: version.n, count: version.sets[0].count };
  }, id);
  assert.equal(read.answer.ok, true, read.answer.reason);
  assert.deepEqual([read.answer.assessment, read.answer.version, read.answer.set], [id, read.n, 'A']);
  assert.equal(read.answer.answers.length, read.count);
  assert.ok(read.answer.answers.every((x) => x === null), 'a blank sheet reads blank');
  assert.equal(read.answer.learner, null);

  await page.evaluate((aid) => Lumevo.App.go('#/assess/' + aid + '/print'), id);
  await page.waitForSelector('#assessments [data-act="see"][data-doc$="-sheet-A"]');
  assert.equal(await page.$eval('#assessments input[data-doc$="-sheet-A"]', (box) => box.checked), false, 'a sheet starts unticked');
  await page.click('#assessments [data-act="see"][data-doc$="-sheet-A"]');
  await until(() => page.evaluate(() => {
    const frame = document.querySelector('#assessments iframe[data-preview]');
    return !!(frame && frame.contentDocument && frame.contentDocument.querySelector('.sh-doc svg circle'));
  }), { what: 'the sheet in the preview' });
  await app.picture(page, 'answer-sheets-1-preview');
});
