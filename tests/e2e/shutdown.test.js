'use strict';
// Lumevo ends promptly while a lesson download is under way, whether the
// teacher closes the main window or the system asks it to stop, and the next
// start finishes the download from a store with nothing half-written in it.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { startLumevo, until, tempDir } = require('./harness');

// Well past the 2 seconds Lumevo aims for, and far below the minutes a
// download that is waited out would take; the time taken is printed.
const EXIT_BOUND_MS = 10000;

/**
 * A content service whose files trickle while `slow` is set: a few bytes now
 * and then, so a file takes minutes and every transfer is mid-way when the
 * test acts.
 */
async function trickleService() {
  const files = ['a', 'b', 'c'].map((name, i) => {
    const bytes = crypto.randomBytes(64 * 1024 + i);
    return { path: `subjects/slow/${name}.js`, bytes, sha256: crypto.createHash('sha256').update(bytes).digest('hex') };
  });
  const state = { slow: true, fileRequests: 0, open: new Set() };
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      if (req.url === '/api/app/content') {
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify({
          version: 'slow-1',
          files: files.map((f) => ({ path: f.path, sha256: f.sha256, size: f.bytes.length })),
          load: { index: files.map((f) => ({ kind: 'script', path: f.path })), audience: [] },
        }));
        return;
      }
      if (req.url !== '/api/app/file') {
        res.writeHead(404);
        res.end();
        return;
      }
      const file = files.find((f) => f.path === JSON.parse(Buffer.concat(chunks).toString()).path);
      if (!file) { res.writeHead(404); res.end(); return; }
      state.fileRequests += 1;
      res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': file.bytes.length });
      if (!state.slow) { res.end(file.bytes); return; }
      let sent = 0;
      const timer = setInterval(() => {
        if (sent >= file.bytes.length) { clearInterval(timer); res.end(); return; }
        res.write(file.bytes.subarray(sent, sent + 64));
        sent += 64;
      }, 200);
      state.open.add(timer);
      res.on('close', () => { clearInterval(timer); state.open.delete(timer); });
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    files,
    state,
    close: () => new Promise((r) => {
      for (const t of state.open) clearInterval(t);
      server.closeAllConnections();
      server.close(r);
    }),
  };
}

/** Every name in the store's files folder, temporary files included. */
function storeListing(dataDir) {
  const dir = path.join(dataDir, 'content', 'files');
  return fs.existsSync(dir) ? fs.readdirSync(dir).sort() : [];
}

/** Starts Lumevo, waits until a file is being downloaded, then ends it with `stop`. */
async function stopMidDownload(service, dataDir, stop) {
  const app = await startLumevo({ dataDir, services: [service.url] });
  try {
    await until(() => service.state.fileRequests > 0, { timeout: 60000, what: 'a file download to start' });
    const started = Date.now();
    await stop(app);
    const end = await Promise.race([app.exited(), new Promise((r) => setTimeout(() => r('still running'), EXIT_BOUND_MS))]);
    const took = Date.now() - started;
    console.log(`# lumevo ended ${took} ms after being asked mid-download`);
    assert.deepEqual(end, { code: 0, signal: null }, `lumevo ${JSON.stringify(end)} after ${took} ms\n${app.log.text.slice(-3000)}`);
  } finally {
    await app.stop();
  }
}

async function assertNextStartFinishes(service, dataDir) {
  // Stopped mid-way: no index, and nothing but whole content-named files.
  assert.equal(fs.existsSync(path.join(dataDir, 'content', 'index.json')), false);
  for (const name of storeListing(dataDir)) assert.match(name, /^[0-9a-f]{64}\.bin$/);

  service.state.slow = false;
  const app = await startLumevo({ dataDir, services: [service.url] });
  try {
    const index = await until(() => {
      const file = path.join(dataDir, 'content', 'index.json');
      return fs.existsSync(file) && JSON.parse(fs.readFileSync(file, 'utf8'));
    }, { timeout: 60000, what: 'the next start to save the index' });
    assert.deepEqual(index.files, Object.fromEntries(service.files.map((f) => [f.path, f.sha256])));
    assert.deepEqual(storeListing(dataDir), service.files.map((f) => `${f.sha256}.bin`).sort());
  } finally {
    await app.stop();
  }
}

test('closing the main window mid-download ends Lumevo at once, and the next start finishes the download', async (t) => {
  const service = await trickleService();
  t.after(() => service.close());
  const dataDir = tempDir('shutdown-close');
  await stopMidDownload(service, dataDir, async (app) => {
    const page = await app.mainPage();
    await page.close({ runBeforeUnload: false }).catch(() => {});
  });
  await assertNextStartFinishes(service, dataDir);
});

test('SIGTERM mid-download ends Lumevo at once, and the next start finishes the download', async (t) => {
  const service = await trickleService();
  t.after(() => service.close());
  const dataDir = tempDir('shutdown-term');
  await stopMidDownload(service, dataDir, async (app) => { app.child.kill('SIGTERM'); });
  await assertNextStartFinishes(service, dataDir);
});
