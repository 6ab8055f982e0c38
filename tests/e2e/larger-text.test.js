'use strict';
// An assessment on a 1366 x 768 laptop: a step's Next in sight, and Larger text
// reaching where the teacher reads most, the TOS and the question cards.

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

test('Next stays in sight, and Larger text enlarges the TOS and the questions of an assessment', async (t) => {
  const { app, page } = await startOnMainPage(t, { services: [service.url] });
  const id = await page.evaluate(() => {
    const units = Lumevo.Assess.rows('fbo').filter((s) => s.term === 2 && s.week === 1 && !s.mastery).map((s) => s.unit);
    return Lumevo.Assess.create('fbo', { units }).id;
  });
  // Details is the longest first step: its Next stays in sight on a 768-pixel screen.
  await page.evaluate((hash) => Lumevo.App.go(hash), `#/assess/${id}/details`);
  await page.waitForSelector('.as-foot .as-primary');
  const next = await page.evaluate(() => {
    const box = document.querySelector('.as-foot .as-primary').getBoundingClientRect();
    return { text: document.querySelector('.as-foot .as-primary').textContent, bottom: box.bottom, height: window.innerHeight };
  });
  await app.picture(page, 'assessment-details-768');
  assert.equal(next.text, 'Next: Coverage');
  assert.ok(next.bottom <= next.height, `Next is in sight (${JSON.stringify(next)})`);

  // [step, what to measure]
  const steps = [['tos', '.as-tos-table tbody tr'], ['questions', '.as-qcard']];
  for (const [step, selector] of steps) {
    await page.evaluate((hash) => Lumevo.App.go(hash), `#/assess/${id}/${step}`);
    await page.waitForSelector(selector);
    const measure = () => page.evaluate((sel) => {
      const el = document.querySelector(sel);
      const text = el.querySelector('b, p, th, td') || el;
      return { height: el.getBoundingClientRect().height, text: text.getBoundingClientRect().height,
        overflow: document.documentElement.scrollWidth - window.innerWidth };
    }, selector);
    await page.evaluate(() => document.documentElement.setAttribute('data-text', 'normal'));
    const normal = await measure();
    await page.evaluate(() => document.documentElement.setAttribute('data-text', 'large'));
    await until(async () => (await measure()).text > normal.text, { what: step + ' to grow' });
    const large = await measure();
    await app.picture(page, 'larger-text-' + step);
    assert.ok(large.text >= normal.text * 1.1, `${step}: ${JSON.stringify([normal, large])}`);
    assert.ok(large.overflow <= 0, `${step}: nothing runs off the window's right edge (${large.overflow}px)`);
  }
});
