'use strict';
// The real lumevo, headless: its pages, the command bridge, the launch page's
// hand-over and the process's end.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const http = require('node:http');
const { ROOT, APP_ORIGIN, startService, startLumevo, until } = require('./harness');

let service;
before(async () => { service = await startService(path.join(ROOT, 'lessons')); });
after(async () => { await service?.stop(); });

/** The main window with reduced motion, reloaded so the launch page starts over under it. */
async function reducedMotionLaunch(app) {
  const page = await app.mainPage();
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto(`${APP_ORIGIN}/launch.html`);
  return page;
}

test('the launch page is served with its policy, its scripts run and the bridge answers', async (t) => {
  const app = await startLumevo({ services: [service.url] });
  t.after(() => app.stop());
  const page = await app.mainPage();
  await until(() => page.evaluate(() => typeof Lumevo.Launch === 'object' && typeof Lumevo.hostInvoke === 'function'),
    { what: 'the launch scripts' });
  await app.picture(page, 'launch-checking');

  const served = await page.evaluate(async () => {
    const r = await fetch('/launch.html');
    return { status: r.status, csp: r.headers.get('content-security-policy'), type: r.headers.get('content-type') };
  });
  assert.equal(served.status, 200);
  assert.match(served.type, /^text\/html/);
  assert.ok(served.csp, 'the page carries a content security policy');

  // What the policy does to the page it is served with: an inline script
  // never runs, nothing of another origin is fetched, the app's own script loads.
  const policy = await page.evaluate(async () => {
    const violations = [];
    document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
    const inline = document.createElement('script');
    inline.textContent = 'window.inlineRan = true;';
    document.head.appendChild(inline);
    const away = await fetch('https://example.com/', { mode: 'no-cors' }).then(() => 'fetched', () => 'refused');
    const own = await new Promise((resolve) => {
      const script = document.createElement('script');
      script.src = '/js/keys.js';
      script.onload = () => resolve('loaded');
      script.onerror = () => resolve('refused');
      document.head.appendChild(script);
    });
    // Violation reports are queued as tasks: let them arrive.
    await new Promise((r) => setTimeout(r, 0));
    return { inlineRan: window.inlineRan === true, away, own, violations };
  });
  assert.equal(policy.inlineRan, false, 'an inline script ran');
  assert.equal(policy.away, 'refused');
  assert.equal(policy.own, 'loaded');
  assert.ok(policy.violations.includes('script-src-elem'), `violations: ${policy.violations}`);
  assert.ok(policy.violations.includes('connect-src'), `violations: ${policy.violations}`);

  const answers = await page.evaluate(async () => {
    const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ rejected: String(e && e.message || e) }));
    return {
      unknown: await settle(window.__lumevo__.invoke('no_such_command', {})),
      missing: await settle(window.__lumevo__.invoke('audience_open', {})),
      progress: await settle(window.__lumevo__.invoke('content_progress')),
    };
  });
  assert.match(answers.unknown.rejected, /no_such_command/);
  assert.match(answers.missing.rejected, /audience_open/);
  assert.match(answers.missing.rejected, /force/);
  assert.equal(typeof answers.progress.ok.hasLessons, 'boolean');
  assert.equal(typeof answers.progress.ok.progress.running, 'boolean');
});

test('the launch sequence hands over to the main page and Back does not return to it', async (t) => {
  const app = await startLumevo({ services: [service.url] });
  t.after(() => app.stop());
  const page = await reducedMotionLaunch(app);
  await until(() => page.url().endsWith('/index.html'), { timeout: 60000, what: 'the hand-over to index.html' });
  await page.waitForLoadState('load');
  await app.picture(page, 'main-after-launch');
  await page.goBack().catch(() => {});
  await new Promise((r) => setTimeout(r, 500));
  assert.ok(!page.url().includes('launch.html'), `Back went to ${page.url()}`);
});

test('with reduced motion the bar jumps to its target', async (t) => {
  // The service never answers here, so the page waits at the download step.
  const app = await startLumevo({ services: ['http://127.0.0.1:9'] });
  t.after(() => app.stop());
  const page = await reducedMotionLaunch(app);
  const widths = await page.evaluate(async () => {
    const seen = [];
    const t0 = performance.now();
    while (performance.now() - t0 < 400) {
      seen.push(parseFloat(document.getElementById('barFill').style.width) || 0);
      await new Promise((r) => requestAnimationFrame(r));
    }
    Lumevo.Launch.progress(70);
    await new Promise((r) => requestAnimationFrame(r));
    seen.push(parseFloat(document.getElementById('barFill').style.width));
    return seen;
  });
  assert.equal(widths[widths.length - 1], 70, `the bar drew ${widths.slice(-3)} after progress(70)`);
});

test('every answer carries the policy and nosniff, and the slides window may call no command', async (t) => {
  const app = await startLumevo({ services: [service.url] });
  t.after(() => app.stop());
  const page = await app.mainPage();
  await until(() => page.evaluate(() => Boolean(window.__lumevo__)), { what: 'the bridge' });
  const headers = await page.evaluate(async () => {
    const out = {};
    for (const file of ['/js/util.js', '/img/logo.png', '/content-index.js']) {
      const r = await fetch(file);
      out[file] = { csp: r.headers.get('content-security-policy'), sniff: r.headers.get('x-content-type-options') };
    }
    return out;
  });
  for (const [file, got] of Object.entries(headers)) {
    assert.match(got.csp || '', /connect-src 'self'; object-src 'none'/, file);
    assert.equal(got.sniff, 'nosniff', file);
  }

  await page.evaluate(() => window.__lumevo__.invoke('audience_open', { force: true }));
  const audience = await app.pageAt('audience.html', 15000);
  await until(() => audience.evaluate(() => Boolean(window.__lumevo__)), { what: 'the slides window bridge' });
  const answers = await audience.evaluate(async () => {
    const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ rejected: String(e && e.message || e) }));
    return {
      progress: await settle(window.__lumevo__.invoke('content_progress')),
      close: await settle(window.__lumevo__.invoke('audience_close', {})),
    };
  });
  assert.match(answers.progress.rejected || '', /"content_progress" cannot be called from this window/);
  assert.match(answers.close.rejected || '', /"audience_close" cannot be called from this window/);
  assert.equal(await audience.evaluate(() => document.title), 'Lumevo: slides', 'the slides window is still open');
  assert.equal(typeof (await page.evaluate(() => window.__lumevo__.invoke('content_progress'))).hasLessons, 'boolean');
});

test('closing the main window ends lumevo with code 0 and takes the slides window with it', async (t) => {
  const app = await startLumevo({ services: [service.url] });
  t.after(() => app.stop());
  const page = await app.mainPage();
  await until(() => page.evaluate(() => Boolean(window.__lumevo__)), { what: 'the bridge' });
  const word = await page.evaluate(() => window.__lumevo__.invoke('audience_open', { force: true }));
  assert.ok(word === 'window' || word === 'projector', `audience_open answered ${JSON.stringify(word)}`);
  await app.pageAt('audience.html', 15000);
  const started = Date.now();
  await page.close({ runBeforeUnload: false }).catch(() => {});
  const end = await Promise.race([app.exited(), new Promise((r) => setTimeout(() => r('still running'), 5000))]);
  assert.deepEqual(end, { code: 0, signal: null }, `lumevo ${JSON.stringify(end)} after ${Date.now() - started} ms\n${app.log.text.slice(-2000)}`);
});

test('pages of another origin cannot call the host and no page reaches an outside address', async (t) => {
  let hits = 0;
  const outside = http.createServer((req, res) => { hits += 1; res.end('reached'); });
  await new Promise((r) => outside.listen(0, '127.0.0.1', r));
  t.after(() => outside.close());
  const port = outside.address().port;

  const app = await startLumevo({ services: [service.url] });
  t.after(() => app.stop());
  const page = await app.mainPage();
  await until(() => page.evaluate(() => Boolean(window.__lumevo__)), { what: 'the bridge' });

  const fetched = await page.evaluate(async (p) => {
    const tries = [`http://127.0.0.1:${p}/`, 'https://example.com/', `http://localhost:${p}/`];
    const out = [];
    for (const url of tries) {
      try { await fetch(url, { mode: 'no-cors' }); out.push('reached'); } catch { out.push('refused'); }
    }
    return out;
  }, port);
  assert.deepEqual(fetched, ['refused', 'refused', 'refused']);

  // A page that is not of the app origin: the browser's own error page.
  await page.goto(`http://127.0.0.1:${port}/`).catch(() => {});
  const foreign = await page.evaluate(async () => {
    if (!window.__lumevo__) return 'no bridge';
    try { await window.__lumevo__.invoke('content_progress', {}); return 'answered'; } catch { return 'refused'; }
  }).catch(() => 'no bridge');
  assert.notEqual(foreign, 'answered');
  assert.equal(hits, 0, 'the outside server was reached');
});
