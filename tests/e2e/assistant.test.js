'use strict';
// Quibo in the real lumevo, headless: its head in the corner of the launch
// page and the main page, a question typed in Tagalog on a session page and
// followed to the print panel, and every topic's place and ringed control
// found in the application.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { ROOT, APP_ORIGIN, startService, startLumevo, until, sleep } = require('./harness');

const SESSION = '#/s/fbo/t2/w1/s1';
const DECK = '#/deck/fbo-t2w1s1';
/** Places that belong to modules of their own; without them on the page Quibo says so in words. */
const OPTIONAL_PLACES = { chat: 'DevChat', report: 'DevChat', capture: '.cap-btn' };

let service;
before(async () => {
  service = await startService(path.join(ROOT, 'lessons'));
});
after(async () => {
  await service?.stop();
});

async function started(t) {
  const app = await startLumevo({ services: [service.url] });
  t.after(() => app.stop());
  const page = await app.mainPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.emulateMedia({ reducedMotion: 'reduce' });
  return { app, page };
}

/** Waits for the hand-over to the main page, pressing Launch when the page waits for it. */
async function mainPage(page) {
  await until(async () => {
    if (page.url().includes('/index.html')) return true;
    await page.evaluate(() => document.querySelector('#launchNow:not([hidden]):not([disabled])')?.click()).catch(() => {});
    return false;
  }, { timeout: 120000, what: 'the hand-over to index.html' });
  await until(() => page.evaluate(() => typeof Lumevo.App === 'object' && typeof Lumevo.Quibo === 'object' && !!document.getElementById('quibo') &&
    typeof Lumevo.SUBJECTS === 'object' && !!Lumevo.SUBJECTS.fbo), { timeout: 30000, what: 'the main page, its lessons and Quibo' });
}

/** The head's box against the window's bottom-right corner. */
async function corner(page) {
  return page.evaluate(() => {
    const box = document.querySelector('#quibo .quibo-head').getBoundingClientRect();
    return { right: window.innerWidth - box.right, bottom: window.innerHeight - box.bottom, width: box.width, height: box.height };
  });
}

test('Quibo sits in the corner of the launch page and of the main page', async (t) => {
  const { app, page } = await started(t);
  await page.goto(`${APP_ORIGIN}/launch.html`);
  await page.waitForSelector('#quibo .quibo-head');
  const launch = await corner(page);
  assert.deepEqual([launch.right, launch.bottom, launch.width, launch.height], [18, 24, 88, 88]);
  await app.picture(page, 'assistant-1-launch');
  await page.keyboard.press('F1');
  await page.waitForSelector('#quibo .quibo-chat:not([hidden])');
  await page.waitForSelector('#quibo .quibo-chip');
  assert.equal(await page.evaluate(() => document.documentElement.classList.contains('quibo-narrow') ||
    document.querySelector('main.stage').getBoundingClientRect().right <= window.innerWidth - 650 + 1), true,
  'the card moves out of the bubble\'s way');
  await app.picture(page, 'assistant-2-launch-open');
  await page.keyboard.press('F1');
  await mainPage(page);

  await page.evaluate((hash) => Lumevo.App.go(hash), SESSION);
  await page.waitForSelector('[data-printset]');
  const main = await corner(page);
  assert.deepEqual([main.right, main.bottom], [18, 24]);
  await page.evaluate(() => Lumevo.App.go('#/docs/fbo'));
  await until(() => page.evaluate(() => getComputedStyle(document.getElementById('quibo')).bottom === '104px'),
    { what: 'the corner above the documents\' bar' });
});

test('"paano mag print ng lesson plan" on a session page leads to the print panel', async (t) => {
  const { app, page } = await started(t);
  await page.goto(`${APP_ORIGIN}/launch.html`);
  await mainPage(page);
  await page.evaluate((hash) => Lumevo.App.go(hash), SESSION);
  await page.waitForSelector('[data-printset]');
  await page.keyboard.press('F1');
  await page.waitForSelector('#quibo .quibo-input');
  await until(() => page.evaluate(() => document.activeElement === document.querySelector('#quibo .quibo-input')),
    { what: 'the box to type in to take the focus' });
  await page.keyboard.type('paano mag print ng lesson plan');
  await page.keyboard.press('Enter');
  await until(async () => {
    if (await page.$('.quibo-coach:not([hidden])')) return true;
    const yes = await page.$('#quibo .quibo-chip[data-reply^="topic:print"]');
    if (yes) await yes.click();
    return false;
  }, { what: 'a guide to printing' });
  assert.match(await page.$eval('#quibo .quibo-log', (el) => el.textContent), /paano mag print ng lesson plan/);
  await app.picture(page, 'assistant-3-guide-first-step');

  // The teacher presses each ringed control; the guide waits for it and moves on.
  for (let i = 0; i < 8 && !(await page.$('.print-dialog')); i++) {
    const seen = await page.evaluate(() => Lumevo.Quibo.guide && Lumevo.Quibo.guide.at);
    assert.notEqual(seen, null, 'the guide is still running');
    const ringed = await page.evaluate(() => {
      const control = Lumevo.Quibo.guide.control;
      if (!control) return false;
      control.setAttribute('data-quibo-test', '1');
      return true;
    });
    if (ringed) {
      const box = await page.$eval('.quibo-ring', (el) => !el.hidden);
      assert.ok(box, 'the control is ringed');
      await page.click('[data-quibo-test="1"]');
      await page.evaluate(() => document.querySelector('[data-quibo-test]')?.removeAttribute('data-quibo-test'));
    } else {
      await page.click('.quibo-coach [data-q="guide-next"]');
    }
    await until(() => page.evaluate((at) => !Lumevo.Quibo.guide || Lumevo.Quibo.guide.at !== at || !!document.querySelector('.print-dialog'), seen),
      { what: 'the guide to move on', timeout: 10000 });
  }
  await page.waitForSelector('.print-dialog');
  await sleep(800);
  await app.picture(page, 'assistant-4-print-panel');
  assert.equal(await page.evaluate(() => document.body.getAttribute('data-tab')), 'handouts');
});

test('every topic\'s place opens and its control is there to ring', async (t) => {
  const { app, page } = await started(t);
  await page.goto(`${APP_ORIGIN}/launch.html`);
  await mainPage(page);
  const topics = await page.evaluate(() => Lumevo.ASSISTANT_TOPICS.filter((x) => x.action)
    .map((x) => ({ id: x.id, place: x.action.place, args: x.action.args || {}, highlight: x.action.highlight || null })));
  assert.ok(topics.length >= 20);
  await page.evaluate((hash) => Lumevo.App.go(hash), DECK);
  await until(() => page.evaluate(() => !!Lumevo.Quibo.mark('present')), { what: 'the Present button ringed' });
  await sleep(500);
  await app.picture(page, 'assistant-5-ring-present');
  const missing = [];
  for (const topic of topics) {
    await page.evaluate(() => {
      for (const close of document.querySelectorAll('.school-dialog [data-sd="close"], .school-dialog .sd-close')) close.click();
      document.querySelector('.print-dialog [data-pp="close"]')?.click();
    });
    await page.evaluate((hash) => Lumevo.App.go(hash), topic.place === 'deck' ? DECK : SESSION);
    await sleep(300);
    const optional = OPTIONAL_PLACES[topic.place];
    const went = await page.evaluate(({ place, args }) => {
      try {
        return Lumevo.QUIBO_PLACES[place](args) !== false;
      } catch (err) {
        return 'threw: ' + err.message;
      }
    }, topic);
    if (went !== true && optional && !(await page.evaluate((name) => (name.startsWith('.') ? !!document.querySelector(name)
      : typeof window[name] !== 'undefined' || eval('typeof ' + name) !== 'undefined'), optional))) {
      t.diagnostic(`${topic.id}: ${topic.place} is not on this page yet; Quibo answers in words`);
      continue;
    }
    if (went !== true) {
      missing.push(`${topic.id}: the place ${topic.place} did not open (${went})`);
      continue;
    }
    if (!topic.highlight) continue;
    const found = await until(() => page.evaluate((mark) => !!Lumevo.Quibo.find(mark), topic.highlight), { timeout: 5000, what: topic.highlight })
      .catch(() => false);
    if (!found) missing.push(`${topic.id}: no ${topic.highlight} after opening ${topic.place}`);
  }
  assert.deepEqual(missing, []);
});

/** Asks Quibo in words and waits for its guide, choosing the topic or "Show me how" when it asks first. */
async function guideFor(page, question, topic) {
  if (!(await page.evaluate(() => Lumevo.Quibo.open))) await page.keyboard.press('F1');
  await page.waitForSelector('#quibo .quibo-input');
  await page.fill('#quibo .quibo-input', question);
  await page.press('#quibo .quibo-input', 'Enter');
  await until(async () => {
    if (await page.$('.quibo-coach:not([hidden])')) return true;
    const chip = (await page.$(`#quibo .quibo-chip[data-reply="topic:${topic}"]`)) || (await page.$('#quibo .quibo-chip[data-reply="guide"]'));
    if (chip) await chip.click();
    return false;
  }, { what: `a guide for "${question}"` });
}

/** Whether the guide's current step rings a control that matches the selector. */
const ringedIs = (page, selector) => page.evaluate((sel) => !!(Lumevo.Quibo.guide && Lumevo.Quibo.guide.control && Lumevo.Quibo.guide.control.matches(sel)), selector);

test('Quibo walks through Go to and View on their real controls, and finds All documents in every layout', async (t) => {
  const { app, page } = await started(t);
  await page.goto(`${APP_ORIGIN}/launch.html`);
  await mainPage(page);
  // The figure in 3D is not what this test is about: still, it leaves the slow machine's page free for the clicks.
  await page.evaluate(() => { Lumevo.PageView.setPersonal({ effects: 'reduced' }); if (Lumevo.Quibo.drop3d) Lumevo.Quibo.drop3d(); });
  await page.evaluate(() => Lumevo.App.go('#/'));
  await page.waitForSelector('#home [data-view-open]');
  const press = (selector) => page.evaluate((sel) => document.querySelector(sel).click(), selector);

  await guideFor(page, 'paano pumunta agad sa isang week', 'go-to');
  await until(() => ringedIs(page, '.app-goto'), { what: 'Go to ringed' });
  await press('.app-goto');
  await until(() => ringedIs(page, '.nv-panel .nv-box'), { what: 'the navigator\'s search box ringed after Go to opened it' });
  await sleep(400);
  await app.picture(page, 'assistant-6-guide-go-to');
  await press('.quibo-coach [data-q="guide-next"]');
  await until(() => page.evaluate(() => !Lumevo.Quibo.guide), { what: 'the guide to end' });
  await page.evaluate(() => Lumevo.Overlay.close());
  await until(() => page.evaluate(() => !document.querySelector('.nv-panel')), { what: 'Go to to close' });

  await guideFor(page, 'how do I show the covers as a list', 'view');
  await until(() => ringedIs(page, '[data-view-open]'), { what: 'View ringed' });
  await press('#home [data-view-open]');
  await until(() => ringedIs(page, '.vw-panel .vw-layouts [role="radio"]'), { what: 'a layout in the View panel ringed' });
  await sleep(400);
  await app.picture(page, 'assistant-7-guide-view');
  await press('.quibo-coach [data-q="guide-stop"]');
  await until(() => page.evaluate(() => !Lumevo.Quibo.guide), { what: 'the guide to stop' });
  await page.evaluate(() => Lumevo.Overlay.close());

  // The All documents control Quibo rings is the one each navigation layout shows.
  await page.evaluate((hash) => Lumevo.App.go(hash), SESSION);
  await page.waitForSelector('[data-printset]');
  const layouts = { path: 'button[data-tab="handouts"]', sidebar: '[data-ly-place="docs"]', bars: 'a[data-ly="docs"]' };
  for (const [nav, selector] of Object.entries(layouts)) {
    await page.evaluate((value) => { Lumevo.PageView.setPersonal({ nav: value }); Lumevo.App.refresh(); }, nav);
    const found = await until(() => page.evaluate((sel) => { const el = Lumevo.Quibo.find('docs-tab'); return !!el && el.matches(sel); }, selector),
      { what: `All documents in the ${nav} layout`, timeout: 5000 }).catch(() => false);
    assert.ok(found, `docs-tab rings ${selector} in the ${nav} layout`);
  }
  await page.evaluate(() => Lumevo.PageView.setPersonal({ nav: 'path', effects: 'full' }));
});
