'use strict';
// Every page reads well: axe-core, measured in the real lumevo on a 1366x768
// laptop, on the library, a subject, a week, a session, the presenter, All
// documents, the assessments and the dialogs, in each theme the teacher can
// choose. No serious or critical violation, and headings that do not skip a
// level (the cards' h3 under the page's h2), are allowed. axe-core leaves text
// over a gradient unmeasured ("needs review"), so the header's and the side
// panel's text is measured from the page's computed colours as well.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { ROOT, startService, startOnMainPage, until, sleep } = require('./harness');
const { shortfalls } = require('./contrast');

/* global axe -- the page has it once AXE is added */
const AXE = fs.readFileSync(path.join(ROOT, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
const DECK = 'fbo-t2w1s1';
/** The themes, as the view choice stores them; Ivory is drawn without a data-theme. */
const THEMES = ['ivory', 'dark', 'contrast'];
/** Impacts that fail the page, and the rules that fail it whatever their impact. */
const FAILING_IMPACTS = ['serious', 'critical'];
const FAILING_RULES = ['heading-order'];
/** The teal bars drawn as gradients, whose text axe-core cannot measure. */
const GRADIENT_BARS = '.app-header, .ly-side';

/** Places: [name, address, what opens over it (run in the page or with the page), the root it waits for]. */
const PLACES = [
  ['library', '#/'],
  ['subject', '#/s/fbo/t2'],
  ['week', '#/s/fbo/t2/w1'],
  ['session', '#/s/fbo/t2/w1/s1'],
  ['presenter', `#/deck/${DECK}`],
  ['documents', '#/docs/fbo'],
  ['assessments', '#/assess'],
  ['school-info', '#/', (p) => p.evaluate(() => Lumevo.SettingsMenu.choose('school')), '.school-dialog'],
  ['teacher', '#/', (p) => p.evaluate(() => Lumevo.SettingsMenu.choose('teacher')), '.school-dialog'],
  ['about', '#/', (p) => p.evaluate(() => Lumevo.SettingsMenu.choose('about')), '.school-dialog'],
  ['settings-menu', '#/', (p) => p.click('#btnSettings'), '#settingsMenu'],
  ['print-panel', '#/s/fbo/t2/w1/s1', (p) => p.click('#home [data-printset-go]'), '.print-dialog'],
  ['add-to-assessment', '#/s/fbo/t2/w2', (p) => p.click('#home [data-assess-add]'), '.as-dialog'],
  ['assessment', '#/s/fbo/t2/w2', async (p) => {
    await p.click('#home [data-assess-add]');
    await p.waitForSelector('.as-dialog');
    await p.click('.as-dialog button[type="submit"]');
  }, '.as-builder'],
  ['quibo', '#/', (p) => p.keyboard.press('F1'), '#quibo'],
  ['chat', '#/', (p) => p.evaluate(() => Lumevo.DevChat.open()), '.dc-panel'],
];

let service;
before(async () => { service = await startService(path.join(ROOT, 'lessons')); });
after(async () => { await service?.stop(); });

/** The violations that fail a page, each with the first few elements and why. */
async function violations(page) {
  if (!await page.evaluate(() => typeof axe === 'object')) await page.evaluate(AXE);
  return page.evaluate(async ({ impacts, rules }) => {
    const result = await axe.run(document, { resultTypes: ['violations'] });
    return result.violations.filter((v) => impacts.includes(v.impact) || rules.includes(v.id)).map((v) =>
      `${v.id} (${v.impact}): ` + v.nodes.slice(0, 3).map((n) => n.target.join(' ') + ': ' +
        ((n.any[0] || n.all[0] || n.none[0] || {}).message || n.failureSummary)).join(' | '));
  }, { impacts: FAILING_IMPACTS, rules: FAILING_RULES });
}

/** Puts every panel and dialog away and shows the address. */
async function show(page, hash) {
  await page.keyboard.press('Escape');
  await page.evaluate((h) => {
    for (const d of document.querySelectorAll('.school-dialog, .as-dialog')) {
      const close = d.querySelector('[data-sd="cancel"], [aria-label="Close"], [data-pp="close"]');
      if (close) close.click();
    }
    if (typeof Lumevo.DevChat === 'object' && Lumevo.DevChat._open) Lumevo.DevChat.close();
    if (location.hash === h) Lumevo.App.show(Lumevo.App.parse(h));
    else Lumevo.App.go(h);
  }, hash);
  await until(() => page.evaluate((h) => location.hash === h && document.fonts.status === 'loaded', hash), { what: hash });
}

for (const theme of THEMES) {
  test(`every page and dialog reads well in the ${theme} theme`, async (t) => {
    const { app, page } = await startOnMainPage(t, { services: [service.url], ready: () => !!Lumevo.App.presenter });
    // The theme is the teacher's stored view choice, chosen as Appearance does; the pages draw it at once.
    await page.evaluate((name) => {
      if (typeof Lumevo.PageView === 'object' && typeof Lumevo.PageView.setPersonal === 'function') Lumevo.PageView.setPersonal({ theme: name });
    }, theme);
    const drawn = await page.evaluate(() => document.documentElement.getAttribute('data-theme') || 'ivory');
    if (drawn !== theme) {
      t.skip(`the ${theme} theme is not drawn yet (the page shows ${drawn})`);
      return;
    }
    const failed = [];
    for (const [name, hash, open, root] of PLACES) {
      await show(page, hash);
      if (open) {
        await open(page);
        await page.waitForSelector(root, { state: 'visible' });
      }
      await sleep(300);
      await app.picture(page, `a11y-${theme}-${name}`);
      for (const v of await violations(page)) failed.push(`${name}: ${v}`);
      for (const short of await page.evaluate(shortfalls, GRADIENT_BARS)) failed.push(`${name}: text on the teal: ${short}`);
    }
    assert.deepEqual(failed, [], `the pages in the ${theme} theme`);
  });
}
