'use strict';
// Lessons arriving on a new computer through the launch page, from the real
// lumevo-service, and what the launch page says when they cannot.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { ROOT, APP_ORIGIN, startService, startLumevo, until, tempDir } = require('./harness');

let service;
before(async () => { service = await startService(path.join(ROOT, 'lessons')); });
after(async () => { await service?.stop(); });

/**
 * A slow road to the service, so that a download on loopback lasts long
 * enough for the launch page to show its progress.
 */
async function slowProxy(target, delayMs) {
  const upstream = new URL(target);
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => setTimeout(() => {
      const out = http.request({ host: upstream.hostname, port: upstream.port, path: req.url, method: req.method, headers: req.headers }, (up) => {
        res.writeHead(up.statusCode, up.headers);
        up.pipe(res);
      });
      out.on('error', () => { res.writeHead(502); res.end(); });
      out.end(Buffer.concat(chunks));
    }, req.url.endsWith('/file') ? delayMs : 0));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((r) => server.close(r)) };
}

/** Restarts the launch page with reduced motion, recording every detail text it shows. */
async function watchedLaunch(app) {
  const page = await app.mainPage();
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.addInitScript(() => {
    if (location.pathname !== '/launch.html') return;
    document.addEventListener('DOMContentLoaded', () => {
      const sub = document.getElementById('subText');
      if (!sub) return;
      const keep = () => {
        const seen = JSON.parse(sessionStorage.getItem('seen') || '[]');
        if (seen[seen.length - 1] !== sub.textContent) seen.push(sub.textContent);
        sessionStorage.setItem('seen', JSON.stringify(seen));
      };
      new MutationObserver(keep).observe(sub, { childList: true, characterData: true, subtree: true });
    });
  });
  await page.goto(`${APP_ORIGIN}/launch.html`);
  return page;
}

const visible = (page, sel) => page.evaluate((s) => {
  const el = document.querySelector(s);
  return Boolean(el) && !el.hidden && !el.closest('[hidden]') && getComputedStyle(el).display !== 'none';
}, sel);

test('a first start downloads the sample lessons with their progress and hands over', async (t) => {
  const proxy = await slowProxy(service.url, 40);
  t.after(() => proxy.close());
  const app = await startLumevo({ services: [proxy.url] });
  t.after(() => app.stop());
  const page = await watchedLaunch(app);

  await until(() => visible(page, '#launchNow'), { timeout: 120000, what: 'the welcome' });
  await app.picture(page, 'launch-welcome');
  const seen = await page.evaluate(() => JSON.parse(sessionStorage.getItem('seen') || '[]'));
  assert.ok(seen.some((s) => /^\d+ of \d+ lessons · \d+\.\d of \d+\.\d MB$/.test(s)), `texts seen: ${seen.join(' | ')}`);
  assert.ok(seen.some((s) => /^Your lessons are up to date \(\d+ downloaded\)$/.test(s)), `texts seen: ${seen.join(' | ')}`);
  assert.match(await page.textContent('#doneText'), /^Welcome\.$/);

  const stored = JSON.parse(fs.readFileSync(path.join(app.dataDir, 'content', 'index.json'), 'utf8'));
  assert.deepEqual(Object.keys(stored), ['version', 'files', 'load']);
  assert.ok(Object.keys(stored.files).length > 10);

  await until(() => page.url().endsWith('/index.html'), { timeout: 15000, what: 'the hand-over' });
  const script = await page.evaluate(async () => (await fetch('/content-index.js')).text());
  assert.match(script, /^\/\/ The lessons on this computer, loaded in order \(made by the app's core\)\.\n/);
  assert.match(script, /document\.write\('<script src="subjects\//);
});

test('with no lessons and no service the teacher is told and can try again', async (t) => {
  const app = await startLumevo({ services: ['http://127.0.0.1:9'] });
  t.after(() => app.stop());
  const page = await watchedLaunch(app);
  await until(() => visible(page, '#retryLessons'), { timeout: 60000, what: 'Try again' });
  await app.picture(page, 'launch-missing');
  assert.equal((await page.textContent('#doneTitle')).trim(), 'Your lessons are not on this computer yet');
  assert.equal((await page.textContent('#doneText')).trim(),
    'Lumevo downloads your lessons the first time it opens. Connect to the internet, then try again.');
  assert.equal(await visible(page, '#launchNow'), false);
  assert.ok(page.url().endsWith('/launch.html'));
});

test('with lessons on the computer and the service down the welcome says so', async (t) => {
  const dataDir = tempDir('offline');
  const first = await startLumevo({ dataDir, services: [service.url] });
  const firstPage = await watchedLaunch(first);
  await until(() => visible(firstPage, '#launchNow'), { timeout: 120000, what: 'the first welcome' });
  await first.stop();

  const app = await startLumevo({ dataDir, services: ['http://127.0.0.1:9'] });
  t.after(() => app.stop());
  const page = await watchedLaunch(app);
  await until(() => visible(page, '#launchNow'), { timeout: 60000, what: 'the offline welcome' });
  assert.equal((await page.textContent('#doneText')).trim(), 'Welcome. You are offline: your lessons work as usual.');
});
