'use strict';
// Assessments in the real lumevo, headless, against a private CUPS scheduler:
// a test of fbo Term 2, Weeks 1 to 3, from the dashboard through every step to
// the printer, with a picture of each step in test-artifacts/.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { ROOT, startService, startOnMainPage, until } = require('./harness');
const { startPrintService } = require('./print-service');

let service;
let printers;
before(async () => {
  service = await startService(path.join(ROOT, 'lessons'));
  printers = await startPrintService([{ name: 'Room-12-Printer', colour: true, duplex: true, default: true }]);
});
after(async () => {
  await service?.stop();
  await printers?.stop();
});

async function launched(t) {
  return startOnMainPage(t, { services: [service.url], env: { CUPS_SERVER: printers.socket },
    ready: () => typeof Lumevo.Assessments === 'object' });
}

const step = (page) => page.$eval('.as-builder', (el) => el.getAttribute('data-step'));

test('Add to assessment from a week page offers a new test of its sessions and each session quiz to make again', async (t) => {
  const { app, page } = await launched(t);
  await page.evaluate(() => Lumevo.App.go('#/s/fbo/t2/w2'));
  await page.waitForSelector('#home [data-assess-add]');
  await page.click('#home [data-assess-add]');
  await page.waitForSelector('.as-dialog');
  const choices = await page.$$eval('.as-dialog .as-kind b', (b) => b.map((x) => x.textContent));
  assert.equal(choices[0], 'A new Summative Assessment');
  assert.ok(choices.some((c) => /^Make the .+ again$/.test(c)), choices.join(' | '));
  await app.picture(page, 'assessments-0-add-dialog');
  await page.click('.as-dialog button[type="submit"]');
  await until(async () => (await page.$('.as-builder')) && (await step(page)) === 'details', { what: 'the new test at Details' });
  const covered = await page.evaluate(() => Lumevo.Assess.get(Lumevo.Assessments.route.id).coverage.filter((r) => r.included).map((r) => r.unit));
  assert.deepEqual(covered, ['fbo-t2w2s1', 'fbo-t2w2s2']);
});

test('a test of fbo Term 2, Weeks 1 to 3, goes from the dashboard through every step to the printer', async (t) => {
  const { app, page } = await launched(t);
  await page.keyboard.press('Alt+a');
  await page.waitForSelector('#assessments .as-title');
  assert.equal(await page.$eval('#assessments .as-title', (el) => el.textContent), 'Your assessments');
  await app.picture(page, 'assessments-1-dashboard');

  await page.click('#assessments [data-act="new"]');
  if (await page.$('#assessments select[data-new="subject"]')) await page.selectOption('#assessments select[data-new="subject"]', 'fbo');
  await app.picture(page, 'assessments-2-new');
  await page.click('#assessments [data-act="make"]');
  await until(async () => (await page.$('.as-builder')) && (await step(page)) === 'details', { what: 'the Details step' });
  const id = await page.$eval('.as-builder', (el) => el.getAttribute('data-id'));
  await page.fill('#assessments [data-f="name"]', 'Summative Assessment 1');
  await app.picture(page, 'assessments-3-details');

  await page.click('#assessments .as-foot .as-primary');
  await until(async () => (await step(page)) === 'coverage', { what: 'the Coverage step' });
  for (const week of ['2:1', '2:2', '2:3']) {
    await page.check(`#assessments [data-cov-week="${week}"]`);
    await page.waitForSelector(`#assessments [data-cov-week="${week}"]:checked`);
  }
  const summary = await page.$eval('#assessments .as-summary', (el) => el.textContent);
  assert.equal(summary, '6 sessions chosen; 30 items to share among them.', 'every session taught counts, mastery ones too');
  await app.picture(page, 'assessments-4-coverage');

  await page.click('#assessments .as-foot .as-primary');
  await until(async () => (await step(page)) === 'tos', { what: 'the TOS step' });
  assert.equal(await page.$eval('#assessments .as-ok', (el) => el.textContent), 'The table adds up: 30 items.');
  await app.picture(page, 'assessments-5-tos');

  await page.click('#assessments .as-foot .as-primary');
  await until(async () => (await step(page)) === 'questions', { what: 'the Questions step' });
  assert.equal(await page.$$eval('#assessments .as-qcard.is-empty', (c) => c.length), 0, 'every place has a question');
  for (const box of await page.$$('#assessments [data-rev]')) await box.check();
  assert.match(await page.$eval('#assessments [data-rev-count]', (el) => el.textContent), /^30 of 30 reviewed\.$/);
  assert.equal(await page.$eval('.as-builder-head [data-badge]', (el) => el.textContent), 'Ready');
  await app.picture(page, 'assessments-6-questions');
  await page.click('#assessments [data-act="write-own"]');
  await page.waitForSelector('.oq-dialog');
  assert.equal(await page.$eval('.oq-dialog h2', (el) => el.textContent), 'Your own question for this place');
  await app.picture(page, 'assessments-6b-own-question');
  await page.keyboard.press('Escape');
  await until(() => page.evaluate(() => !document.querySelector('.oq-dialog')), { what: 'the dialog to close' });

  await page.click('#assessments .as-foot .as-primary');
  await until(async () => (await step(page)) === 'print', { what: 'the Print step' });
  const labels = await page.$$eval('#assessments input[data-doc]:checked', (boxes) => boxes.map((b) => b.closest('label').textContent));
  assert.deepEqual(labels, ['Table of Specifications', 'Test paper, Set A', 'Test paper, Set B', 'Answer key, Set A', 'Answer key, Set B']);
  await page.waitForFunction(() => {
    const frame = document.querySelector('#assessments iframe[data-preview]');
    return frame && frame.contentDocument && frame.contentDocument.querySelector('.as-tos');
  });
  await app.picture(page, 'assessments-7-print');
  await page.click('#assessments [data-act="see"][data-doc$="-paper-B"]');
  await page.waitForFunction(() => {
    const frame = document.querySelector('#assessments iframe[data-preview]');
    return frame && frame.contentDocument && frame.contentDocument.querySelector('.as-paper');
  });
  await app.picture(page, 'assessments-8-paper-b');

  // The key of set B matches its paper: every letter points at the version's right answer.
  const mismatches = await page.evaluate((aid) => {
    const a = Lumevo.Assess.get(aid);
    const v = Lumevo.Assess.printable(a);
    const set = v.sets[1];
    const ctx = Lumevo.lessonContext(a.subject);
    const box = document.createElement('div');
    box.innerHTML = Lumevo.AssessDocs.paper(a, v, set, ctx);
    const key = document.createElement('div');
    key.innerHTML = Lumevo.AssessDocs.key(a, v, set, ctx, Lumevo.Assess.signoff(a));
    const answers = key.querySelector('.as-answers').textContent.split(', ').map((x) => x.split('-'));
    const out = [];
    for (const [n, letter] of answers) {
      const item = set.parts.flatMap((p) => p.items).find((i) => String(i.n) === n);
      const version = Lumevo.Assess.idea(a.subject, item.idea).versions.find((x) => x.id === item.version);
      const printed = box.querySelector(`li[value="${n}"]`).querySelectorAll('.as-choices > span')['ABCD'.indexOf(letter)].innerHTML;
      if (printed !== letter + '. ' + version.choices['ABCD'.indexOf(version.key)]) out.push(n);
    }
    return { out, count: answers.length };
  }, id);
  assert.ok(mismatches.count > 0, 'set B has multiple-choice items');
  assert.deepEqual(mismatches.out, []);

  const jobsBefore = (await printers.jobs(0)).length;
  await page.click('#assessments [data-act="print"]');
  await page.waitForSelector('.print-dialog [data-view="check"]:not([hidden])');
  for (const box of await page.$$('.print-dialog [data-pp-check]')) await box.check();
  await page.click('.print-dialog [data-pp="continue"]');
  await page.waitForSelector('.print-dialog .pp-card-printer', { timeout: 30000 });
  await page.waitForSelector('.print-dialog .pp-sheet img', { timeout: 60000 });
  // A four-session TOS fits one landscape A4 page, signatures included.
  assert.equal(await page.$$eval('.print-dialog .pp-sheet[data-run="0"]', (s) => s.length), 1);
  await app.picture(page, 'assessments-9-print-panel');
  await page.click('.print-dialog [data-pp="print"]');
  await page.waitForSelector('.print-dialog [data-view="sent"]:not([hidden])', { timeout: 120000 });
  assert.match(await page.$eval('.print-dialog [data-view="sent"]', (el) => el.innerText), /Sent to Room-12-Printer/);
  await app.picture(page, 'assessments-10-sent');

  // The TOS prints landscape, the papers and keys portrait: two jobs.
  const jobs = (await printers.jobs(jobsBefore + 2)).slice(jobsBefore);
  assert.equal(jobs.length, 2);
  for (const job of jobs) assert.equal(job.printer, 'Room-12-Printer');
  await page.click('.print-dialog [data-pp="done"]');

  // Printed: version 1 is frozen and the dashboard counts it.
  const kept = await page.evaluate((aid) => {
    const a = Lumevo.Assess.get(aid);
    return { versions: a.versions.length, fresh: !!Lumevo.Assess.printable(a).fresh, used: Object.keys(Lumevo.Assess.data().used).length };
  }, id);
  assert.deepEqual(kept, { versions: 1, fresh: false, used: kept.used });
  assert.ok(kept.used >= 30, 'every version printed is remembered');
  await page.click('#assessments .as-back');
  await page.waitForSelector('#assessments .as-card');
  assert.match(await page.$eval(`#assessments [data-card="${id}"] .as-facts`, (el) => el.textContent), /Printed 1 time/);
  await app.picture(page, 'assessments-11-dashboard-after');
});
