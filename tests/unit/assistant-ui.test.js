'use strict';
// Quibo on the main page: its corner, opening and folding, tips, places it
// opens, the ring and the guides that wait for the teacher's own clicks.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openShell } = require('./helpers/shell-page');
const { loadScripts } = require('./helpers/page');

/**
 * The main page with Quibo started. jsdom lays nothing out, so every element
 * that is not hidden gets a small box, as a browser would give it.
 */
async function openQuibo({ hash = '', stored = {}, reduced = false, sounds } = {}) {
  const page = await openShell({ hash, stored });
  const { window } = page;
  window.HTMLElement.prototype.getBoundingClientRect = function box() {
    return { left: 100, top: 100, width: 80, height: 30, right: 180, bottom: 130, x: 100, y: 100 };
  };
  window.HTMLElement.prototype.scrollIntoView = function scroll() {};
  window.Audio = class {
    constructor(src) { this.src = src; this.volume = 1; this.currentTime = 5; }
    play() { (sounds || []).push([this.src, this.volume, this.currentTime]); return Promise.resolve(); }
  };
  if (reduced) window.document.documentElement.setAttribute('data-effects', 'reduced');
  const scripts = {};
  const engine = require('./helpers/assistant-globals');
  scripts['js/assistant/topics.js'] = engine.TOPIC_GLOBALS;
  scripts['js/assistant/sources.js'] = ['ASSISTANT_SOURCES'];
  Object.assign(scripts, engine.ENGINE_SCRIPTS);
  scripts['js/assistant/places.js'] = engine.PLACES_GLOBALS;
  scripts['js/assistant/ui.js'] = engine.UI_GLOBALS;
  await loadScripts(window, scripts);
  page.Quibo = window.eval('Quibo');
  // As the page's entry module starts it: the shell it opens places in, and the lookup sources.
  page.Quibo.init({ app: page.App, sources: window.eval('ASSISTANT_SOURCES') });
  page.events = [];
  for (const name of ['quibo:open', 'quibo:fold']) window.document.addEventListener(name, () => page.events.push(name));
  return page;
}

/** The words of the bubble's log. */
const logText = (page) => page.$('.quibo-log').textContent;

test('the root sits in the corner with the seams the buttons and the 3D stage use', async () => {
  const page = await openQuibo();
  const root = page.$('#quibo');
  assert.ok(root.classList.contains('quibo'));
  assert.equal(root.getAttribute('data-mode'), 'head');
  assert.ok(root.classList.contains('quibo-no3d'), 'no stage: the flat head stays');
  assert.equal(page.Quibo.stage, null);
  assert.equal(root.style.getPropertyValue('--quibo-bottom'), '24px');
  assert.equal(root.style.getPropertyValue('--quibo-view'), '0.0000');
  const head = page.$('.quibo-head');
  assert.equal(head.getAttribute('aria-label'), 'Quibo, your Lumevo assistant. Click for help (F1).');
  assert.equal(head.title, 'Quibo: click for help (F1)');
  assert.equal(page.$('.quibo-chat').getAttribute('aria-label'), 'Quibo, your Lumevo assistant');
  assert.ok(page.$('.quibo-chat').hidden);
  const input = page.$('.quibo-input');
  assert.equal(input.maxLength, 120);
  assert.equal(input.placeholder, 'Type a word or two, then press Enter');
  assert.equal(page.$('.quibo-replies').getAttribute('aria-label'), 'Your reply');
  assert.equal(page.$('.quibo-coach').getAttribute('aria-label'), 'Quibo shows you how');
  page.Quibo.init();
  assert.equal(page.$$('#quibo').length, 1, 'a second init adds nothing');
});

test('F1 opens and folds Quibo; the sound plays only on opening and only when on', async () => {
  const sounds = [];
  const page = await openQuibo({ sounds });
  const f1 = page.key('F1');
  assert.ok(f1.defaultPrevented, "the browser's own F1 is kept back");
  assert.equal(page.Quibo.open, true);
  assert.equal(page.$('#quibo').getAttribute('data-mode'), 'full');
  // The flat head has no unfolding: the chat and camera buttons go straight to their place above the open head.
  assert.equal(page.$('#quibo').style.getPropertyValue('--quibo-view'), '1.0000');
  assert.deepEqual(page.events, ['quibo:open']);
  assert.deepEqual(sounds, [['sounds/quibo-launch.mp3', 0.6, 0]]);
  assert.ok(page.$('.quibo-chat').hidden, 'the bubble waits for the figure to unfold');
  await page.clock.advance(650);
  assert.equal(page.$('.quibo-chat').hidden, false);
  await page.clock.advance(5000);
  assert.match(logText(page), /Good day! What can I help you with\?/);
  assert.ok(page.$$('.quibo-chip').length >= 3);
  page.key('F1');
  assert.equal(page.Quibo.open, false);
  assert.equal(page.$('#quibo').getAttribute('data-mode'), 'head');
  assert.equal(page.$('#quibo').style.getPropertyValue('--quibo-view'), '0.0000', 'and back beside the folded head');
  assert.deepEqual(page.events, ['quibo:open', 'quibo:fold']);
  assert.equal(sounds.length, 1);
  page.click(page.$('[data-q="head"]'));
  page.click(page.$('[data-q="sound"]'));
  assert.equal(JSON.parse(page.window.localStorage.getItem('lumevo.quibo')).sound, false, 'stored at once');
  page.click(page.$('[data-q="fold"]'));
  page.key('F1');
  assert.equal(sounds.length, 2, 'no sound when it is off');
  assert.equal(JSON.parse(page.window.localStorage.getItem('lumevo.quibo')).met, true);
});

test('kept still, the conversation opens at once and words appear whole', async () => {
  const page = await openQuibo({ reduced: true });
  page.Quibo.start();
  assert.equal(page.$('.quibo-chat').hidden, false);
  assert.match(logText(page), /Good day! What can I help you with\? Type a word or two, or pick one below\./);
  assert.ok(page.$('#quibo').classList.contains('quibo-still'));
});

test('a typed question is answered and takes the teacher to the place, ringing the control', async () => {
  const page = await openQuibo({ hash: '#/s/fbo/t2/w1/s1', reduced: true });
  page.Quibo.start();
  page.$('.quibo-input').value = 'go back to the previous page';
  page.$('.quibo-form').dispatchEvent(new page.window.Event('submit', { cancelable: true }));
  assert.match(logText(page), /go back to the previous page/);
  assert.match(logText(page), /Do you mean/);
  const yes = page.$$('.quibo-chip').find((c) => c.textContent === "Yes, that's it");
  page.click(yes);
  await page.clock.advance(1000);
  assert.match(logText(page), /Sure! I'll take you there/);
  const ring = page.$('.quibo-ring');
  assert.equal(ring.hidden, false, 'the control to press is ringed');
  assert.equal(ring.style.left, '94px', 'six pixels outside its box');
  assert.equal(ring.style.width, '92px');
  await page.clock.advance(9000);
  assert.equal(ring.hidden, true, 'the ring goes by itself');
});

test('a place that is not available here is said in words', async () => {
  const page = await openQuibo({ reduced: true });
  page.Quibo.start();
  page.Quibo.respond(page.Quibo.engine.choose('topic:chat', page.Quibo.context()));
  assert.match(logText(page), /I can't open that part from here\. Here's what to do:/);
});

test('the corner rises above the bars of All documents and of a visible notice', async () => {
  const page = await openQuibo();
  const bottom = () => page.$('#quibo').style.getPropertyValue('--quibo-bottom');
  page.body.setAttribute('data-tab', 'handouts');
  page.Quibo.place();
  assert.equal(bottom(), '104px');
  const notice = page.window.document.createElement('div');
  notice.setRole = null;
  notice.setAttribute('role', 'status');
  notice.style.position = 'fixed';
  page.body.appendChild(notice);
  page.Quibo.place();
  assert.equal(bottom(), '150px', '104 + its height 30 + 16');
  notice.hidden = true;
  page.Quibo.place();
  assert.equal(bottom(), '104px');
  page.body.setAttribute('data-tab', 'present');
  page.body.setAttribute('data-view', 'deck');
  page.Quibo.place();
  assert.equal(bottom(), '84px');
});

test('tips: the first after 8 seconds for a new teacher, then at most every 5 minutes and 3 times', async () => {
  const page = await openQuibo();
  const tip = page.$('.quibo-tip');
  await page.clock.advance(7900);
  assert.ok(tip.hidden);
  await page.clock.advance(200);
  assert.equal(tip.hidden, false);
  assert.equal(page.$('.quibo-tip-text').textContent, "Hi, I'm Quibo! Click me whenever you need help.");
  await page.clock.advance(6000);
  assert.ok(tip.hidden, 'a tip shows for 6 seconds');
  await page.clock.advance(280000);
  assert.equal(page.Quibo.tip.shown, 1, 'no second tip within 5 minutes');
  await page.clock.advance(30 * 60000);
  assert.equal(page.Quibo.tip.shown, 3, 'at most three tips');
  const met = await openQuibo({ stored: { 'lumevo.quibo': { met: true } } });
  await met.clock.advance(44000);
  assert.ok(met.$('.quibo-tip').hidden, 'a teacher who met Quibo waits 45 seconds');
  await met.clock.advance(1100);
  assert.equal(met.$('.quibo-tip-text').textContent, 'Need a hand? Just click me.');
});

test('guides start at the first step not done, say what is missing, and end when all is done', async (t) => {
  await t.test('steps already done are skipped', async () => {
    const page = await openQuibo({ hash: '#/s/fbo/t2/w1', reduced: true });
    page.Quibo.start();
    const topic = page.Quibo.engine.topic('open-slides');
    page.Quibo.show(page.Quibo.engine.showHow(topic));
    assert.equal(page.$('.quibo-coach').hidden, false);
    assert.equal(page.$('.quibo-coach-count').textContent, 'Step 1 of 1', 'subject and week are done');
    assert.equal(page.$('.quibo-coach-text').textContent, 'Press Start to open the slides.');
    assert.ok(page.$('.quibo-chat').hidden, 'the conversation hides while a guide runs');
    assert.equal(page.$('[data-q="guide-next"]').textContent, 'Done');
    assert.ok(page.$('[data-q="guide-back"]').hidden);
  });
  await t.test('every skippable step done: the guide ends at once', async () => {
    const page = await openQuibo({ reduced: true });
    page.Quibo.start();
    page.body.setAttribute('data-tab', 'handouts');
    page.Quibo.show({ say: 'Let me show you', guide: [{ mark: 'docs-tab', say: 'Open All documents.', skip: 'docs' }] });
    assert.ok(page.$('.quibo-coach').hidden);
    assert.match(logText(page), /That's how it's done! Did that help\?/);
  });
  await t.test('a control not on the page is said, and Next carries on', async () => {
    const page = await openQuibo({ reduced: true });
    page.Quibo.start();
    page.Quibo.show({ say: 'Let me show you', guide: [{ mark: 'pdf', say: 'Press Save as PDF.' }, { mark: 'settings', say: 'Open Settings.' }] });
    assert.equal(page.$('.quibo-coach-text').textContent, "Press Save as PDF. (I can't see it on this page right now.)");
    assert.equal(page.$('.quibo-coach').getAttribute('data-side'), 'none');
    page.click(page.$('[data-q="guide-next"]'));
    assert.equal(page.$('.quibo-coach-text').textContent, 'Open Settings.');
    assert.equal(page.$('.quibo-coach').getAttribute('data-side'), 'below');
    page.click(page.$('#btnSettings'));
    await page.clock.advance(450);
    assert.ok(page.$('.quibo-coach').hidden, 'a click on the ringed control finishes the last step');
    assert.match(logText(page), /That's how it's done!/);
  });
  await t.test('Esc stops a guide; folding ends it quietly', async () => {
    const page = await openQuibo({ reduced: true });
    page.Quibo.start();
    page.Quibo.show({ say: 'x', guide: [{ mark: 'settings', say: 'Open Settings.' }] });
    page.key('Escape');
    assert.ok(page.$('.quibo-coach').hidden);
    assert.match(logText(page), /Okay, I stopped\./);
    page.Quibo.show({ say: 'x', guide: [{ mark: 'settings', say: 'Open Settings.' }] });
    page.Quibo.fold();
    assert.ok(page.$('.quibo-coach').hidden);
    assert.equal(page.Quibo.guide, null);
  });
});
