'use strict';
// The bottom-right corner on a 1366 x 768 laptop: Quibo's newest answer in
// sight in a box that fits the window, and Quibo with the capture and chat
// buttons beneath the print panel and Go to while they are open.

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

/** What the teacher sees at the middle of each corner piece: its own element, or what covers it. */
function cornerOnTop(page) {
  return page.evaluate(() => ['#quibo .quibo-head', '#quibo .quibo-chat', '.cap-btn', '.dc-corner button'].map((sel) => {
    const el = [...document.querySelectorAll(sel)].find((e) => e.getBoundingClientRect().width > 0);
    if (!el) return [sel, 'absent'];
    const box = el.getBoundingClientRect();
    const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return [sel, top && el.contains(top) ? 'over' : 'under'];
  }).filter(([, where]) => where !== 'absent'));
}

test('Quibo\'s answer stays in sight, and the corner goes under the print panel and Go to', async (t) => {
  const { app, page } = await startOnMainPage(t, { services: [service.url],
    ready: () => typeof Lumevo.Quibo === 'object' && !!document.getElementById('quibo') });
  await page.evaluate(() => Lumevo.App.go('#/docs/fbo'));
  await page.waitForSelector('[data-lb="print"]');
  await page.keyboard.press('F1');
  await page.waitForSelector('#quibo .quibo-input');
  await page.fill('#quibo .quibo-input', 'how do I print a document');
  await page.keyboard.press('Enter');
  // The greeting's suggestions are there already: wait for the answer to be typed out and its own drawn.
  await until(() => page.evaluate(() => !Lumevo.Quibo.typing.timer &&
    document.querySelector('#quibo .quibo-msg:last-child').classList.contains('quibo-bot') &&
    !!document.querySelector('#quibo .quibo-chip')), { what: 'Quibo\'s answer' });
  const seen = await page.evaluate(() => {
    const log = document.querySelector('#quibo .quibo-log').getBoundingClientRect();
    const last = [...document.querySelectorAll('#quibo .quibo-msg')].pop().getBoundingClientRect();
    const chat = document.querySelector('#quibo .quibo-chat').getBoundingClientRect();
    return { newestTop: Math.round(last.top - log.top), logHeight: Math.round(log.height), chatTop: Math.round(chat.top),
      chatBottom: Math.round(chat.bottom), height: window.innerHeight };
  });
  await app.picture(page, 'corner-1-quibo-answer');
  assert.ok(seen.newestTop >= 0 && seen.newestTop < seen.logHeight - 40, 'the newest answer begins in sight: ' + JSON.stringify(seen));
  assert.ok(seen.chatTop >= 0 && seen.chatBottom <= seen.height, 'the box fits the window: ' + JSON.stringify(seen));

  await page.click('[data-lb="print"]');
  await page.waitForSelector('.print-dialog');
  const underPanel = await cornerOnTop(page);
  await app.picture(page, 'corner-2-print-panel');
  assert.ok(underPanel.length >= 2);
  assert.deepEqual(underPanel.filter(([, where]) => where === 'over'), [], 'nothing of the corner over the print panel');
  await page.keyboard.press('Escape');
  await until(() => page.evaluate(() => !document.querySelector('.print-dialog')), { what: 'the panel to close' });

  await page.keyboard.press('Control+k');
  await page.waitForSelector('.nv-box');
  await page.keyboard.type('week 2');
  await page.waitForSelector('.nv-row');
  const underGoTo = await cornerOnTop(page);
  await app.picture(page, 'corner-3-go-to');
  assert.deepEqual(underGoTo.filter(([, where]) => where === 'over'), [], 'nothing of the corner over Go to');
});
