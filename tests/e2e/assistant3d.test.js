'use strict';
// Quibo in 3D in the real lumevo, headless with the software renderer: the
// head drawn in its square and the whole figure when opened (read back from
// the canvas's pixels), the chat and camera buttons turning toward the pointer
// and pressing in, no frames while the page is hidden, and the flat head where
// WebGL is turned off or the teacher reduces effects.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { ROOT, APP_ORIGIN, startService, startLumevo, tempDir, until, sleep, drawQuiboOnSoftware } = require('./harness');

/** Shader compiling on a software renderer of a busy machine can take a while. */
const DRAWN_MS = 240000;

let service;
let app;
let page;

before(async () => {
  service = await startService(path.join(ROOT, 'lessons'));
});
after(async () => {
  await app?.stop();
  await service?.stop();
});

/** Lumevo on its main page at 1366 × 768, with the given environment. */
async function mainPage(env) {
  const started = await startLumevo({ services: [service.url], env });
  const p = await started.mainPage();
  await p.setViewportSize({ width: 1366, height: 768 });
  // This machine draws WebGL on the processor, where Quibo keeps the flat head unless asked.
  await p.addInitScript(drawQuiboOnSoftware);
  await p.goto(`${APP_ORIGIN}/launch.html`);
  await until(async () => {
    if (p.url().includes('/index.html')) return true;
    await p.evaluate(() => document.querySelector('#launchNow:not([hidden]):not([disabled])')?.click()).catch(() => {});
    return false;
  }, { timeout: 120000, what: 'the hand-over to index.html' });
  await until(() => p.evaluate(() => typeof Lumevo.Quibo === 'object' && !!document.getElementById('quibo') &&
    document.readyState === 'complete'), { timeout: 30000, what: 'Quibo on the main page' });
  return { started, page: p };
}

async function picture(p, name) {
  fs.mkdirSync(path.join(ROOT, 'test-artifacts'), { recursive: true });
  await p.screenshot({ path: path.join(ROOT, 'test-artifacts', `${name}.png`) });
}

/**
 * Draws one frame and reads the canvas back in the same task (before the page composites it):
 * how many pixels are covered, inside and outside the head's square at the bottom right, how
 * many are ivory like the shell, teal like the visor or coral like the stalk's bead, and the
 * first covered row of the square (counted from its top).
 */
function canvasPixels(p) {
  return p.evaluate(() => {
    Lumevo.Quibo.stage.measure(1);
    const copy = document.createElement('canvas');
    copy.width = 400;
    copy.height = 330;
    const g = copy.getContext('2d');
    g.drawImage(Lumevo.Quibo.el.canvas, 0, 0, 400, 330);
    const d = g.getImageData(0, 0, 400, 330).data;
    const out = { covered: 0, inHead: 0, outsideHead: 0, ivory: 0, teal: 0, coral: 0, headTop: -1 };
    for (let y = 0; y < 330; y++) {
      for (let x = 0; x < 400; x++) {
        const i = (y * 400 + x) * 4;
        if (d[i + 3] < 40) continue;
        out.covered += 1;
        const [r, gr, b] = [d[i], d[i + 1], d[i + 2]];
        if (x >= 312 && y >= 242) {
          out.inHead += 1;
          if (out.headTop < 0) out.headTop = y - 242;
          if (r > 190 && gr < 170 && b < 150 && r > gr + 50) out.coral += 1;
        } else out.outsideHead += 1;
        if (r > 200 && gr > 190 && b > 170) out.ivory += 1;
        if (gr > r + 25 && b > r + 25) out.teal += 1;
      }
    }
    return out;
  });
}

const quibo = (p) => p.evaluate(() => {
  const root = document.getElementById('quibo');
  return { cls: root.className, view: root.style.getPropertyValue('--quibo-view'), mode: root.getAttribute('data-mode'),
    three: typeof THREE !== 'undefined', buttons: document.querySelectorAll('.quibo-3d-btn').length,
    flat: getComputedStyle(root.querySelector('.quibo-flat')).display !== 'none',
    canvas: getComputedStyle(root.querySelector('.quibo-canvas')).display !== 'none' };
});

test('the head is drawn in its square, then the whole figure when Quibo opens', async () => {
  ({ started: app, page } = await mainPage());
  await until(() => page.evaluate(() => document.getElementById('quibo').classList.contains('quibo-3d')),
    { timeout: DRAWN_MS, what: 'the first 3D frame' });
  const head = await quibo(page);
  assert.ok(head.canvas && !head.flat, 'the canvas stands in for the flat head');
  assert.match(head.cls, /quibo-3d/);
  assert.doesNotMatch(head.cls, /quibo-no3d/);

  const folded = await canvasPixels(page);
  assert.ok(folded.inHead > 88 * 88 * 0.3, `the head fills its square: ${JSON.stringify(folded)}`);
  assert.equal(folded.outsideHead, 0, 'nothing is drawn outside the head\'s square while folded');
  assert.ok(folded.ivory > 200 && folded.teal > 100, `ivory shell and teal visor: ${JSON.stringify(folded)}`);
  assert.ok(folded.coral > 0 && folded.headTop >= 3, `the bead on the stalk shows whole, clear of the square's top: ${JSON.stringify(folded)}`);
  await picture(page, 'assistant3d-head');

  await page.keyboard.press('F1');
  await until(() => page.evaluate(() => document.getElementById('quibo').style.getPropertyValue('--quibo-view') === '1.0000'),
    { timeout: 60000, what: 'the figure to unfold' });
  const open = await canvasPixels(page);
  assert.ok(open.covered > folded.covered * 2, `the whole figure covers more: ${JSON.stringify(open)}`);
  assert.ok(open.outsideHead > open.inHead, 'the body is drawn above and beside the head\'s old square');
  await sleep(800);
  await picture(page, 'assistant3d-open');
});

test('the chat bubble and the camera turn toward the pointer and press in', async () => {
  await until(() => page.evaluate(() => Lumevo.Quibo.icons.length === 2), { timeout: DRAWN_MS, what: 'the two 3D buttons' });
  // Open, beside the whole figure, the buttons stand clear of the page's scrollbar (17 px on Windows).
  await until(() => page.evaluate(() => document.querySelectorAll('.quibo-3d-btn').length === 2),
    { timeout: DRAWN_MS, what: 'the two 3D buttons drawn' });
  for (const selector of ['.dc-btn', '.cap-btn']) {
    const gap = await page.evaluate((s) => window.innerWidth - document.querySelector(s).getBoundingClientRect().right, selector);
    assert.ok(gap >= 20, `${selector} ends ${gap} px from the window's edge`);
  }
  const box = async (selector) => page.evaluate((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  }, selector);
  const icon = (kind) => page.evaluate((k) => {
    const found = Lumevo.Quibo.icons.find((i) => i.kind === k);
    return { hovered: found.hovered, turned: found.turned, on: found.on, frames: found.frames };
  }, kind);

  // What the teacher sees of each button, from pictures of the window: with the 3D icon hidden
  // only the page is left behind it, so a blank icon would give the same picture twice.
  const drawn = async (selector) => {
    const r = await box(selector);
    const clip = { x: r.x, y: r.y, width: r.w, height: r.h };
    const shown = await page.screenshot({ clip });
    await page.evaluate((s) => { document.querySelector(s + ' .quibo-icon3d').style.visibility = 'hidden'; }, selector);
    const hidden = await page.screenshot({ clip });
    await page.evaluate((s) => { document.querySelector(s + ' .quibo-icon3d').style.visibility = ''; }, selector);
    return !shown.equals(hidden);
  };
  await until(() => page.evaluate(() => document.querySelectorAll('.quibo-3d-btn').length === 2),
    { timeout: DRAWN_MS, what: 'the 3D icons to stand in for the flat ones' });
  for (const selector of ['.dc-btn', '.cap-btn']) assert.ok(await drawn(selector), `${selector}: the 3D icon is drawn`);

  const chat = await box('.dc-btn.quibo-3d-btn');
  assert.ok(chat.w >= 80 && chat.w <= 104, `the bubble button follows Quibo's size: ${chat.w}`);
  await page.mouse.move(chat.x + chat.w * 0.95, chat.y + chat.h / 2);
  await until(async () => (await icon('chat')).turned.y > 0.2, { timeout: 20000, what: 'the bubble to turn right' });
  await picture(page, 'assistant3d-hover');
  await page.mouse.move(chat.x + chat.w * 0.05, chat.y + chat.h / 2);
  await until(async () => (await icon('chat')).turned.y < -0.2, { timeout: 20000, what: 'the bubble to turn left' });
  await page.mouse.move(600, 300);
  await until(async () => {
    const now = await icon('chat');
    return !now.hovered && Math.abs(now.turned.y) < 0.05;
  }, { timeout: 20000, what: 'the bubble to face the screen again' });

  const scale = (selector) => page.evaluate((s) => new DOMMatrix(getComputedStyle(document.querySelector(s)).transform).a, selector);
  const camera = await box('.cap-btn.quibo-3d-btn');
  await page.mouse.move(camera.x + camera.w / 2, camera.y + camera.h / 2);
  await page.mouse.down();
  await until(async () => (await scale('.cap-btn .quibo-icon3d')) < 0.95, { timeout: 5000, what: 'the camera to press in' });
  await page.mouse.up();
  await until(async () => (await icon('camera')).on, { timeout: 10000, what: 'the camera to glow for capture' });
  assert.equal(await page.evaluate(() => Lumevo.Capture.active), true, 'the press turned capture on');
  await picture(page, 'assistant3d-capture-on');
  await page.keyboard.press('Escape');
  await until(async () => !(await icon('camera')).on, { timeout: 10000, what: 'capture to end' });
  assert.ok(await scale('.cap-btn .quibo-icon3d') > 0.99, 'released, the camera is its size again');
});

test('nothing is drawn while the page is hidden, and drawing picks up when it shows', async () => {
  const frames = () => page.evaluate(() => [Lumevo.Quibo.stage.frames, ...Lumevo.Quibo.icons.map((i) => i.frames)]);
  // Waving keeps the stage drawing every display frame.
  await page.evaluate(() => Lumevo.Quibo.stage.setMood('wave'));
  const moving = await frames();
  await sleep(1000);
  assert.ok((await frames())[0] > moving[0], 'the waving figure is being drawn');

  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const before = await frames();
  await sleep(2000);
  assert.deepEqual(await frames(), before, 'no frame of the figure or the buttons while hidden');
  await setHidden(false);
  await until(async () => {
    const now = await frames();
    return now.every((n, i) => n > before[i]);
  }, { timeout: 20000, what: 'drawing to pick up again' });
  await page.evaluate(() => Lumevo.Quibo.stage.setMood('listen'));
});

test('Reduce effects puts the flat head and the flat buttons back, and keeps them at the next start', async () => {
  await page.evaluate(() => document.documentElement.setAttribute('data-effects', 'reduced'));
  await until(async () => /quibo-no3d/.test((await quibo(page)).cls), { timeout: 10000, what: 'the flat head' });
  const reduced = await quibo(page);
  assert.ok(reduced.flat && !reduced.canvas, 'the flat head shows instead of the canvas');
  assert.equal(reduced.buttons, 0, 'the chat and camera buttons are flat again');
  assert.equal(await page.evaluate(() => Lumevo.Quibo.stage), null);
  assert.equal(await page.evaluate(() => !!document.querySelector('.dc-btn svg') &&
    getComputedStyle(document.querySelector('.dc-btn svg')).display !== 'none'), true, 'the flat chat icon shows');
  await picture(page, 'assistant3d-reduced');

  await page.evaluate(() => document.documentElement.removeAttribute('data-effects'));
  // A new stage, unless this machine was already found too slow for 3D (then it stays flat).
  await until(() => page.evaluate(() => Lumevo.Quibo.stage !== null || Lumevo.Quibo.failed3d), { timeout: 60000,
    what: 'a new stage once effects are full' });

  // Kept in the teacher's view record, effects stay reduced when the page loads again: no 3D at all.
  await page.evaluate(() => Lumevo.store.set('lumevo.view', { effects: 'reduced' }));
  await page.reload();
  await until(() => page.evaluate(() => document.readyState === 'complete' && !!document.getElementById('quibo')),
    { timeout: 60000, what: 'the page again' });
  await sleep(3000);
  const again = await quibo(page);
  assert.match(again.cls, /quibo-no3d/);
  assert.equal(again.three, false, 'three.js is not even loaded');
  await page.evaluate(() => Lumevo.store.remove('lumevo.view'));
});

test('with WebGL turned off the flat head stays and Quibo still opens and folds', async () => {
  const dir = tempDir('nogl');
  const browser = fs.existsSync('/usr/lib/chromium/chromium') ? '/usr/lib/chromium/chromium' : 'chromium';
  const wrapper = path.join(dir, 'chromium-without-gpu');
  fs.writeFileSync(wrapper, `#!/bin/sh\nexec ${browser} --disable-gpu --disable-software-rasterizer "$@"\n`, { mode: 0o755 });
  const { started, page: p } = await mainPage({ LUMEVO_BROWSER: wrapper });
  try {
    assert.equal(await p.evaluate(() => !!document.createElement('canvas').getContext('webgl')), false,
      'WebGL is really off in this browser');
    await until(async () => /quibo-no3d/.test((await quibo(p)).cls), { timeout: 20000, what: 'the flat head' });
    await sleep(2000);
    const state = await quibo(p);
    assert.ok(state.flat && !state.canvas, 'the flat head shows');
    assert.equal(state.three, false, 'three.js is never loaded');
    assert.equal(state.buttons, 0, 'the buttons stay flat');
    // The flat head and the chat and camera buttons, as laid out once the buttons have glided to their place.
    const overlaps = async () => {
      await sleep(700);
      return p.evaluate(() => {
        const box = (s) => document.querySelector(s).getBoundingClientRect();
        const head = box('.quibo-flat');
        return ['.dc-btn', '.cap-btn'].filter((s) => {
          const b = box(s);
          return b.left < head.right && b.right > head.left && b.top < head.bottom && b.bottom > head.top;
        });
      });
    };
    assert.deepEqual(await overlaps(), [], 'folded, the buttons stand clear of the flat head');
    await p.keyboard.press('F1');
    await until(async () => (await quibo(p)).mode === 'full', { timeout: 10000, what: 'Quibo to open' });
    await until(() => p.evaluate(() => document.querySelector('.quibo-log').textContent.length > 0),
      { timeout: 20000, what: 'Quibo\'s first words' });
    assert.deepEqual(await overlaps(), [], 'open, the buttons stand clear of the flat head and its ears');
    await picture(p, 'assistant3d-no-webgl');
    await p.keyboard.press('F1');
    await until(async () => (await quibo(p)).mode === 'head', { timeout: 10000, what: 'Quibo to fold' });
    assert.deepEqual(await overlaps(), [], 'folded again, the buttons are back clear of the head');
  } finally {
    await started.stop();
  }
});
