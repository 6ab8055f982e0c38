'use strict';
// Starts the real programs for the end-to-end tests: lumevo-service on a free
// port and lumevo headless with its DevTools endpoint open on 127.0.0.1, which
// Playwright attaches to. Everything runs against a temporary data folder.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const net = require('node:net');
const { chromium } = require('playwright-core');

const ROOT = path.resolve(__dirname, '..', '..');
const BUILD = process.env.LUMEVO_BUILD_DIR || path.join(ROOT, 'build');
const LUMEVO = path.join(BUILD, 'host', 'src', 'main', 'lumevo');
const SERVICE = path.join(BUILD, 'service', 'lumevo-service');
const ARTIFACTS = path.join(ROOT, 'test-artifacts');
const APP_ORIGIN = 'https://lumevo.localhost';

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.unref();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `lumevo-${prefix}-`));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Polls fn until it returns a truthy value or the time runs out. */
async function until(fn, { timeout = 15000, interval = 100, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    try {
      last = await fn();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    await sleep(interval);
  }
  throw new Error(`timed out waiting for ${what}${last instanceof Error ? `: ${last.message}` : ''}`);
}

/** Collects a child's output so a failing test can show it. */
function capture(child) {
  const out = { text: '' };
  const add = (d) => {
    out.text += d.toString();
    if (out.text.length > 200000) out.text = out.text.slice(-100000);
  };
  child.stdout.on('data', add);
  child.stderr.on('data', add);
  return out;
}

function exited(child) {
  if (child.exitCode !== null || child.signalCode !== null) {
    return Promise.resolve({ code: child.exitCode, signal: child.signalCode });
  }
  return new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
}

/** Starts lumevo-service on a free port over a lessons folder. */
async function startService(lessonsDir) {
  const child = spawn(SERVICE, ['--lessons', lessonsDir, '--port', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const log = capture(child);
  const url = await until(() => {
    if (child.exitCode !== null) throw new Error(`lumevo-service ended: ${log.text}`);
    const m = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(log.text);
    return m && m[1];
  }, { what: 'lumevo-service to listen' });
  return {
    url,
    log,
    child,
    async stop() {
      child.kill('SIGTERM');
      await exited(child);
    },
  };
}

/**
 * Starts lumevo headless and attaches Playwright.
 * @param {{dataDir?: string, services?: string[], screens?: string, env?: object, args?: string[]}} opts
 */
async function startLumevo(opts = {}) {
  const dataDir = opts.dataDir || tempDir('data');
  const port = await freePort();
  const args = ['--headless', `--data-dir=${dataDir}`, `--remote-debugging-port=${port}`];
  if (opts.screens) args.push(`--screens=${opts.screens}`);
  args.push(...(opts.args || []));
  const env = {
    ...process.env,
    LUMEVO_SERVICE_BASES: (opts.services || ['http://127.0.0.1:9']).join(','),
    ...(opts.env || {}),
  };
  const child = spawn(LUMEVO, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const log = capture(child);
  const browser = await until(async () => {
    if (child.exitCode !== null) throw new Error(`lumevo ended with ${child.exitCode}: ${log.text}`);
    try {
      return await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { timeout: 2000 });
    } catch {
      return null;
    }
  }, { timeout: 30000, interval: 200, what: 'the DevTools endpoint of lumevo' });
  const context = browser.contexts()[0];

  const app = {
    child,
    log,
    browser,
    context,
    dataDir,
    /** The page of the main window (whatever it shows now). */
    async mainPage() {
      return until(() => context.pages().find((p) => p.url().startsWith(APP_ORIGIN) && !p.url().includes('audience')),
        { what: 'the main window' });
    },
    async pageAt(fragment, timeout = 30000) {
      return until(() => context.pages().find((p) => p.url().includes(fragment)), { timeout, what: `a page at ${fragment}` });
    },
    async picture(page, name) {
      fs.mkdirSync(ARTIFACTS, { recursive: true });
      await page.screenshot({ path: path.join(ARTIFACTS, `${name}.png`) });
    },
    exited: () => exited(child),
    async stop() {
      try { await browser.close(); } catch { /* the host may be gone already */ }
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGTERM');
        const t = setTimeout(() => child.kill('SIGKILL'), 5000);
        await exited(child);
        clearTimeout(t);
      }
    },
  };
  return app;
}

/**
 * Starts lumevo with the sample lessons of `services` (on `dataDir` when given), as a teacher's 1366x768
 * laptop with reduced motion, and waits until the launch page has handed over
 * to the main page and `ready` (run in the page) holds. Stopped after the test.
 */
async function startOnMainPage(t, { services, env, dataDir, ready = () => true } = {}) {
  const app = await startLumevo({ services, env, dataDir });
  t.after(() => app.stop());
  const page = await app.mainPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto(`${APP_ORIGIN}/launch.html`);
  await until(() => page.url().includes('/index.html'), { timeout: 120000, what: 'the hand-over to index.html' });
  await until(async () => await page.evaluate(() => typeof Lumevo === 'object' && typeof Lumevo.App === 'object' && typeof Lumevo.SUBJECTS === 'object' &&
    !!Lumevo.SUBJECTS.fbo) && await page.evaluate(ready), { timeout: 30000, what: 'the main page and its lessons' });
  return { app, page };
}

/**
 * An init script for pages that should draw Quibo in 3D on this machine's software renderer,
 * where Quibo would keep the flat head.
 */
function drawQuiboOnSoftware() {
  try {
    window.localStorage.setItem('lumevo.quibo3d.software', 'on');
  } catch {
    // A sandboxed frame has no storage of its own.
  }
}

module.exports = { ROOT, BUILD, LUMEVO, SERVICE, ARTIFACTS, APP_ORIGIN, freePort, tempDir, until, sleep, startService, startLumevo, startOnMainPage, exited,
  drawQuiboOnSoftware };
