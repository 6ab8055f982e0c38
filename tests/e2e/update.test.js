'use strict';
// The whole update in the real lumevo against lumevo-service --updates: a
// 0.5.8 bundle installed into a temporary home by its own install.sh is
// offered 0.5.9; Update now downloads it with progress, checks its signature
// and the new version opens by itself on the same command line; a release
// signed by another key is refused and nothing is installed; a 0.5.9 that ends
// at once is rolled back and 0.5.8 opens again. Both bundles are made here
// from the built executable, signed with a key pair made for the test.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawn, execFileSync } = require('node:child_process');
const { chromium } = require('playwright-core');
const { ROOT, LUMEVO, SERVICE, ARTIFACTS, APP_ORIGIN, tempDir, freePort, until, exited } = require('./harness');

const work = tempDir('update-releases');
const keys = path.join(work, 'keys');

/** A bundle folder as CPack lays it out, packed as lumevo-<version>.tar.gz. */
function makeBundle(version, { exe } = {}) {
  const name = `lumevo-${version}-linux-x86_64`;
  const stage = path.join(work, `stage-${version}-${exe ? 'broken' : 'whole'}`, name);
  fs.mkdirSync(path.join(stage, 'bin'), { recursive: true });
  const binary = path.join(stage, 'bin', 'lumevo');
  if (exe) fs.writeFileSync(binary, exe, { mode: 0o755 });
  else execFileSync('strip', ['-o', binary, LUMEVO]);
  fs.writeFileSync(path.join(stage, 'VERSION'), `${version}\n`);
  fs.copyFileSync(path.join(ROOT, 'packaging', 'install.sh'), path.join(stage, 'install.sh'));
  fs.chmodSync(path.join(stage, 'install.sh'), 0o755);
  const archive = path.join(path.dirname(stage), `${name}.tar.gz`);
  execFileSync('tar', ['-czf', archive, '-C', path.dirname(stage), name]);
  return archive;
}

function sign(file, key) {
  execFileSync('minisign', ['-S', '-s', path.join(keys, `${key}.key`), '-m', file, '-x', `${file}.${key}.minisig`,
    '-t', `lumevo 0.5.9 ${path.basename(file)}`], { stdio: 'ignore' });
  return fs.readFileSync(`${file}.${key}.minisig`, 'utf8');
}

let bundle058;
let bundle059;
let broken059;
before(() => {
  fs.mkdirSync(keys);
  for (const key of ['test', 'stranger']) {
    execFileSync('minisign', ['-G', '-W', '-p', path.join(keys, `${key}.pub`), '-s', path.join(keys, `${key}.key`)], { stdio: 'ignore' });
  }
  bundle058 = makeBundle('0.5.8');
  bundle059 = makeBundle('0.5.9');
  broken059 = makeBundle('0.5.9', { exe: '#!/bin/sh\necho "0.5.9 cannot start" >&2\nexit 1\n' });
});
after(() => fs.rmSync(work, { recursive: true, force: true }));

/** A feed folder publishing `archive` as 0.5.9, signed by `key`, served by lumevo-service. */
async function publish(t, archive, key) {
  const dir = tempDir('feed');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const file = 'lumevo-0.5.9-linux-x86_64.tar.gz';
  fs.copyFileSync(archive, path.join(dir, file));
  const signature = sign(path.join(dir, file), key);
  const child = spawn(SERVICE, ['--lessons', path.join(ROOT, 'lessons'), '--port', '0', '--updates', dir],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let text = '';
  child.stdout.on('data', (d) => { text += d; });
  child.stderr.on('data', (d) => { text += d; });
  t.after(async () => { if (child.exitCode === null) child.kill('SIGTERM'); await exited(child); });
  const url = await until(() => {
    if (child.exitCode !== null) throw new Error(`lumevo-service ended: ${text}`);
    const m = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(text);
    return m && m[1];
  }, { what: 'lumevo-service to listen' });
  fs.writeFileSync(path.join(dir, 'latest.json'), JSON.stringify({
    version: '0.5.9',
    notes: 'Print preview opens faster.\nQuibo answers questions about updates.',
    pub_date: '2026-12-01T08:00:00Z',
    platforms: { 'linux-x86_64': { url: `${url}/updates/lumevo/${file}`, signature } },
  }));
  return url;
}

/** Every process whose executable lies under `dir` (the versions installed there). */
function processesUnder(dir) {
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      if (fs.readlinkSync(`/proc/${pid}/exe`).startsWith(dir + path.sep)) found.push(Number(pid));
    } catch { /* gone, or not ours to read */ }
  }
  return found;
}

/**
 * 0.5.8 installed by its install.sh into a temporary home and started from
 * ~/.local/bin/lumevo, headless, with the feed and the test key given.
 */
async function startInstalled(t, service) {
  const home = tempDir('home');
  const root = path.join(home, '.local', 'lib', 'lumevo');
  execFileSync('sh', [path.join(ROOT, 'packaging', 'install.sh'), bundle058], { env: { ...process.env, HOME: home }, stdio: 'ignore' });
  const port = await freePort();
  const env = {
    ...process.env,
    HOME: home,
    LUMEVO_SERVICE_BASES: service,
    LUMEVO_UPDATE_FEED: `${service}/updates/lumevo/latest.json`,
    LUMEVO_UPDATE_PUBKEY: fs.readFileSync(path.join(keys, 'test.pub'), 'utf8'),
  };
  const args = ['--headless', `--data-dir=${path.join(home, 'data')}`, `--remote-debugging-port=${port}`];
  const child = spawn(path.join(home, '.local', 'bin', 'lumevo'), args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  child.stdout.on('data', (d) => { log += d; });
  child.stderr.on('data', (d) => { log += d; });
  const browsers = [];
  t.after(async () => {
    for (const b of browsers) { try { await b.close(); } catch { /* gone with its host */ } }
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    // The versions the watcher opened are no child of ours.
    await until(() => {
      const left = processesUnder(root);
      for (const pid of left) { try { process.kill(pid, 'SIGTERM'); } catch { /* already gone */ } }
      return left.length === 0;
    }, { timeout: 20000, what: 'every installed Lumevo to end' });
    fs.rmSync(home, { recursive: true, force: true });
  });
  /** Attaches to whichever Lumevo answers on the port and answers its launch page. */
  const launchPage = async () => {
    const browser = await until(async () => {
      try { return await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { timeout: 2000 }); } catch { return null; }
    }, { timeout: 60000, interval: 250, what: `a Lumevo on port ${port}` });
    browsers.push(browser);
    const page = await until(() => browser.contexts()[0].pages().find((p) => p.url().startsWith(APP_ORIGIN)),
      { what: 'the main window' });
    await page.setViewportSize({ width: 1366, height: 768 });
    await page.emulateMedia({ reducedMotion: 'reduce' });
    // As a teacher's laptop shows it: the launch page again, at this size, without motion.
    await page.goto(`${APP_ORIGIN}/launch.html`);
    return page;
  };
  const link = (name) => { try { return fs.readlinkSync(path.join(root, name)); } catch { return ''; } };
  return { home, root, child, launchPage, link, log: () => log };
}

async function picture(page, name) {
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  await page.screenshot({ path: path.join(ARTIFACTS, `${name}.png`), timeout: 90000 });
}

const invoke = (page, command) => page.evaluate((c) => window.__lumevo__.invoke(c, {}), command);

/** Presses Update now and waits for the old Lumevo to end, or fails with what the page says. */
async function updateNow(lumevo, page) {
  let end = null;
  exited(lumevo.child).then((e) => { end = e; });
  // By the keyboard, as the focused Update now is pressed.
  await page.focus('#upNow');
  await page.keyboard.press('Enter');
  const said = await until(async () => end || await page.evaluate(() => document.getElementById('upMsg').textContent).catch(() => ''),
    { timeout: 120000, what: 'Lumevo to end for the new version' });
  assert.deepEqual(end, { code: 0, signal: null }, `the page says: ${JSON.stringify(said)}\n${lumevo.log()}`);
}

async function offered(page) {
  try {
    await until(() => page.isVisible('#update'), { timeout: 30000, what: 'the update view' });
  } catch (e) {
    e.message += ` (the page at ${page.url()}; app_update_check answers ${JSON.stringify(await invoke(page, 'app_update_check'))})`;
    throw e;
  }
  assert.equal(await page.textContent('#upTitle'), 'A new version of Lumevo is ready');
  assert.equal(await page.textContent('#upVersion'), 'Version 0.5.9 · you have 0.5.8');
  await until(() => page.evaluate(() => document.activeElement && document.activeElement.id === 'upNow'),
    { what: 'Update now to take the focus' });
}

test('Update now downloads, checks and installs 0.5.9, which opens by itself and stays', async (t) => {
  const service = await publish(t, bundle059, 'test');
  const lumevo = await startInstalled(t, service);
  const page = await lumevo.launchPage();
  await offered(page);
  assert.match(await page.textContent('#upNotes'), /Print preview opens faster\./);
  assert.equal(await page.isVisible('#upNotesBox'), true);
  assert.equal(await page.textContent('#upText'), 'Updating takes about a minute, then Lumevo opens again.');
  await picture(page, 'update-offer');

  // The download view as it is once Update now is pressed; the loopback
  // download itself is over in a moment.
  await page.evaluate(() => {
    Lumevo.Launch.offered = { version: '0.5.9' };
    const now = document.getElementById('upNow');
    now.disabled = true;
    document.getElementById('upLater').disabled = true;
    now.innerHTML = '<span class="spinner" aria-hidden="true"></span>Updating';
    document.getElementById('upProgress').hidden = false;
    Lumevo.Launch.showUpdateProgress('0.5.9', { done: 4404020, total: 11010048 });
  });
  assert.equal(await page.textContent('#upText'), 'Downloading version 0.5.9: 4.2 of 10.5 MB');
  assert.equal(await page.textContent('#upPct'), '40%');
  await picture(page, 'update-download');
  // Back to the offer as it was (its promise waits for Later, so it is not awaited).
  await page.evaluate(() => { Lumevo.Launch.offer({ version: '0.5.9', current: '0.5.8', notes: 'Print preview opens faster.\nQuibo answers questions about updates.' }); });

  await updateNow(lumevo, page);
  assert.equal(lumevo.link('current'), '0.5.9');
  assert.equal(lumevo.link('previous'), '0.5.8');

  const again = await lumevo.launchPage();
  const logFile = path.join(lumevo.root, 'update.log');
  await until(() => fs.existsSync(logFile) && /0\.5\.9 started; the update is done/.test(fs.readFileSync(logFile, 'utf8')),
    { timeout: 60000, what: 'the new version to mark itself started' });
  assert.ok(processesUnder(path.join(lumevo.root, '0.5.9')).length > 0, 'the running Lumevo is 0.5.9');
  assert.deepEqual(await invoke(again, 'app_update_check'), { available: false });
  // About shows the version that runs, which the host gives the pages.
  assert.equal(await again.evaluate(async () => (await fetch('app-version.js')).text()), 'export const LUMEVO_VERSION = "0.5.9";\n');
  assert.equal(lumevo.link('current'), '0.5.9');
  assert.ok(fs.existsSync(path.join(lumevo.root, '0.5.8', 'bin', 'lumevo')), 'the version before is kept');
  assert.ok(!fs.readdirSync(lumevo.root).some((n) => n.startsWith('.download-')), 'no download is left');
});

test('a release signed by another key is refused, nothing is installed, and Later goes on', async (t) => {
  const service = await publish(t, bundle059, 'stranger');
  const lumevo = await startInstalled(t, service);
  const page = await lumevo.launchPage();
  await offered(page);
  await page.focus('#upNow');
  await page.keyboard.press('Enter');
  await until(() => page.evaluate(() => document.getElementById('upMsg').textContent !== ''), { timeout: 60000, what: 'the failure' });
  assert.equal(await page.textContent('#upMsg'),
    'The update was signed with another key than the one this Lumevo trusts. Try again, or choose Later.');
  assert.equal(await page.getAttribute('#upMsg', 'class'), 'msg bad');
  assert.equal(await page.textContent('#upText'), 'Version 0.5.9 could not be installed.');
  assert.equal(await page.textContent('#upNow'), 'Try again');
  assert.equal(await page.isVisible('#upProgress'), false);
  assert.equal(await page.isEnabled('#upLater'), true);
  await picture(page, 'update-failed');

  assert.equal(lumevo.link('current'), '0.5.8');
  assert.ok(!fs.existsSync(path.join(lumevo.root, '0.5.9')), 'nothing of 0.5.9 is unpacked');
  assert.ok(!fs.readdirSync(lumevo.root).some((n) => n.startsWith('.download-')), 'the download is gone');
  assert.equal(lumevo.child.exitCode, null, '0.5.8 goes on running');

  await page.focus('#upLater');
  await page.keyboard.press('Enter');
  await until(() => page.url().includes('/index.html'), { timeout: 120000, what: 'the hand-over to index.html' });
  assert.equal(await page.evaluate(() => sessionStorage.getItem('lumevo.update')), '0.5.9');
  // Put off, the update stays in the header until Lumevo closes.
  await until(() => page.isVisible('a.app-update'), { timeout: 30000, what: 'the header\'s Update link' });
  assert.equal(await page.getAttribute('a.app-update', 'title'), 'Lumevo 0.5.9 is ready: update now');
  assert.equal(await page.getAttribute('a.app-update', 'href'), 'launch.html#update');
  assert.equal((await page.textContent('a.app-update')).trim(), 'Update');
  await picture(page, 'update-header-button');
});

test('a 0.5.9 that ends at once is rolled back and 0.5.8 opens again without offering it', async (t) => {
  const service = await publish(t, broken059, 'test');
  const lumevo = await startInstalled(t, service);
  const page = await lumevo.launchPage();
  await offered(page);
  await updateNow(lumevo, page);

  const again = await lumevo.launchPage();
  await until(() => lumevo.link('current') === '0.5.8', { timeout: 60000, what: 'current to point at 0.5.8 again' });
  const log = fs.readFileSync(path.join(lumevo.root, 'update.log'), 'utf8');
  assert.match(log, /0\.5\.9 ended before its launch page was up; putting 0\.5\.8 back/);
  assert.ok(!fs.existsSync(path.join(lumevo.root, '0.5.9')), 'the failed version is removed');
  assert.match(fs.readFileSync(path.join(lumevo.root, '.refused'), 'utf8'), /^0\.5\.9 [0-9a-f]{32}\n$/);
  assert.ok(processesUnder(path.join(lumevo.root, '0.5.8')).length > 0, 'the running Lumevo is 0.5.8');
  // The same release is not offered again; the launch page goes straight on.
  assert.deepEqual(await invoke(again, 'app_update_check'), { available: false });
  await until(() => again.url().includes('/index.html'), { timeout: 120000, what: 'the hand-over to index.html' });
});
