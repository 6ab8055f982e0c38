'use strict';
// The print panel in the real lumevo, headless, against a private CUPS
// scheduler: a session's print set from the session page through the printer
// check to the sent screen, both sides by hand checked against the jobs the
// printer was handed, and every sample document previewed exactly as it prints.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { ROOT, startService, startOnMainPage, until } = require('./harness');
const { startPrintService } = require('./print-service');

const SESSION = '#/s/fbo/t2/w1/s1';
/** Sub-pixel rounding of borders is no overflow a teacher could see on paper. */
const SLACK = 1;

let service;
let printers;
before(async () => {
  service = await startService(path.join(ROOT, 'lessons'));
  printers = await startPrintService([
    { name: 'Zeta-Colour', colour: true, duplex: true, default: true },
    { name: 'alpha-mono' },
  ]);
});
after(async () => {
  await service?.stop();
  await printers?.stop();
});

async function launched(t) {
  return startOnMainPage(t, { services: [service.url], env: { CUPS_SERVER: printers.socket },
    ready: () => typeof Lumevo.PrintPanel === 'object' });
}

/** Ticks the three checks and goes on to the Print step, then waits for the printer and the first picture. */
async function checkAndContinue(page) {
  await page.waitForSelector('.print-dialog [data-view="check"]:not([hidden])');
  // Only the checks that apply to these documents are shown.
  for (const box of await page.$$('.print-dialog [data-pp-check]')) if (await box.isVisible()) await box.check();
  await page.click('.print-dialog [data-pp="continue"]');
  await page.waitForSelector('.print-dialog .pp-card-printer', { timeout: 30000 });
  await page.waitForSelector('.print-dialog .pp-sheet img', { timeout: 60000 });
}

async function sentText(page) {
  await page.waitForSelector('.print-dialog [data-view="sent"]:not([hidden])', { timeout: 60000 });
  return page.$eval('.print-dialog [data-view="sent"]', (el) => el.innerText);
}

test('a session\'s print set goes from the session page through the check to the printer', async (t) => {
  const { app, page } = await launched(t);
  const before = (await printers.jobs(0)).length;
  await page.evaluate((hash) => Lumevo.App.go(hash), SESSION);
  await page.waitForSelector('[data-printset-go]:not([disabled])');
  await app.picture(page, 'print-panel-1-session');
  const checked = await page.$$eval('[data-printset] input:checked', (boxes) => boxes.map((b) => b.value));
  assert.ok(checked.length > 0, 'the print set has documents checked');
  const runs = await page.evaluate((ids) => Lumevo.PrintJobs.runs(Lumevo.App.docsOf(Lumevo.App.subject).filter((d) => ids.includes(d.id))).length, checked);

  await page.click('[data-printset-go]');
  await page.waitForSelector('.print-dialog');
  const what = await page.$eval('.print-dialog .pp-what', (el) => el.textContent);
  assert.ok(checked.length === 1 || what.startsWith(`${checked.length} documents: `), what);
  await app.picture(page, 'print-panel-2-check');

  await checkAndContinue(page);
  const card = await page.$eval('.print-dialog .pp-card-printer', (el) => el.innerText);
  assert.match(card, /Zeta-Colour/);
  assert.match(card, /default/);
  // Short bond, the paper schools here print on, unless the teacher chose another.
  assert.equal(await page.$eval('.print-dialog [data-pp-field="paper"]', (el) => el.selectedOptions[0].textContent),
    'Short bond, Letter (8.5 \u00d7 11 in)');
  await app.picture(page, 'print-panel-3-print');

  await page.click('.print-dialog [data-pp="print"]');
  const sent = await sentText(page);
  assert.match(sent, /Sent to Zeta-Colour/);
  assert.match(sent, /One copy on Short bond, Letter \(8\.5 × 11 in\) paper\. Collect your pages from the printer\./);
  await app.picture(page, 'print-panel-4-sent');

  const jobs = (await printers.jobs(before + runs)).slice(before);
  assert.equal(jobs.length, runs, 'one job per run');
  for (const job of jobs) {
    assert.equal(job.printer, 'Zeta-Colour');
    assert.equal(job.copies, 1);
    assert.equal(job.options['print-color-mode'], 'color');
  }
  await page.click('.print-dialog [data-pp="done"]');
  await until(() => page.evaluate(() => !document.querySelector('.print-dialog')), { what: 'the panel to close' });

  // A slide's print button opens the panel on its one document.
  const slide = await page.evaluate(() => {
    const deck = Lumevo.DECKS['fbo-t2w1s1'];
    const at = deck.slides.findIndex((s) => s && s.print);
    return { n: at + 1, doc: deck.slides[at].print.doc };
  });
  await page.evaluate((n) => Lumevo.App.go(`#/deck/fbo-t2w1s1/${n}`), slide.n);
  await page.click('#presentation .pr-stage .print-btn[data-print]');
  await page.waitForSelector('.print-dialog');
  const title = await page.evaluate((id) => Lumevo.App.docsOf(Lumevo.SUBJECTS.fbo).find((d) => d.id === id).title, slide.doc);
  assert.equal(await page.$eval('.print-dialog .pp-what', (el) => el.textContent), title);
  await page.keyboard.press('Escape');
  await until(() => page.evaluate(() => !document.querySelector('.print-dialog')), { what: 'Esc to close the panel' });
});

test('both sides by hand: fronts 1, 3, 5, then the backs in page order or reversed, as the printer was handed them', async (t) => {
  const { app, page } = await launched(t);
  const five = () => page.evaluate(() => Lumevo.printHandouts([{
    id: 'five', title: 'Five pages', label: 'Five pages', landscape: false, plan: false,
    render: () => [1, 2, 3, 4, 5].map((n) => `<h1${n > 1 ? ' class="ho-break"' : ''}>Page ${n}</h1>`).join(''),
  }], 'a4', Lumevo.lessonContext(Lumevo.SUBJECTS.fbo)));

  for (const reverse of [false, true]) {
    const before = (await printers.jobs(0)).length;
    await five();
    await checkAndContinue(page);
    assert.equal(await page.$$eval('.print-dialog .pp-sheet', (s) => s.length), 5);
    await page.selectOption('.print-dialog [data-pp-field="duplex"]', 'manual');
    assert.equal(await page.$eval('.print-dialog .pp-summary', (el) => el.textContent), '5 pages on 3 sheets of paper');
    await page.click('.print-dialog [data-pp="print"]');
    await page.waitForSelector('.print-dialog [data-view="turn"]:not([hidden])', { timeout: 60000 });
    const steps = await page.$$eval('.print-dialog .pp-turn-steps li', (li) => li.map((x) => x.textContent));
    assert.equal(steps[0], 'Wait until the front pages (pages 1, 3, 5) have all printed.');
    assert.equal(steps[2], 'Set aside the sheet with page 5 on it: it has no back.');
    if (!reverse) await app.picture(page, 'print-panel-5-turn-over');
    const fronts = (await printers.jobs(before + 1)).slice(before);
    assert.deepEqual(fronts.map((j) => j.options['page-ranges']), ['1,3,5']);

    const box = await page.$('.print-dialog [data-pp-field="reverse"]');
    assert.equal(await box.isChecked(), false, 'nothing stored for this printer yet: page order');
    if (reverse) await box.check();
    await page.click('.print-dialog [data-pp="backs"]');
    const sent = await sentText(page);
    assert.match(sent, /One copy on A4 \(210 × 297 mm\) paper, on both sides\./);
    const backs = reverse ? ['4', '2'] : ['2,4'];
    const jobs = (await printers.jobs(before + 1 + backs.length)).slice(before);
    assert.deepEqual(jobs.map((j) => j.options['page-ranges']), ['1,3,5', ...backs]);
    for (const job of jobs) assert.equal(job.options.sides, 'one-sided');
    await page.click('.print-dialog [data-pp="done"]');
    // The choice is kept for this printer: the next turn-over starts with it.
    const stored = await page.evaluate(() => Lumevo.store.get('lumevo.print.reverse.Zeta-Colour'));
    assert.equal(String(stored), reverse ? '1' : '0');
  }
});

test('a week\'s log, a session\'s plan, its quiz and its key reach the printer through the panel', async (t) => {
  const { app, page } = await launched(t);
  for (const id of ['log-t2w1', 'plan-t2w1s2', 'quiz-t2w1s2', 'key-t2w1s2']) {
    const before = (await printers.jobs(0)).length;
    const title = await page.evaluate((docId) => {
      const doc = Lumevo.App.docsOf(Lumevo.SUBJECTS.fbo).find((d) => d.id === docId);
      Lumevo.printHandouts([doc], 'a4', Lumevo.lessonContext(Lumevo.SUBJECTS.fbo));
      return doc.title;
    }, id);
    await checkAndContinue(page);
    assert.equal(await page.$eval('.print-dialog .pp-what', (el) => el.textContent), title);
    const sheets = await page.$$eval('.print-dialog .pp-sheet', (s) => s.length);
    assert.ok(sheets >= 1, `${id}: no page to print`);
    // The picture a department head would judge: the first page as the panel draws it.
    await until(() => page.$eval('.print-dialog .pp-sheet img', (img) => img.complete && img.naturalWidth > 0),
      { timeout: 60000, what: `${id}'s first page drawn` });
    await app.picture(page, `lessons-panel-${id}`);

    await page.click('.print-dialog [data-pp="print"]');
    assert.match(await sentText(page), /Sent to Zeta-Colour/);
    const jobs = (await printers.jobs(before + 1)).slice(before);
    assert.ok(jobs.length >= 1 && jobs.every((j) => j.printer === 'Zeta-Colour'), `${id}: ${JSON.stringify(jobs)}`);
    await page.click('.print-dialog [data-pp="done"]');
    await until(() => page.evaluate(() => !document.querySelector('.print-dialog')), { what: 'the panel to close' });
  }
});

test('every sample document previews as many pages as it prints, and nothing runs off its page', async (t) => {
  const { page } = await launched(t);
  // The print stylesheet applies in print media only, as on paper.
  await page.emulateMedia({ media: 'print', reducedMotion: 'reduce' });
  const results = await page.evaluate(async (slack) => {
    const out = [];
    const job = (landscape) => ({ printer: '', copies: 1, collate: true, pages: '', color: true, duplex: 'none',
      landscape, paper: { id: null, width: 2100, height: 2970 }, source: null, media: null, quality: 'normal' });
    for (const subject of Object.values(Lumevo.SUBJECTS)) {
      if (typeof subject.docs !== 'function') continue;
      const ctx = Lumevo.lessonContext(subject);
      for (const doc of subject.docs()) {
        const record = { doc: `${subject.id}/${doc.id}` };
        try {
          await Lumevo.prepareHandoutPrint([doc], 'a4', ctx);
          const laid = await window.__lumevo__.invoke('print_preview', { job: job(!!doc.landscape), run: 0, key: doc.id });
          record.preview = laid.pages;
          record.count = await window.__lumevo__.invoke('print_page_count', { job: job(!!doc.landscape) });
          // The printed page's width, less its margins, is what the article may fill.
          const article = document.querySelector('#print-root article');
          const root = document.getElementById('print-root');
          root.style.cssText = 'display:block;position:absolute;left:0;top:0;background:#fff;width:' +
            (doc.landscape ? '277mm' : '182mm');
          const limit = article.getBoundingClientRect().right + slack;
          record.outside = [...article.querySelectorAll('*')].filter((el) => {
            const box = el.getBoundingClientRect();
            return box.width > 0 && box.right > limit;
          }).slice(0, 3).map((el) => el.tagName.toLowerCase() + '.' + el.className + ': ' +
            String(el.textContent).trim().slice(0, 40));
          root.style.cssText = '';
        } catch (err) {
          record.error = String(err && err.message ? err.message : err);
        } finally {
          Lumevo.endHandoutPrint();
        }
        out.push(record);
      }
    }
    await window.__lumevo__.invoke('print_preview_clear', {});
    return out;
  }, SLACK);
  await page.emulateMedia({ media: 'screen' });
  assert.ok(results.length > 10, `${results.length} documents`);
  const wrong = results.filter((r) => r.error || r.preview !== r.count || r.preview < 1 || r.outside.length);
  assert.deepEqual(wrong, [], 'every document previews as it prints and stays on its page');
});
