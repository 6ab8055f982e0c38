'use strict';
// Her class schedule on her papers, in the real app: the week's log and a plan
// with her dates, time and names, a TOS and a test paper dated from her classes,
// and the log with no schedule, each laid out by the host and kept as pictures.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { ROOT, ARTIFACTS, startService, startOnMainPage } = require('./harness');

let service;
before(async () => { service = await startService(path.join(ROOT, 'lessons')); });
after(async () => { await service?.stop(); });

/** Her details and her FBO class: Mondays and Wednesdays after lunch from November 9, with a suspension on the 11th. */
const TEACHER = {
  teacher: 'Ana R. Santos', position: 'Teacher III', checker: 'Jose P. Reyes', checkerPosition: 'Head Teacher II',
  approver: 'Lorna C. Garcia', approverPosition: 'Principal I',
};
const SCHEDULE = {
  opening: '2026-06-08', closing: '2027-03-31',
  classes: [{ subject: 'fbo', section: 'Grade 11 - Mabini', days: [1, 3], from: '13:00', to: '14:30', room: 'HE Room 2', begins: '2026-11-09' }],
  calendar: [{ from: '2026-11-11', kind: 'suspension', name: 'Typhoon signal no. 2' }, { from: '2026-11-30', kind: 'regular', name: 'Bonifacio Day' }],
};

/**
 * Lays documents out on A4 through the host's print preview and keeps their
 * first pages as pictures; answers each document's text and page count.
 * @param {import('playwright-core').Page} page
 * @param {string} tag the pictures' name
 * @param {string} what 'lessons' (the fbo documents named in ids) or 'assessment' (the TOS and set A's paper)
 * @param {string[]} [ids]
 */
async function laid(page, tag, what, ids = []) {
  await page.emulateMedia({ media: 'print' });
  const out = await page.evaluate(async ({ what, ids }) => {
    const job = (landscape) => ({ printer: '', copies: 1, collate: true, pages: '', color: true, duplex: 'none',
      landscape, paper: { id: null, width: 2100, height: 2970 }, source: null, media: null, quality: 'normal' });
    const ctx = Lumevo.lessonContext(Lumevo.SUBJECTS.fbo);
    let docs;
    if (what === 'lessons') {
      docs = Lumevo.SUBJECTS.fbo.docs().filter((d) => ids.includes(d.id));
    } else {
      const units = ['fbo-t2w1s1', 'fbo-t2w1s2', 'fbo-t2w2s1', 'fbo-t2w2s2'];
      const a = Lumevo.Assess.create('fbo', { kind: 'summative', units });
      a.items = 20;
      Lumevo.Assess.plan(a);
      Lumevo.Assess.fit(a);
      Lumevo.Assess.sync(a);
      for (const p of a.places) p.reviewed = true;
      Lumevo.Assess.put(a);
      const version = Lumevo.Assess.printable(a);
      docs = Lumevo.AssessDocs.list(a, version, Lumevo.Assess.signoff(a)).filter((d) => d.kind === 'tos' || d.id.endsWith('-paper-A'));
    }
    const found = [];
    for (const doc of docs) {
      const box = document.createElement('div');
      box.innerHTML = doc.render(ctx);
      try {
        await Lumevo.prepareHandoutPrint([doc], 'a4', ctx);
        const key = doc.id;
        const { pages } = await window.__lumevo__.invoke('print_preview', { job: job(!!doc.landscape), run: 0, key });
        const picture = await window.__lumevo__.invoke('print_preview_page', { run: 0, key, page: 1, width: 1400 });
        found.push({ id: doc.id, kind: doc.kind, pages, picture, text: box.textContent.replace(/\s+/g, ' ') });
      } finally {
        Lumevo.endHandoutPrint();
      }
    }
    await window.__lumevo__.invoke('print_preview_clear', {});
    return found;
  }, { what, ids });
  await page.emulateMedia({ media: 'screen' });
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  for (const doc of out) {
    assert.match(doc.picture, /^data:image\/png;base64,/);
    fs.writeFileSync(path.join(ARTIFACTS, `schedule-${tag}-${doc.kind}.png`), Buffer.from(doc.picture.split(',')[1], 'base64'));
  }
  return Object.fromEntries(out.map((d) => [d.kind, d]));
}

test('her papers carry her class\'s dates, time and names, and blank lines without them', async (t) => {
  const { app, page } = await startOnMainPage(t, { services: [service.url] });

  const none = await laid(page, 'none', 'lessons', ['log-t2w1']);
  assert.match(none.log.text, /Teaching Dates and Time: Term/, 'no sample dates or time without a schedule');
  assert.doesNotMatch(none.log.text, /Villanueva|Dela Cruz|Bautista/, 'no sample names');

  await page.evaluate(({ teacher, schedule }) => {
    Lumevo.store.set('lumevo.teacher', teacher);
    Lumevo.store.set('lumevo.schedule', schedule);
  }, { teacher: TEACHER, schedule: SCHEDULE });
  const set = await laid(page, 'set', 'lessons', ['log-t2w1', 'plan-t2w1s1']);
  assert.match(set.log.text, /Teaching Dates and Time: November 9 and 16, 2026, 1:00 to 2:30 p\.m\./, 'the suspension moves Session 2');
  assert.match(set.log.text, /Section: Mabini/);
  assert.match(set.log.text, /Approved by: ?Lorna C\. Garcia/);
  assert.match(set.plan.text, /Date and Time: November 9, 2026, 1:00 to 2:30 p\.m\./);

  // The test covers Weeks 1 and 2: it falls on her next class day after their last session, past any holiday.
  const dates = await page.evaluate(() => Lumevo.lessonContext(Lumevo.SUBJECTS.fbo).dates);
  const last = Object.entries(dates).filter(([unit]) => /-t2w[12]s\d+$/.test(unit)).map(([, d]) => d).sort().pop();
  let day = new Date(last + 'T00:00:00Z');
  do day = new Date(day.getTime() + 86400000);
  while (![1, 3].includes(day.getUTCDay()) || SCHEDULE.calendar.some((c) => c.from === day.toISOString().slice(0, 10)));
  const when = day.toLocaleDateString('en-US', { timeZone: 'UTC', month: 'long', day: 'numeric', year: 'numeric' });
  const test2 = await laid(page, 'set', 'assessment');
  assert.ok(test2.tos.text.includes(when), `the TOS is dated ${when}, her next class after the sessions it covers`);
  assert.match(test2.tos.text, /Lorna C\. Garcia/);
  assert.ok(test2.paper.pages >= 1);

  await page.evaluate(() => Lumevo.SettingsMenu.choose('schedule'));
  await page.click('.school-dialog .sc-sessions summary');
  await app.picture(page, 'schedule-dialog');
});
