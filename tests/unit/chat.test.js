'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, installClock, settle } = require('./helpers/page');

const CHAT_GLOBALS = ['CHAT_KEY', 'CHAT_FAST', 'CHAT_SLOW', 'CHAT_SLOW_AFTER', 'CHAT_CLOSED_EVERY',
  'CHAT_PICTURE_WIDTH', 'CHAT_PICTURE_BYTES', 'CHAT_ATTACH', 'CHAT_REPORT_CHARS', 'CHAT_MESSAGE_CHARS',
  'CHAT_MESSENGER', 'CHAT_PICTURE_TYPES', 'CHAT_SUPPORT', 'CHAT_ERRORS', 'CHAT_ICON', 'chatNoteError', 'chatWhen', 'chatCall',
  'chatReportText', 'chatNextLook', 'chatUnread', 'chatShrink', 'chatCounts', 'chatMessengerLink', 'DevChat'];

/**
 * A page with the chat and a stand-in host whose chat_call answers from
 * `service` (a function of action and body) and records every call.
 */
async function chatPage(service) {
  const window = openWindow();
  const calls = [];
  window.__lumevo__ = {
    invoke: async (command, args) => {
      calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
      if (command !== 'chat_call') return { ok: false, error: 'no' };
      return service(args.action, args.body);
    },
  };
  const clock = installClock(window);
  await loadScripts(window, { 'js/util.js': ['store', 'escapeHtml', 'hostInvoke'], 'js/chat.js': CHAT_GLOBALS });
  window.eval('DevChat.init()');
  const chat = window.eval('DevChat');
  return { window, chat, calls, clock, panel: chat.panel };
}

/** A service that keeps messages and answers as the real one does. */
function fakeService({ limit = 50 } = {}) {
  const messages = [];
  let id = 0;
  const answer = (since) => ({
    ok: true,
    messages: messages.filter((m) => m.id > since),
    used: { messages: messages.filter((m) => m.from === 'teacher').length, pictures: messages.filter((m) => m.picture).length },
    limits: { messages: limit, pictures: 10, chars: 500 },
    online: false,
    conversation: 1,
    status: 200,
  });
  const service = (action, body) => {
    if (action === 'chat') return answer(body.since);
    if (action === 'chat-send') {
      if (messages.filter((m) => m.from === 'teacher').length >= limit) return { ok: false, reason: 'limit', error: `Today's ${limit} messages are used.`, status: 429 };
      messages.push({ id: ++id, from: 'teacher', text: body.text, picture: body.picture ? id : undefined, at: new Date().toISOString() });
      return answer(body.since);
    }
    return { ok: false, error: 'no' };
  };
  service.messages = messages;
  service.answerFromOwner = (text) => messages.push({ id: ++id, from: 'owner', text, at: new Date().toISOString() });
  return service;
}

const pic = (n) => ({ type: 'image/webp', data: `UklGR${n}`, size: 2048, width: 800, height: 500 });

test('a text with three pictures goes as three messages: the text with the first, then one picture each', async () => {
  const service = fakeService();
  const { chat, calls, panel } = await chatPage(service);
  chat.open();
  await settle();
  chat.attach([pic(1), pic(2), pic(3)]);
  assert.match(panel.querySelector('.dc-each').textContent, /3 of today.s messages/);
  chat.attach([pic(4)]);
  assert.equal(panel.querySelector('.dc-note').textContent, 'Up to 3 pictures go with one message. Send these first.');
  panel.querySelector('.dc-box').value = 'The pages came out blank.';
  await chat.send();
  const sends = calls.filter((c) => c.args.action === 'chat-send').map((c) => c.args.body);
  assert.deepEqual(sends.map((b) => [b.text, b.picture && b.picture.data]),
    [['The pages came out blank.', 'UklGR1'], ['', 'UklGR2'], ['', 'UklGR3']]);
  assert.equal(chat.attached.length, 0);
  assert.equal(panel.querySelector('.dc-box').value, '');
  assert.match(panel.querySelector('.dc-counter').textContent, /^3 of 50 used today/);
});

test('attaching past the room adds the first ones and says how many', async () => {
  const { chat, panel } = await chatPage(fakeService());
  chat.attach([pic(1), pic(2)]);
  chat.attach([pic(3), pic(4)]);
  assert.equal(chat.attached.length, 3);
  assert.equal(panel.querySelector('.dc-note').textContent, 'Up to 3 pictures go with one message: the first 1 were added.');
  assert.equal(panel.querySelectorAll('.dc-thumb').length, 3);
  assert.equal(panel.querySelector('.dc-thumb figcaption').textContent, '800 \u00d7 500, 2 KB');
});

test('a part that fails stops the rest, and the pictures not sent stay attached', async () => {
  const service = fakeService({ limit: 1 });
  const { chat, panel } = await chatPage(service);
  chat.open();
  chat.attach([pic(1), pic(2)]);
  panel.querySelector('.dc-box').value = 'hello';
  await chat.send();
  assert.equal(service.messages.length, 1);
  assert.equal(chat.attached.length, 1);
  assert.equal(panel.querySelector('.dc-note').textContent, "Today's 1 messages are used.");
  assert.ok(panel.querySelector('.dc-counter').classList.contains('dc-full'));
});

test('each failure of the service has its note, and text from the service is shown as text', async () => {
  const cases = [
    [{ ok: false, offline: true }, 'No connection. The chat needs the internet; it tries again by itself.'],
    [{ ok: false, reason: 'chat-off' }, 'The chat is not open yet. Write to support@orvanta.ph.'],
    [{ error: 'The Lumevo server sent an answer the app did not understand.', status: 502 }, 'The Lumevo server sent an answer the app did not understand.'],
    [{ ok: false }, 'The chat could not be reached. Try again in a moment.'],
  ];
  for (const [answer, note] of cases) {
    const { chat, panel } = await chatPage(() => answer);
    chat.open();
    await settle();
    assert.equal(panel.querySelector('.dc-note').textContent, note);
  }
  const hostile = '<img src=x onerror="window.hacked=1">';
  const { window, chat, panel } = await chatPage(() => ({ ok: true, messages: [{ id: 1, from: 'owner', text: hostile, at: '2026-12-15T04:05:06Z' }] }));
  chat.open();
  await settle();
  assert.equal(panel.querySelector('.dc-owner p').textContent, hostile);
  assert.equal(panel.querySelector('.dc-log img'), null);
  assert.equal(window.hacked, undefined);
});

test('the unread count shows on the button until the panel shows the answer', async () => {
  const service = fakeService();
  service.answerFromOwner('Try A4 paper.');
  const { window, chat, clock } = await chatPage(service);
  await clock.advance(5000);  // the look made once the page has opened
  const badge = chat.button.querySelector('.dc-badge');
  assert.equal(badge.hidden, false);
  assert.equal(badge.textContent, '1');
  assert.equal(chat.button.title, 'Chat with the developer: 1 new answer');
  chat.open();
  await settle();
  assert.equal(badge.hidden, true);
  assert.equal(JSON.parse(window.localStorage.getItem('lumevo.chat')).seen, 1);
  for (let i = 0; i < 10; i++) service.answerFromOwner(`answer ${i}`);
  chat.close();
  await chat.refresh();
  assert.equal(badge.textContent, '9+');
  assert.equal(chat.button.getAttribute('aria-label'), 'Chat with the developer: 10 new answers');
});

test('looks come every 5 seconds while an answer is awaited, then every 30', async () => {
  const now = Date.parse('2026-12-15T04:00:00Z');
  const { window } = await chatPage(fakeService());
  const next = window.eval('chatNextLook');
  const at = (ms) => new Date(now - ms).toISOString();
  const cases = [
    [[], 30000],
    [[{ from: 'teacher', at: at(1000) }], 5000],
    [[{ from: 'teacher', at: at(119000) }], 5000],
    [[{ from: 'teacher', at: at(121000) }], 30000],
    [[{ from: 'teacher', at: at(1000) }, { from: 'owner', at: at(500) }], 30000],
  ];
  for (const [messages, wait] of cases) assert.equal(next(messages, now), wait, JSON.stringify(messages));
});

test('a large photograph is drawn 1600 wide and its quality lowered before its scale', async () => {
  const { window } = await chatPage(fakeService());
  const shrink = window.eval('chatShrink');
  const tries = [];
  // Bytes grow with the pixels and the quality, as an encoder's do.
  const encode = async (w, h, q) => { tries.push([w, q]); return { size: Math.round(w * h * q * 0.35) }; };
  const made = await shrink({ width: 4000, height: 3000 }, encode);
  assert.deepEqual(tries.slice(0, 5), [[1600, 0.82], [1600, 0.7], [1600, 0.58], [1600, 0.46], [1280, 0.46]]);
  assert.ok(made.blob.size <= 280000);
  assert.equal(made.width, tries[tries.length - 1][0]);
  assert.equal(await shrink({ width: 100, height: 100 }, async () => ({ size: 300000 })), null);
});

test('a report needs what happened and goes with the page and the recent errors', async () => {
  const service = fakeService();
  const { window, chat, calls, panel } = await chatPage(service);
  chat.open({ report: true });
  assert.equal(panel.querySelector('.dc-send').textContent, 'Send report');
  await chat.send();
  assert.equal(panel.querySelector('.dc-note').textContent, 'Say what happened first.');
  window.eval('chatNoteError("boom (app.js:12)")');
  panel.querySelector('[name="what"]').value = 'Blank pages';
  panel.querySelector('[name="expected"]').value = 'The sheet';
  await chat.send();
  const body = calls.find((c) => c.args.action === 'chat-send').args.body;
  assert.equal(body.text, 'Problem report\nWhat happened: Blank pages\nI expected: The sheet');
  assert.equal(body.context.kind, 'bug');
  assert.match(body.context.errors, /^\d\d:\d\d:\d\d boom \(app\.js:12\)$/);
  assert.equal(panel.querySelector('.dc-note').textContent, 'Your report was sent. Thank you: the developer will answer here.');
  assert.equal(chat.reporting, false);
});

test('without the host the panel has no writing area and points elsewhere', async () => {
  const window = openWindow();
  await loadScripts(window, { 'js/util.js': ['store', 'escapeHtml', 'hostInvoke'], 'js/chat.js': CHAT_GLOBALS });
  window.eval('DevChat.init()');
  const chat = window.eval('DevChat');
  chat.open();
  assert.equal(chat.panel.querySelector('.dc-write'), null);
  assert.equal(chat.panel.querySelector('.dc-status').textContent, 'In the Lumevo app');
  assert.match(chat.panel.querySelector('.dc-note').textContent, /support@orvanta\.ph/);
});

test('the chat and the camera sit inside Quibo when it is on the page, else in a corner of their own', async () => {
  const CAPTURE = ['CAPTURE_DAYS', 'CAPTURE_MIN', 'CAPTURE_TOAST_MS', 'CAPTURE_FLASH_MS', 'CAPTURE_BRIDGE_FAILED',
    'CAPTURE_TAKE_FAILED', 'CAPTURE_GONE', 'CAPTURE_ICON', 'captureCall', 'captureWhen', 'captureStays', 'captureKb',
    'captureRect', 'capturePage', 'Capture'];
  const cases = [
    ['<div id="quibo" class="quibo"><div class="quibo-tip"></div><button class="quibo-head"></button></div>', '#quibo'],
    ['', '.dc-corner'],
  ];
  for (const [markup, home] of cases) {
    const window = openWindow({ html: `<!doctype html><html><body>${markup}</body></html>` });
    window.__lumevo__ = { invoke: async () => ({ ok: true, captures: [] }) };
    await loadScripts(window, { 'js/util.js': ['store', 'escapeHtml', 'hostInvoke'], 'js/chat.js': CHAT_GLOBALS, 'js/capture.js': CAPTURE });
    window.eval('DevChat.init(); Capture.init()');
    const doc = window.document;
    for (const sel of ['.dc-panel', '.dc-btn', '.cap-btn']) assert.ok(doc.querySelector(sel).closest(home), `${sel} in ${home}`);
    if (home === '#quibo') {
      const kids = [...doc.getElementById('quibo').children].map((e) => e.className.split(' ')[0]);
      assert.ok(kids.indexOf('dc-panel') < kids.indexOf('quibo-head'), 'the panel before the head');
      assert.ok(kids.indexOf('dc-btn') > kids.indexOf('quibo-head'), 'the button after the head');
    }
  }
});

test('a rewritten service answer puts no markup into the panel: limits and counts are numbers, the link is https', async () => {
  const hostile = '<img src=x onerror="window.hit=1"><style>body{display:none}</style>';
  const { window, chat, panel } = await chatPage((action) => (action === 'chat' ? {
    ok: true,
    messages: [{ id: 1, from: 'owner', text: hostile, at: hostile, picture: hostile }],
    used: { messages: hostile, pictures: 2 },
    limits: { messages: hostile, pictures: '<b>9</b>', chars: 300, extra: hostile },
    online: hostile,
    messenger: 'javascript:window.hit=1',
    conversation: hostile,
    status: 200,
  } : { ok: false, error: 'no' }));
  chat.open();
  await settle();
  assert.deepEqual([...panel.querySelectorAll('img, style, b:not(.dc-who)')].map((e) => e.outerHTML), []);
  assert.match(panel.querySelector('.dc-intro').textContent, /50 messages a day \(pictures count, at most 10 a day\), 300 characters each/);
  assert.deepEqual({ ...chat.limits }, { messages: 50, pictures: 10, chars: 300 });
  assert.deepEqual({ ...chat.used }, { messages: 0, pictures: 2 });
  assert.equal(chat.online, false);
  assert.equal(chat.messenger, window.eval('CHAT_MESSENGER'));
  assert.equal(chat.conversation, null);
  assert.equal(panel.querySelector('.dc-msg p').textContent, hostile);
});
