'use strict';
// Lessons arriving on a new computer through the launch page, from the real
// lumevo-service, and what the launch page says when they cannot.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { ROOT, APP_ORIGIN, ARTIFACTS, startService, startLumevo, until, tempDir } = require('./harness');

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

/** A page picture from print_preview_page, as PNG bytes. */
function pngOf(address) {
  assert.match(address, /^data:image\/png;base64,/);
  return Buffer.from(address.slice('data:image/png;base64,'.length), 'base64');
}

test('a week\'s log, a session\'s plan, its quiz and its key print as the department head will see them', async (t) => {
  const app = await startLumevo({ services: [service.url] });
  t.after(() => app.stop());
  const page = await app.mainPage();
  await page.goto(`${APP_ORIGIN}/launch.html`);
  await until(() => page.url().includes('/index.html'), { timeout: 120000, what: 'the hand-over to index.html' });
  await until(() => page.evaluate(() => typeof Lumevo.prepareHandoutPrint === 'function' && typeof Lumevo.SUBJECTS === 'object'
    && !!Lumevo.SUBJECTS.fbo), { timeout: 30000, what: 'the main page and its lessons' });
  await page.emulateMedia({ media: 'print' });
  const wanted = ['log-t2w1', 'plan-t2w1s2', 'quiz-t2w1s2', 'key-t2w1s2'];
  const laid = await page.evaluate(async (ids) => {
    const job = (landscape) => ({ printer: '', copies: 1, collate: true, pages: '', color: true, duplex: 'none',
      landscape, paper: { id: null, width: 2100, height: 2970 }, source: null, media: null, quality: 'normal' });
    const subject = Lumevo.SUBJECTS.fbo;
    const ctx = Lumevo.lessonContext(subject);
    const out = [];
    for (const id of ids) {
      const doc = subject.docs().find((d) => d.id === id);
      try {
        await Lumevo.prepareHandoutPrint([doc], 'a4', ctx);
        const { pages } = await window.__lumevo__.invoke('print_preview', { job: job(!!doc.landscape), run: 0, key: id });
        const pictures = [];
        for (let n = 1; n <= Math.min(pages, 4); n += 1) {
          pictures.push(await window.__lumevo__.invoke('print_preview_page', { run: 0, key: id, page: n, width: 1400 }));
        }
        out.push({ id, pages, pictures });
      } finally {
        Lumevo.endHandoutPrint();
      }
    }
    await window.__lumevo__.invoke('print_preview_clear', {});
    return out;
  }, wanted);
  await page.emulateMedia({ media: 'screen' });
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  for (const { id, pages, pictures } of laid) {
    assert.ok(pages >= 1, `${id} printed no page`);
    pictures.forEach((address, i) => fs.writeFileSync(path.join(ARTIFACTS, `lessons-print-${id}-p${i + 1}.png`), pngOf(address)));
  }
  const count = Object.fromEntries(laid.map((d) => [d.id, d.pages]));
  // A quiz of four items and its key are one sheet each, so a class set costs one sheet per learner.
  assert.equal(count['quiz-t2w1s2'], 1, `the quiz takes ${count['quiz-t2w1s2']} pages`);
  assert.equal(count['key-t2w1s2'], 1, `the key takes ${count['key-t2w1s2']} pages`);
  t.diagnostic(`pages: ${JSON.stringify(count)}`);
});
