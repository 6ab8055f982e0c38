'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, installClock, settle } = require('./helpers/page');
const { AUDIENCE_SCRIPTS, channelBus, openSlidesPage, audienceMarkup, keyEvent } = require('./helpers/slides-world');

const ORIGIN = 'https://lumevo.localhost';
const DECK = 'fbo-t2w1s1';

/** A page with only the link's scripts, on a shared channel bus. */
async function linkPage(bus, { host = null, channel = true } = {}) {
  const window = openWindow();
  const clock = installClock(window);
  if (channel) window.BroadcastChannel = bus.FakeChannel;
  const calls = [];
  if (host) {
    window.__lumevo__ = {
      invoke(command, args) {
        calls.push([command, JSON.parse(JSON.stringify(args))]);
        const answer = host[command];
        return typeof answer === 'function' ? Promise.resolve().then(() => answer(args)) : Promise.resolve(answer);
      },
    };
  }
  await loadScripts(window, {
    'js/util.js': ['store', 'escapeHtml', 'hostInvoke'],
    'js/projector.js': ['PROJECTOR_CHANNEL', 'PROJECTOR_PAGE', 'PROJECTOR_POPUP_FEATURES', 'PROJECTOR_WATCH_MS',
      'PROJECTOR_OPENED', 'ProjectorLink'],
  });
  const got = [];
  const link = (side) => new (window.eval('ProjectorLink'))(side, (m) => got.push(JSON.parse(JSON.stringify(m))));
  return { window, clock, calls, got, link };
}

/** A window message as a browser delivers it: with its sender and the sender's origin. */
function windowMessage(window, data, source, origin = ORIGIN) {
  const event = new window.Event('message');
  Object.defineProperties(event, { data: { value: data }, source: { value: source }, origin: { value: origin } });
  window.dispatchEvent(event);
}

/**
 * Two windows in a plain browser: the presenter's popup and the audience's opener
 * are handles that deliver window messages to the other page.
 */
function joinWindows(presenterWindow, audienceWindow) {
  const popup = {
    closed: false, posted: [],
    postMessage(data, origin) { this.posted.push(origin); windowMessage(audienceWindow, data, opener); },
    close() { this.closed = true; },
  };
  const opener = {
    closed: false, posted: [],
    postMessage(data, origin) { this.posted.push(origin); windowMessage(presenterWindow, data, popup); },
  };
  presenterWindow.open = () => popup;
  Object.defineProperty(audienceWindow, 'opener', { configurable: true, value: opener });
  return { popup, opener };
}

test('a message sent by both routes is received once, and only from the other side', async () => {
  const bus = channelBus();
  const a = await linkPage(bus);
  const b = await linkPage(bus);
  const { popup } = joinWindows(a.window, b.window);
  const presenter = a.link('presenter');
  const audience = b.link('audience');
  assert.equal(await presenter.open(), 'window');

  presenter.send({ type: 'state', deck: DECK, index: 2 });
  bus.deliver();
  presenter.send({ type: 'blank' });
  bus.deliver();
  assert.deepEqual(b.got.map((m) => [m.type, m.seq, m.from, m.app]), [['state', 1, 'presenter', 'lumevo'], ['blank', 2, 'presenter', 'lumevo']]);
  assert.deepEqual(popup.posted, [ORIGIN, ORIGIN], 'window messages go to our own origin only');
  assert.match(b.got[0].instance, /^\d+-[a-z0-9]+$/);

  audience.send({ type: 'key', key: 'PageDown' });
  audience.send({ type: 'key', key: 'PageDown' });
  bus.deliver();
  assert.deepEqual(a.got.map((m) => [m.type, m.key, m.seq]), [['key', 'PageDown', 1], ['key', 'PageDown', 2]],
    'two presses of one key are two messages');

  const before = b.got.length;
  const stray = [
    ['nothing', null],
    ['another application', { app: 'other', from: 'presenter', instance: 'x', seq: 1, type: 'blank' }],
    ['its own side', { app: 'lumevo', from: 'audience', instance: 'x', seq: 1, type: 'key', key: 'Home' }],
    ['a late, older message', { app: 'lumevo', from: 'presenter', instance: b.got[0].instance, seq: 1, type: 'blank' }],
  ];
  for (const [, data] of stray) windowMessage(b.window, data, b.window.opener);
  windowMessage(b.window, { app: 'lumevo', from: 'presenter', instance: 'y', seq: 1, type: 'close' }, {});
  windowMessage(b.window, { app: 'lumevo', from: 'presenter', instance: 'y', seq: 1, type: 'close' }, b.window.opener,
    'https://elsewhere.example');
  assert.equal(b.got.length, before, 'strays, other windows and other origins are ignored');

  const again = await linkPage(bus);
  const second = again.link('presenter');
  second.send({ type: 'blank' });
  bus.deliver();
  assert.equal(b.got.length, before + 1, 'a new presenter page counts from its own numbers');
});

test('without a broadcast channel the window messages carry everything', async () => {
  const bus = channelBus();
  const a = await linkPage(bus, { channel: false });
  const b = await linkPage(bus, { channel: false });
  joinWindows(a.window, b.window);
  const presenter = a.link('presenter');
  const audience = b.link('audience');
  assert.equal(presenter.channel, null);
  await presenter.open();
  audience.send({ type: 'hello' });
  presenter.send({ type: 'blank' });
  assert.deepEqual([a.got.map((m) => m.type), b.got.map((m) => m.type)], [['hello'], ['blank']]);
});

test('opening and closing the slides window inside the host', async () => {
  const bus = channelBus();
  const cases = [
    [{ auto: true }, 'projector', 'projector', { force: false }],
    [{ auto: false }, 'window', 'window', { force: true }],
    [{}, 'window', 'window', { force: true }],
    [{ auto: true }, '', '', { force: false }],
    [{ auto: false }, { ok: true }, '', { force: true }],
    [{ auto: false }, () => { throw new Error('The main window is missing.'); }, '', { force: true }],
  ];
  for (const [options, answer, expected, args] of cases) {
    const page = await linkPage(bus, { host: { audience_open: answer } });
    const link = page.link('presenter');
    assert.equal(await link.open(options), expected, JSON.stringify([options, answer]));
    assert.deepEqual(page.calls, [['audience_open', args]]);
    assert.equal(link.connected, expected !== '');
  }

  const page = await linkPage(bus, { host: { audience_open: 'projector', audience_close: () => { throw new Error('gone'); } } });
  const link = page.link('presenter');
  await link.open();
  link.close();
  await settle();
  assert.deepEqual(page.calls.map((c) => c[0]), ['audience_open', 'audience_close']);
  assert.equal(bus.sent[bus.sent.length - 1].type, 'close');
  assert.equal(link.connected, false);
  assert.deepEqual(page.got, [], 'closing on purpose hands the owner no bye');
});

test('opening a popup in a plain browser, and noticing when it is closed', async () => {
  const bus = channelBus();
  const page = await linkPage(bus);
  const opened = [];
  let popup = null;
  page.window.open = (...args) => { opened.push(args); return popup; };
  const link = page.link('presenter');

  assert.equal(await link.open({ auto: true }), '', 'no second display: nothing with auto');
  assert.equal(opened.length, 0);
  assert.equal(await link.open(), '', 'a blocked popup');
  assert.equal(opened.length, 1);
  page.window.open = () => { throw new Error('blocked'); };
  assert.equal(await link.open(), '');

  page.window.open = (...args) => { opened.push(args); return popup; };
  page.window.screen.isExtended = true;
  popup = { closed: false, postMessage() {}, close() { this.closed = true; } };
  assert.equal(await link.open({ auto: true }), 'window');
  assert.deepEqual(opened[opened.length - 1], ['audience.html', 'lumevo-projector', 'popup,width=1280,height=760']);
  await page.clock.advance(3000);
  assert.deepEqual(page.got, []);
  popup.closed = true;
  await page.clock.advance(1000);
  await page.clock.advance(3000);
  assert.deepEqual(page.got, [{ type: 'bye' }], 'the owner hears bye once');

  popup = { closed: false, postMessage() {}, close() { this.closed = true; } };
  await link.open();
  link.close();
  assert.equal(popup.closed, true);
  await page.clock.advance(3000);
  assert.deepEqual(page.got, [{ type: 'bye' }], 'no bye after closing on purpose');
  link.lost();
  assert.equal(page.got.length, 1, 'nothing to lose twice');
});

/** The slides window's page, loaded with its scripts. */
async function audiencePage(options = {}) {
  const page = await openSlidesPage({ html: audienceMarkup(), page: 'audience.html', scripts: AUDIENCE_SCRIPTS, ...options });
  const { window } = page;
  page.closed = 0;
  window.close = () => { page.closed += 1; };
  page.audience = window.eval('Audience');
  // The window's entry module starts it once its modules have run.
  page.audience.start();
  page.wait = window.document.querySelector('.aud-wait');
  page.fill = window.document.querySelector('.aud-fill');
  page.fromPresenter = (message) => {
    page.presenterLink.send(message);
    page.bus.deliver();
  };
  page.presenterLink = new (window.eval('ProjectorLink'))('presenter', () => {});
  /** What the slides window has said, in order, by type. */
  page.said = () => page.bus.sent.filter((m) => m.from === 'audience').map((m) => m.type);
  return page;
}

test('the slides window greets until shown, shows states and blanks, and closes when told', async () => {
  const page = await audiencePage();
  const { window, clock, wait, fromPresenter } = page;
  assert.deepEqual(page.said(), ['hello']);
  assert.equal(wait.hidden, false);
  await clock.advance(2000);
  assert.deepEqual(page.said(), ['hello', 'hello', 'hello'], 'again every second');

  fromPresenter({ type: 'state', deck: DECK, index: 2, step: 0, motion: true, timer: { left: 300000, endsAt: null }, quizzes: [] });
  assert.equal(wait.hidden, true);
  assert.equal(window.document.querySelector('#presentation .slide').getAttribute('aria-label'), 'Slide 3 of 5: Timer');
  await clock.advance(3000);
  assert.equal(page.said().length, 3, 'no more greetings once shown');

  fromPresenter({ type: 'state', deck: DECK, index: 2, step: 0, motion: true,
    timer: { left: 300000, endsAt: window.Date.now() + 300000 }, quizzes: [] });
  await clock.advance(2000);
  assert.equal(window.document.querySelector('.timer-time').textContent, '4:58', 'a running timer counts down here too');

  fromPresenter({ type: 'blank' });
  assert.equal(wait.hidden, false);
  assert.equal(window.document.querySelector('#presentation .pr-frame').innerHTML, '');
  fromPresenter({ type: 'state', deck: 'not-on-this-computer', index: 0, step: 0, motion: true, timer: null, quizzes: [] });
  assert.equal(wait.hidden, true, 'a deck this page lacks leaves an empty stage');

  fromPresenter({ type: 'close' });
  assert.equal(page.closed, 1);
  assert.equal(window.localStorage.length, 0, 'the slides window saves nothing');
});

test('the slides window passes the remote keys back and fills the screen with F', async () => {
  const page = await audiencePage();
  const { window } = page;
  const document = window.document;
  let fullscreen = null;
  const asked = [];
  Object.defineProperty(document, 'fullscreenElement', { configurable: true, get: () => fullscreen });
  document.documentElement.requestFullscreen = (opts) => { asked.push(opts); fullscreen = document.documentElement; return Promise.resolve(); };
  page.heardKeys = [];
  page.presenterLink.onMessage = (m) => { if (m.type === 'key') page.heardKeys.push(m.key); };

  const cases = [
    ['PageDown', {}, true],
    [' ', {}, true],
    ['Home', {}, true],
    ['Escape', {}, true],
    ['ArrowRight', { ctrlKey: true }, false],
    ['ArrowRight', { metaKey: true }, false],
    ['a', {}, false],
  ];
  for (const [key, mods, taken] of cases) {
    page.heardKeys.length = 0;
    const event = keyEvent(window, key, mods);
    document.dispatchEvent(event);
    page.bus.deliver();
    assert.deepEqual(page.heardKeys, taken ? [key] : [], JSON.stringify([key, mods]));
    assert.equal(event.defaultPrevented, taken);
  }

  assert.equal(page.fill.hidden, false, 'outside the host the fill button shows');
  document.dispatchEvent(keyEvent(window, 'f'));
  await settle();
  assert.equal(fullscreen, document.documentElement);
  assert.deepEqual(asked, [undefined]);
  document.dispatchEvent(new window.Event('fullscreenchange'));
  assert.equal(page.fill.hidden, true, 'hidden while full screen');

  page.heardKeys.length = 0;
  const esc = keyEvent(window, 'Escape');
  document.dispatchEvent(esc);
  page.bus.deliver();
  assert.deepEqual(page.heardKeys, [], 'Esc in full screen is left to the web view');
  assert.equal(esc.defaultPrevented, false);

  fullscreen = null;
  document.dispatchEvent(new window.Event('fullscreenchange'));
  assert.equal(page.fill.hidden, false);
  const projector = { isPrimary: false, label: 'projector' };
  window.screen.isExtended = true;
  window.getScreenDetails = async () => ({ screens: [{ isPrimary: true }, projector], currentScreen: { isPrimary: true } });
  page.fill.click();
  await settle();
  assert.equal(asked[asked.length - 1].screen, projector, 'the screen that is not the primary one');

  fullscreen = null;
  window.getScreenDetails = async () => { throw new Error('denied'); };
  await page.audience.fillScreen();
  assert.equal(asked[asked.length - 1], undefined, 'a refusal leaves no target');

  const hide = (persisted) => {
    const event = new window.Event('pagehide');
    Object.defineProperty(event, 'persisted', { value: persisted });
    window.dispatchEvent(event);
    page.bus.deliver();
  };
  hide(true);
  assert.ok(!page.said().includes('bye'), 'a page kept for Back is not gone');
  hide(false);
  assert.equal(page.said().pop(), 'bye');
});

test('inside the host the slides window keeps the fill button hidden', async () => {
  const page = await audiencePage({ host: {} });
  assert.equal(page.fill.hidden, true);
});

/**
 * The main page's presenter and, once it opens one, a slides window joined to it
 * in a plain browser, each with the test decks registered.
 */
async function twoWindows() {
  const bus = channelBus();
  const main = await openSlidesPage({ bus });
  const world = { main, slides: null, handles: null };
  // Modules load asynchronously, but window.open hands back the window at once: each
  // slides window the test opens (at most two) is loaded ahead, and its page starts when opened.
  const ready = [];
  for (let i = 0; i < 2; i++) {
    let handles = null;
    const slides = await openSlidesPage({
      bus, html: audienceMarkup(), page: 'audience.html', scripts: AUDIENCE_SCRIPTS,
      setup: (w) => { handles = joinWindows(main.window, w); },
    });
    slides.window.close = () => {};
    ready.push({ slides, handles });
  }
  main.window.open = () => {
    const next = ready.shift();
    world.slides = next.slides;
    world.handles = next.handles;
    world.slides.window.eval('Audience').start();
    return world.handles.popup;
  };
  world.p = main.window.eval('new Presenter(document.getElementById("presentation"))');
  world.shownThere = () => {
    const aud = world.slides.window.eval('Audience.presenter');
    return [aud.deck && aud.deck.id, aud.index, aud.step];
  };
  world.wait = () => world.slides.window.document.querySelector('.aud-wait');
  /** What the slides window's stage holds: its slide's label, or "" when empty. */
  world.stage = () => {
    const slide = world.slides.window.document.querySelector('#presentation .pr-stage .pr-frame > *');
    return slide ? slide.getAttribute('aria-label') || slide.tagName : '';
  };
  world.flush = async () => { await settle(); bus.deliver(); await settle(); bus.deliver(); };
  return world;
}

test('two windows: the presenter and the slides window stay in step', async () => {
  const world = await twoWindows();
  const { p, shownThere, wait, flush } = world;

  p.open(DECK, 1);
  await p.toggleProjector();
  await flush();
  assert.deepEqual(shownThere(), [DECK, 1, 0], 'the hello is answered at once');
  assert.equal(wait().hidden, true);

  const received = [];
  const link = world.slides.window.eval('Audience.link');
  const original = link.onMessage;
  link.onMessage = (m) => { received.push(m.seq); original(m); };
  p.next();
  await flush();
  assert.deepEqual(shownThere(), [DECK, 1, 1]);
  assert.equal(received.length, 1, 'both routes delivered it; it counted once');

  world.slides.window.document.dispatchEvent(keyEvent(world.slides.window, 'PageDown'));
  await flush();
  assert.deepEqual([p.index, p.step], [1, 2], "the remote's Page Down moves the presenter");
  assert.deepEqual(shownThere(), [DECK, 1, 2]);

  p.end();
  await flush();
  assert.equal(wait().hidden, false, 'the waiting screen while no deck is open');
  p.open('fbo-t2w1s2', 3);
  await flush();
  assert.deepEqual(shownThere(), ['fbo-t2w1s2', 3, 0]);
  assert.equal(wait().hidden, true);

  world.slides.window.document.dispatchEvent(keyEvent(world.slides.window, 'Escape'));
  await flush();
  assert.equal(p.projecting, false, 'Esc from the slides window stops projecting');
  assert.equal(world.handles.popup.closed, true);

  await p.toggleProjector();
  await flush();
  const pagehide = new world.slides.window.Event('pagehide');
  Object.defineProperty(pagehide, 'persisted', { value: false });
  world.slides.window.dispatchEvent(pagehide);
  await flush();
  assert.equal(p.projecting, false, 'closing the slides window by hand leaves the presenter view');
  assert.equal(world.main.window.document.querySelector('[data-pr="projector"].pr-btn').textContent, 'Projector');
});

test('going straight to a deck the slides window lacks takes the old slide off the projector', async () => {
  const world = await twoWindows();
  const { p, shownThere, wait, stage, flush } = world;
  p.open(DECK, 1);
  await p.toggleProjector();
  await flush();
  assert.deepEqual(shownThere(), [DECK, 1, 0]);
  assert.equal(stage(), 'Slide 2 of 5: Builds');

  // A lesson that came after the slides window opened: only the main page has its deck.
  world.main.window.eval(`registerDeck({ id: 'fbo-t2w2s1', subject: 'fbo', term: 2, week: 2, session: 1,
    title: 'New', label: 'Session 1', sections: [{ id: 'a', title: 'A' }],
    slides: [{ section: 'a', title: 'Only here', html: () => '<p>new</p>' }] })`);
  const moves = [
    ['Go to another deck', () => p.open('fbo-t2w2s1', 0)],
    ['Back to the deck the window has', () => p.open(DECK, 3)],
    ['Forward again', () => p.open('fbo-t2w2s1', 0)],
  ];
  const seen = [];
  for (const [what, move] of moves) {
    move();
    await flush();
    seen.push([what, stage(), shownThere()[0], wait().hidden]);
  }
  assert.deepEqual(seen, [
    ['Go to another deck', '', null, true],
    ['Back to the deck the window has', 'Slide 4 of 5: Check', DECK, true],
    ['Forward again', '', null, true],
  ]);
  assert.equal(p.projecting, true, 'the presenter view stays');
});
