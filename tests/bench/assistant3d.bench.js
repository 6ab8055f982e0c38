'use strict';
// Figures of Quibo in 3D in the real lumevo, headless on the software renderer
// (SwiftShader), with the sample lessons:
// - the time from the main page's load event (the page ready) to the first 3D frame;
// - the frame time of the idle stage, folded and open: the work of one frame drawn
//   and read back (so it is waited for to its end), mean of 20, the frames actually
//   drawn a second, and the stage's own time between frames drawn back to back;
// - the stage's added memory: the browser's processes (resident, summed) and the
//   page's JavaScript heap, with 3D against the same page under Reduce effects.
// Run: node tests/bench/assistant3d.bench.js   (LUMEVO_BUILD_DIR for another build)

const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { ROOT, APP_ORIGIN, startService, startLumevo, until, sleep, drawQuiboOnSoftware } = require('../e2e/harness');

/** Every process under pid, pid included. */
function tree(pid) {
  const out = [pid];
  let text;
  try {
    text = execFileSync('ps', ['-o', 'pid=', '--ppid', String(pid)], { encoding: 'utf8' });
  } catch {
    return out;
  }
  for (const child of text.split(/\s+/).filter(Boolean)) out.push(...tree(Number(child)));
  return out;
}

/** Resident memory of a process tree, in MiB. */
function residentMiB(pid) {
  let kib = 0;
  for (const p of tree(pid)) {
    try {
      const m = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${p}/status`, 'utf8'));
      if (m) kib += Number(m[1]);
    } catch {
      // The process ended meanwhile.
    }
  }
  return kib / 1024;
}

async function heapMiB(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  await cdp.send('HeapProfiler.collectGarbage');
  const { metrics } = await cdp.send('Performance.getMetrics');
  await cdp.detach();
  return metrics.find((m) => m.name === 'JSHeapUsedSize').value / 1048576;
}

/** Lumevo on its main page; with `reduced`, the teacher's Reduce effects is kept on. */
async function start(service, { reduced }) {
  const app = await startLumevo({ services: [service.url] });
  const page = await app.mainPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.addInitScript(drawQuiboOnSoftware);
  await page.addInitScript(() => {
    // When the first 3D frame lands: the root's class says so in the same task.
    new MutationObserver(() => {
      const root = document.getElementById('quibo');
      if (root && root.classList.contains('quibo-3d') && !window.__first3d) window.__first3d = performance.now();
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['class'] });
  });
  await page.goto(`${APP_ORIGIN}/launch.html`);
  await until(() => page.evaluate(() => typeof Lumevo === 'object' && Lumevo.Records.loaded), { what: 'the teacher\'s records' });
  await page.evaluate((r) => (r ? Lumevo.store.set('lumevo.view', { effects: 'reduced' }) : Lumevo.store.remove('lumevo.view')), reduced);
  await until(async () => {
    if (page.url().includes('/index.html')) return true;
    await page.evaluate(() => document.querySelector('#launchNow:not([hidden]):not([disabled])')?.click()).catch(() => {});
    return false;
  }, { timeout: 180000, what: 'the main page' });
  await until(() => page.evaluate(() => document.readyState === 'complete' && typeof Quibo === 'object'),
    { timeout: 60000, what: 'the page ready' });
  return { app, page };
}

async function main() {
  const service = await startService(path.join(ROOT, 'lessons'));
  const figures = {};
  try {
    const { app, page } = await start(service, { reduced: false });
    try {
      await until(() => page.evaluate(() => !!window.__first3d), { timeout: 300000, interval: 250, what: 'the first 3D frame' });
      figures.readyToFirstFrameMs = await page.evaluate(() =>
        window.__first3d - performance.getEntriesByType('navigation')[0].loadEventEnd);
      await until(() => page.evaluate(() => Lumevo.Quibo.icons.length === 2), { timeout: 300000, what: 'the 3D buttons' });
      await sleep(3000);
      const idle = async () => {
        const before = await page.evaluate(() => Lumevo.Quibo.stage.frames);
        await sleep(5000);
        const drawn = (await page.evaluate(() => Lumevo.Quibo.stage.frames)) - before;
        const work = await page.evaluate(() => Lumevo.Quibo.stage.measure(20));
        const paced = await page.evaluate(() => Lumevo.Quibo.stage.frameMs);
        return { frameWorkMs: Number(work.toFixed(2)), framesPerSecond: Number((drawn / 5).toFixed(1)),
          backToBackMs: Number(paced.toFixed(1)) };
      };
      figures.folded = await idle();
      await page.keyboard.press('F1');
      await until(() => page.evaluate(() => document.getElementById('quibo').style.getPropertyValue('--quibo-view') === '1.0000'),
        { timeout: 60000, what: 'the open figure' });
      // The typing and the greeting settle before the figure counts as idle.
      await sleep(6000);
      figures.open = await idle();
      await page.keyboard.press('F1');
      await sleep(2000);
      figures.with3d = { residentMiB: residentMiB(app.child.pid), heapMiB: await heapMiB(page) };
    } finally {
      await app.stop();
    }

    const flat = await start(service, { reduced: true });
    try {
      await sleep(8000);
      figures.flat = { residentMiB: residentMiB(flat.app.child.pid), heapMiB: await heapMiB(flat.page) };
    } finally {
      await flat.app.stop();
    }
    figures.addedResidentMiB = Number((figures.with3d.residentMiB - figures.flat.residentMiB).toFixed(1));
    figures.addedHeapMiB = Number((figures.with3d.heapMiB - figures.flat.heapMiB).toFixed(1));
  } finally {
    await service.stop();
  }
  console.log(JSON.stringify(figures, null, 2));
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
