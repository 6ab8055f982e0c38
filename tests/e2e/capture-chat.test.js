'use strict';
// Window capture and the chat with the developer in the real lumevo, against
// a real lumevo-service that keeps the chat in SQLite: a part of the window
// and the whole of it captured, kept and read back; both sent with a message;
// the developer answering from the service's own page in another browser;
// the answer and the unread count in Lumevo; and the faults the teacher meets.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { chromium } = require('playwright-core');
const { ROOT, SERVICE, ARTIFACTS, APP_ORIGIN, tempDir, until, startLumevo, exited } = require('./harness');

const CHROMIUM = fs.existsSync('/usr/lib/chromium/chromium') ? '/usr/lib/chromium/chromium' : '/usr/bin/chromium';
const ADMIN_KEY = 'e2e-developer-key-0123456789';
const DAILY = 6;

/** lumevo-service with the chat kept in a temporary SQLite file. */
async function startChatService() {
  const dir = tempDir('chat');
  const keyFile = path.join(dir, 'admin-key');
  fs.writeFileSync(keyFile, `${ADMIN_KEY}\n`, { mode: 0o600 });
  const child = spawn(SERVICE, ['--lessons', path.join(ROOT, 'lessons'), '--port', '0', '--data', path.join(dir, 'chat.db'),
    '--admin-token-file', keyFile, '--chat-messages', String(DAILY)], { stdio: ['ignore', 'pipe', 'pipe'] });
  let text = '';
  child.stdout.on('data', (d) => { text += d; });
  child.stderr.on('data', (d) => { text += d; });
  const url = await until(() => {
    if (child.exitCode !== null) throw new Error(`lumevo-service ended: ${text}`);
    const m = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(text);
    return m && m[1];
  }, { what: 'lumevo-service to listen' });
  return {
    url,
    async stop() {
      if (child.exitCode === null) child.kill('SIGTERM');
      await exited(child);
    },
  };
}

let service;
before(async () => { service = await startChatService(); });
after(async () => { await service?.stop(); });

async function mainPage(app) {
  const page = await app.mainPage();
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto(`${APP_ORIGIN}/launch.html`);
  await until(() => page.url().includes('/index.html'), { timeout: 120000, what: 'the hand-over to index.html' });
  await until(() => page.evaluate(() => typeof Lumevo.DevChat === 'object' && !!Lumevo.DevChat.panel && typeof Lumevo.Capture === 'object' && !!Lumevo.Capture.button),
    { timeout: 30000, what: 'the chat and the camera on the main page' });
  return page;
}

const invoke = (page, command, args) => page.evaluate(([c, a]) => window.__lumevo__.invoke(c, a), [command, args]);

test('a teacher captures, sends to the developer, and reads the answer with its count', async (t) => {
  const app = await startLumevo({ services: [service.url] });
  t.after(() => app.stop());
  const page = await mainPage(app);

  // A part of the window, dragged over.
  await page.keyboard.press('Control+Shift+S');
  await until(() => page.isVisible('.cap-shade'), { what: 'the capture shade' });
  await page.mouse.move(200, 150);
  await page.mouse.down();
  await page.mouse.move(520, 390, { steps: 4 });
  await app.picture(page, 'capture-overlay');
  await page.mouse.up();
  await until(() => page.isVisible('.cap-toast'), { what: 'the capture toast' });
  assert.match(await page.textContent('.cap-toast'), /Captured/);
  await until(() => page.isVisible('.cap-toast-pic img'), { what: 'the picture in the toast' });
  await app.picture(page, 'capture-toast');

  // The whole window.
  await page.keyboard.press('Control+Shift+S');
  await page.click('.cap-shade [data-cap="whole"]');
  await until(async () => (await invoke(page, 'capture_list', {})).captures.length === 2, { what: 'two captures' });

  const { captures } = await invoke(page, 'capture_list', {});
  const viewport = await page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
  const [whole, part] = captures;
  assert.equal(part.width, 320);
  assert.equal(part.height, 240);
  assert.ok(Math.abs(whole.width - viewport.width) <= 20, `${whole.width} wide for a ${viewport.width} window`);
  assert.match(whole.page, /^#\S* /);
  for (const c of captures) {
    const got = await invoke(page, 'capture_get', { id: c.id });
    assert.equal(got.ok, true);
    assert.equal(Buffer.from(got.data, 'base64').length, c.bytes);
    assert.equal(Buffer.from(got.data, 'base64').subarray(8, 12).toString(), 'WEBP');
  }
  for (const id of ['../device-id', 'a.b', 'x'.repeat(41), '']) {
    assert.deepEqual(await invoke(page, 'capture_get', { id }), { ok: false, error: 'There is no such capture.' });
  }

  // Your captures.
  await page.evaluate(() => { Lumevo.Capture.gallery(); });
  await until(() => page.evaluate(() => document.querySelectorAll('.cap-item .cap-thumb img').length === 2), { what: 'two thumbnails' });
  await app.picture(page, 'capture-your-captures');
  await page.keyboard.press('Escape');

  // Sent with a message: the text goes with the first picture, the second alone.
  await page.evaluate(async (ids) => {
    Lumevo.DevChat.open();
    Lumevo.DevChat.attach(await Promise.all(ids.map((id) => Lumevo.Capture.picture(id))));
  }, [part.id, whole.id]);
  await page.fill('.dc-box', 'The activity sheet came out blank. <b>Help</b>');
  await page.click('.dc-send');
  await until(() => page.evaluate(() => Lumevo.DevChat.messages.length === 2), { what: 'two messages sent' });
  assert.match(await page.textContent('.dc-counter'), /^2 of 6 used today/);
  await until(() => page.evaluate(() => document.querySelectorAll('.dc-msg .dc-pic img').length === 2), { what: 'the pictures in the log' });
  await page.evaluate(() => Lumevo.DevChat.close(true));

  // The developer, in a browser of their own.
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox', '--headless'] });
  t.after(() => browser.close());
  const admin = await browser.newPage({ viewport: { width: 1366, height: 768 } });
  const closed = await admin.goto(`${service.url}/admin`);
  assert.equal(closed.status(), 401);
  assert.equal((await admin.content()).includes('activity sheet'), false);
  await admin.fill('input[name="token"]', ADMIN_KEY);
  await admin.click('button[type="submit"]');
  await admin.waitForSelector('.list .unread');
  assert.match(await admin.textContent('.list'), /2 new/);
  await admin.click('.list a');
  await admin.waitForSelector('.msg img');
  assert.match(await admin.textContent('.msg p'), /<b>Help<\/b>/);
  assert.equal(await admin.locator('.msg b', { hasText: 'Help' }).count(), 0);
  await until(() => admin.evaluate(() => [...document.images].every((i) => i.complete && i.naturalWidth > 0)), { what: 'the pictures on the admin page' });
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  await admin.screenshot({ path: path.join(ARTIFACTS, 'chat-admin.png'), fullPage: true });
  await admin.fill('textarea[name="text"]', 'Thank you! Choose A4 in the print panel, then print again.');
  await admin.click('button[type="submit"]');
  await admin.waitForSelector('.msg.owner');

  // The answer arrives with its count on the button, then is read.
  await page.evaluate(() => Lumevo.DevChat.refresh());
  await until(() => page.evaluate(() => document.querySelector('.dc-badge').textContent === '1' && !document.querySelector('.dc-badge').hidden),
    { what: 'the unread count' });
  assert.equal(await page.getAttribute('.dc-btn', 'title'), 'Chat with the developer: 1 new answer');
  await app.picture(page, 'chat-unread');
  await page.click('.dc-btn');
  await until(() => page.isVisible('.dc-owner'), { what: "the developer's answer" });
  assert.match(await page.textContent('.dc-owner'), /Choose A4 in the print panel/);
  assert.equal(await page.isHidden('.dc-badge'), true);
  assert.equal(await page.textContent('.dc-status'), 'Online now');
  await app.picture(page, 'chat-panel');

  // The service goes away: the note says so and the chat keeps looking.
  await service.stop();
  await until(async () => {
    await page.evaluate(() => Lumevo.DevChat.refresh());
    return (await page.textContent('.dc-note')) === 'No connection. The chat needs the internet; it tries again by itself.';
  }, { timeout: 45000, interval: 1000, what: 'the offline note' });
  assert.equal(await page.evaluate(() => Lumevo.DevChat._timer > 0), true, 'the next look is scheduled');
  service = await startChatService();
});

test('two computers never see each other, and the daily limit is said', async (t) => {
  const one = await startLumevo({ services: [service.url] });
  t.after(() => one.stop());
  const first = await mainPage(one);
  const png = Buffer.concat([Buffer.from('89504e470d0a1a0a', 'hex'), Buffer.alloc(24)]).toString('base64');
  const mine = await invoke(first, 'chat_call', { action: 'chat-send',
    body: { text: 'Only for the developer, from computer one.', since: 0, picture: { type: 'image/png', data: png }, context: {} } });
  assert.equal(mine.ok, true, JSON.stringify(mine));
  const pictureId = mine.messages[0].picture;
  assert.equal((await invoke(first, 'chat_call', { action: 'chat-picture', body: { id: pictureId } })).ok, true);
  await one.stop();

  const two = await startLumevo({ services: [service.url] });
  t.after(() => two.stop());
  const second = await mainPage(two);
  const state = await invoke(second, 'chat_call', { action: 'chat', body: { since: 0 } });
  assert.equal(state.ok, true);
  assert.deepEqual(state.messages, []);
  const picture = await invoke(second, 'chat_call', { action: 'chat-picture', body: { id: pictureId } });
  assert.equal(picture.ok, false);
  assert.equal(picture.status, 404);
  assert.deepEqual(await invoke(second, 'chat_call', { action: 'chat-delete', body: {} }), { ok: false, error: 'Unknown chat request.' });

  for (let i = 0; i < DAILY; i++) {
    const sent = await invoke(second, 'chat_call', { action: 'chat-send', body: { text: `message ${i}`, since: 0, picture: null, context: {} } });
    assert.equal(sent.ok, true, JSON.stringify(sent));
  }
  await second.evaluate(() => { Lumevo.DevChat.open(); });
  await second.fill('.dc-box', 'One more');
  await second.click('.dc-send');
  await until(async () => /messages are used/.test(await second.textContent('.dc-note')), { what: 'the daily limit note' });
  assert.match(await second.textContent('.dc-counter'), /6 of 6 used today/);
  await two.picture(second, 'chat-daily-limit');
});

test('a chat service that answers a web page instead of JSON is said plainly', async (t) => {
  // Lessons pass through to the real service; the chat meets a sign-in page.
  const portal = http.createServer((req, res) => {
    if (!req.url.startsWith('/api/app/chat')) {
      const upstream = http.request(`${service.url}${req.url}`, { method: req.method, headers: req.headers }, (answer) => {
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
      });
      req.pipe(upstream);
      return;
    }
    req.resume();
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end('<html><body>Sign in to the school Wi-Fi</body></html>');
  });
  await new Promise((r) => portal.listen(0, '127.0.0.1', r));
  t.after(() => new Promise((r) => portal.close(r)));
  const app = await startLumevo({ services: [`http://127.0.0.1:${portal.address().port}`] });
  t.after(() => app.stop());
  const page = await mainPage(app);
  const answer = await invoke(page, 'chat_call', { action: 'chat', body: { since: 0 } });
  assert.deepEqual(answer, { error: 'The Lumevo server sent an answer the app did not understand.', status: 200 });
  await page.evaluate(() => { Lumevo.DevChat.open(); });
  await until(async () => (await page.textContent('.dc-note')) === 'The Lumevo server sent an answer the app did not understand.',
    { what: 'the note' });
});
