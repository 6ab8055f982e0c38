'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { appFile, openWindow, loadScripts, installClock, settle } = require('./helpers/page');

const NOT_YET = 'This part of Lumevo is not available yet.';

/** A promise the test settles by hand, to hold a host command open. */
function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => { resolve = res; reject = rej; });
  return { promise, resolve, reject };
}

/**
 * Opens the launch page with a fake host and a hand-driven clock; the sequence
 * starts once the page's modules have run, exactly as in the web view.
 * @param {object} host command name → function(args) giving the answer (a value, a promise, or a throw to reject)
 */
async function openLaunch({ host = {}, reduced = false, hash = '', session = {} } = {}) {
  const window = openWindow({ html: appFile('launch.html'), page: 'launch.html' + hash });
  const clock = installClock(window);
  const calls = [];
  window.__lumevo__ = {
    invoke(command, args) {
      calls.push(command);
      const handler = host[command];
      if (!handler) return Promise.reject(new Error(NOT_YET));
      try {
        return Promise.resolve(handler(args));
      } catch (err) {
        return Promise.reject(err);
      }
    },
  };
  window.matchMedia = (query) => ({ matches: reduced && query === '(prefers-reduced-motion: reduce)' });
  for (const [key, value] of Object.entries(session)) window.sessionStorage.setItem(key, value);
  await loadScripts(window, { 'js/icons.js': ['ICONS', 'icon'], 'js/util.js': ['store', 'escapeHtml', 'hostInvoke'], 'launch.js': ['Launch'] });
  const Launch = window.eval('Launch');
  const left = [];
  Launch.leave = () => left.push(clock.now);
  Launch.reload = () => left.push('reload');
  // The page's entry module starts the sequence as soon as its modules have run.
  Launch.start();
  const $ = (selector) => window.document.querySelector(selector);
  const visibleView = () => [...Launch.VIEWS].filter((v) => !$('#' + v).hidden);
  return { window, clock, calls, Launch, left, $, visibleView };
}

const noProgress = () => ({ progress: { running: false, done: 0, total: 0, bytes: 0, bytes_total: 0 }, hasLessons: false });

test('each frame moves the bar toward its target, then creeps toward the cap, never past either', async () => {
  const { Launch } = await openLaunch({ host: { content_sync: () => new Promise(() => {}) } });
  const cases = [
    // [value, target, cap, value after one frame]
    [0, 10, 10, 0.9], // 9% of the distance
    [9.9, 10, 10, 10], // at least 0.35 a frame, but never past the target
    [50, 100, 100, 54.5],
    [5, 5, 15, 5.06], // creeps 0.6% of the way to the cap
    [15, 15, 15, 15], // nothing to do
    [20, 10, 10, 10], // limited to the larger of target and cap
    [99, 150, 150, 100], // never past 100
  ];
  for (const [value, target, cap, expected] of cases) {
    Object.assign(Launch.bar, { value, target, cap });
    Launch.advance();
    assert.ok(Math.abs(Launch.bar.value - expected) < 1e-9, `${value}→${target}/${cap}: ${Launch.bar.value}`);
  }
});

test('progress never lowers the target and the cap follows the latest call', async () => {
  const { Launch } = await openLaunch({ host: { content_sync: () => new Promise(() => {}) } });
  Launch.resetBar();
  const steps = [
    [[8, 11], 8, 11],
    [[5], 8, 8],
    [[12, 3], 12, 12],
    [[20, 30], 20, 30],
    [[25], 25, 25],
  ];
  for (const [args, target, cap] of steps) {
    Launch.progress(...args);
    assert.deepEqual([Launch.bar.target, Launch.bar.cap], [target, cap], `progress(${args})`);
  }
  assert.equal(Launch.bar.value, 0, 'with motion the bar only moves on frames');

  const still = await openLaunch({ reduced: true, host: { content_sync: () => new Promise(() => {}) } });
  still.Launch.resetBar();
  still.Launch.progress(30, 40);
  assert.equal(still.Launch.bar.value, 30, 'with reduced motion the bar jumps to the target');
  assert.equal(still.$('#pct').textContent, '30%');
});

test('drawing follows the value: bar, ring, step circles and the current step', async () => {
  const { Launch, $, clock } = await openLaunch({ host: { content_sync: () => new Promise(() => {}) } });
  const items = () => [...$('#steps').children].map((li) => li.className.replace('step', '').trim());
  const dotOffsets = () => [...$('#steps').querySelectorAll('.dot-arc')].map((c) => Number(c.style.strokeDashoffset));

  Object.assign(Launch.bar, { value: 45.678, target: 45.678, cap: 45.678 });
  Launch.draw();
  assert.equal($('#barFill').style.width, '45.68%');
  assert.equal($('#pct').textContent, '45%');
  assert.equal($('#bar').getAttribute('aria-valuenow'), '45');
  assert.equal($('#ringArc').style.strokeDashoffset, (Launch.RING * (1 - 0.45678)).toFixed(2));
  assert.deepEqual(items(), ['ok', 'ok', 'now', '']);
  assert.deepEqual(dotOffsets(), [0, 0, Number((Launch.DOT * (1 - 5.678 / 52)).toFixed(2)), Number(Launch.DOT.toFixed(2))]);
  assert.ok($('#stepText').classList.contains('swap'), 'the texts fade before they change');
  await clock.advance(Launch.SWAP_MS);
  assert.equal($('#stepText').textContent, 'Downloading your lessons');
  assert.equal($('#subText').textContent, 'Checking for new and updated lessons');
  assert.ok(!$('#stepText').classList.contains('swap'));

  Object.assign(Launch.bar, { value: 100, target: 100, cap: 100 });
  Launch.draw();
  await clock.advance(Launch.SWAP_MS);
  assert.deepEqual(items(), ['ok', 'ok', 'ok', 'ok'], 'past the end every step is done');
  assert.equal($('#stepText').textContent, 'Opening Lumevo', 'the texts stay on the last step');
});

test('the download step shows lessons and megabytes, the bar follows the bytes, then Lumevo opens', async () => {
  const sync = deferred();
  let progress = noProgress();
  const page = await openLaunch({ host: { content_sync: () => sync.promise, content_progress: () => progress } });
  const { Launch, $, clock, calls, left } = page;

  await clock.advance(4000);
  assert.deepEqual(page.visibleView(), ['checking']);
  assert.ok(calls.includes('app_update_check') && calls.includes('content_sync'));

  progress = { progress: { running: true, done: 3, total: 12, bytes: 1572864, bytes_total: 6291456 }, hasLessons: false };
  await clock.advance(Launch.DL_POLL_MS);
  assert.equal($('#subText').textContent, '3 of 12 lessons · 1.5 of 6.0 MB');
  assert.equal(Launch.bar.target, 40 + 52 * 0.25);
  assert.ok(Math.abs(Launch.bar.cap - (40 + 52 * (0.25 + 0.5 / 12))) < 1e-9);

  // Counts without sizes move the bar by files instead.
  progress = { progress: { running: true, done: 6, total: 12, bytes: 0, bytes_total: 0 }, hasLessons: false };
  await clock.advance(Launch.DL_POLL_MS);
  assert.equal(Launch.bar.target, 40 + 52 * 0.5);

  sync.resolve({ ok: true, downloaded: 12, removed: 0, files: 12, version: '7' });
  await clock.advance(20);
  assert.equal($('#subText').textContent, 'Your lessons are up to date (12 downloaded)');
  const polls = calls.filter((c) => c === 'content_progress').length;
  await clock.advance(3000);
  assert.equal(calls.filter((c) => c === 'content_progress').length, polls, 'polling stops with the answer');

  await clock.advance(3000);
  assert.deepEqual(page.visibleView(), ['done']);
  assert.equal($('#doneText').textContent, 'Welcome.');
  assert.ok(!$('#launchNow').hidden);
  assert.ok($('#retryLessons').hidden);
  assert.equal(page.window.document.activeElement, $('#launchNow'));
  assert.deepEqual(left, []);

  await clock.advance(6000);
  assert.ok(page.window.document.documentElement.classList.contains('opening'));
  assert.ok($('main.stage').classList.contains('leaving'));
  assert.ok($('#launchNow').disabled);
  await clock.advance(1000);
  assert.equal(left.length, 1, 'the page hands over once');
});

test('without lessons a failed download shows why, with Try again', async () => {
  const cases = [
    [{ ok: false, offline: true }, 'Lumevo downloads your lessons the first time it opens. Connect to the internet, then try again.'],
    [{ ok: false, error: 'A lesson arrived damaged. Try again.' }, 'A lesson arrived damaged. Try again.'],
    [{ ok: false, reason: 'closed', error: null }, 'Your lessons could not be downloaded. Try again.'],
  ];
  for (const [answer, text] of cases) {
    const page = await openLaunch({ host: { content_sync: () => answer, content_progress: noProgress } });
    const { $, clock } = page;
    await clock.advance(8000);
    assert.deepEqual(page.visibleView(), ['done'], text);
    assert.ok($('#done').classList.contains('problem'));
    assert.equal($('#doneTitle').textContent, 'Your lessons are not on this computer yet');
    assert.equal($('#doneText').textContent, text);
    assert.ok(!$('#retryLessons').hidden && $('#launchNow').hidden);
    await clock.advance(10000);
    assert.deepEqual(page.left, [], 'the page never opens Lumevo without lessons');
    $('#retryLessons').click();
    assert.deepEqual(page.left, ['reload']);
  }
});

test('without lessons, the teacher can take them from a folder or USB drive', async () => {
  const refused = 'The lessons in this folder could not be checked, so nothing was added. Copy the folder again and try once more.';
  const cases = [
    // [what happens, folder dialog answer, import answer, text after, reloads]
    ['a folder that checks', { path: '/media/usb/lessons' }, { ok: true, downloaded: 12 }, null, true],
    ['a folder that does not check', { path: '/media/usb/lessons' }, { ok: false, error: refused }, refused, false],
    ['the dialog closed without a choice', { path: null }, null, 'Lumevo downloads your lessons the first time it opens. Connect to the internet, then try again.', false],
    ['no dialog on this computer', { path: null, error: 'This computer cannot show a folder window. Ask for help to add the lessons.' }, null,
      'This computer cannot show a folder window. Ask for help to add the lessons.', false],
  ];
  for (const [name, chosen, imported, text, reloads] of cases) {
    const asked = [];
    const page = await openLaunch({ host: {
      content_sync: () => ({ ok: false, offline: true }),
      content_progress: noProgress,
      content_choose_folder: () => chosen,
      content_import: (args) => { asked.push(args.path); return imported; },
    } });
    const { $, clock } = page;
    await clock.advance(8000);
    assert.ok(!$('#importLessons').hidden, name);
    assert.equal($('#importLessons').textContent, 'Lessons from a folder or USB drive');
    $('#importLessons').click();
    await settle(page.window);
    assert.deepEqual(asked, imported ? ['/media/usb/lessons'] : [], name);
    assert.deepEqual(page.left, reloads ? ['reload'] : [], name);
    if (text) assert.equal($('#doneText').textContent, text, name);
    assert.ok(!$('#importLessons').disabled, name);
  }
});

test('with lessons already here, a failed or refused download still opens Lumevo, noting it is offline', async () => {
  const hasLessons = () => ({ ...noProgress(), hasLessons: true });
  const cases = [
    ['refused with lessons', { content_sync: () => ({ ok: false, offline: true }), content_progress: hasLessons }],
    ['the call itself fails', { content_sync: () => { throw new Error('pipe closed'); }, content_progress: noProgress }],
  ];
  for (const [name, host] of cases) {
    const page = await openLaunch({ host });
    await page.clock.advance(9000);
    assert.deepEqual(page.visibleView(), ['done'], name);
    assert.ok(!page.$('#done').classList.contains('problem'), name);
    assert.equal(page.$('#doneText').textContent, 'Welcome. You are offline: your lessons work as usual.', name);
  }
});

test('the update is offered unless put off this run; Later remembers it and goes on', async () => {
  const offer = { available: true, version: '0.6.0', current: '0.5.8', notes: '' };
  const host = { app_update_check: () => offer, content_sync: () => ({ ok: true, downloaded: 0 }) };
  const cases = [
    ['first time', {}, '', true],
    ['put off this version', { 'lumevo.update': '0.6.0' }, '', false],
    ['put off an older version', { 'lumevo.update': '0.5.9' }, '', true],
    ['asked for from the header', { 'lumevo.update': '0.6.0' }, '#update', true],
  ];
  for (const [name, session, hash, offered] of cases) {
    const page = await openLaunch({ host, session, hash });
    await page.clock.advance(2500);
    assert.deepEqual(page.visibleView(), [offered ? 'update' : 'checking'], name);
    if (!offered) continue;
    assert.equal(page.$('#upVersion').textContent, 'Version 0.6.0 · you have 0.5.8');
    assert.ok(page.$('#upNotesBox').hidden, 'no notes, no box');
    page.$('#upLater').click();
    assert.equal(page.window.sessionStorage.getItem('lumevo.update'), '0.6.0');
    await page.clock.advance(9000);
    assert.deepEqual(page.visibleView(), ['done'], name);
  }
});

test('an update answer later than the wait is ignored', async () => {
  const late = deferred();
  const page = await openLaunch({ host: { app_update_check: () => late.promise, content_sync: () => new Promise(() => {}) } });
  await page.clock.advance(9500);
  late.resolve({ available: true, version: '0.6.0' });
  await page.clock.advance(2000);
  assert.deepEqual(page.visibleView(), ['checking']);
  assert.ok(page.Launch.bar.target >= 36, 'the sequence went on without it');
});

test('a failed install says why and offers Try again or Later', async () => {
  const cases = [
    [() => ({ ok: false, offline: true, error: 'dns' }), 'No connection: the update could not be downloaded. Try again, or choose Later.'],
    [() => ({ ok: false, error: 'Lumevo is already up to date.' }), 'Lumevo is already up to date. Try again, or choose Later.'],
    [() => { throw new Error('gone'); }, 'The update stopped. Try again, or choose Later.'],
  ];
  for (const [install, message] of cases) {
    const gate = deferred();
    const page = await openLaunch({
      host: {
        app_update_check: () => ({ available: true, version: '0.6.0', current: '0.5.8', notes: 'Faster.' }),
        app_update_progress: () => ({ done: 5242880, total: 10485760 }),
        app_update_install: () => gate.promise.then(install),
      },
    });
    await page.clock.advance(2500);
    page.$('#upNow').click();
    assert.ok(page.$('#upNow').disabled && page.$('#upLater').disabled);
    await page.clock.advance(200);
    assert.equal(page.$('#upPct').textContent, '50%');
    assert.equal(page.$('#upText').textContent, 'Downloading version 0.6.0: 5.0 of 10.0 MB');
    gate.resolve();
    await page.clock.advance(10);
    assert.equal(page.$('#upNow').textContent, 'Try again');
    assert.ok(!page.$('#upNow').disabled && !page.$('#upLater').disabled);
    assert.ok(page.$('#upProgress').hidden);
    assert.equal(page.$('#upText').textContent, 'Version 0.6.0 could not be installed.');
    assert.equal(page.$('#upMsg').textContent, message);
    assert.equal(page.$('#upMsg').className, 'msg bad');
  }
});

test('while the assistant is open Lumevo waits for a click of Launch', async () => {
  const page = await openLaunch({ host: { content_sync: () => ({ ok: true, downloaded: 0 }) } });
  await page.clock.advance(6000);
  assert.deepEqual(page.visibleView(), ['done']);
  page.window.document.dispatchEvent(new page.window.Event('quibo:open'));
  await page.clock.advance(8000);
  assert.deepEqual(page.left, []);
  page.$('#launchNow').click();
  page.$('#launchNow').click();
  await page.clock.advance(1000);
  assert.equal(page.left.length, 1);
});

test('with reduced motion the bar jumps and the hand-over does not wait for the zoom', async () => {
  const page = await openLaunch({ reduced: true, host: { content_sync: () => ({ ok: true, downloaded: 0 }) } });
  await page.clock.advance(2000);
  assert.deepEqual(page.visibleView(), ['done'], 'no frame is needed to get through');
  assert.ok(!page.$('#launchNow').hidden, 'Launch shows at once');
  page.$('#launchNow').click();
  const clicked = page.clock.now;
  await page.clock.advance(1);
  assert.deepEqual(page.left, [clicked]);
  await settle();
});
