'use strict';
// Pages that present slides, in jsdom: the main page's presenter and the slides
// window, joined by a broadcast channel that only delivers when the test lets
// it, with a test deck registered the way lesson files register theirs.
const fs = require('node:fs');
const path = require('node:path');
const { openWindow, loadScripts, installClock, appFile, topLevelNames, settle } = require('./page');

/** A moment on the wall clock, so timers read like real epoch times. */
const EPOCH = 1_760_000_000_000;

/** Names a prerequisite script declares; its own tests pin them down. */
const declared = (relPath) => topLevelNames(appFile(relPath));

/**
 * The broadcast channels of one computer: messages go to every other channel of
 * the same name, later, as structured clones, like the real thing.
 */
function channelBus() {
  const members = new Set();
  const queue = [];
  const sent = [];
  class FakeChannel {
    constructor(name) {
      this.name = name;
      this.onmessage = null;
      members.add(this);
    }

    postMessage(data) {
      sent.push(structuredClone(data));
      for (const m of members) if (m !== this && m.name === this.name) queue.push([m, structuredClone(data)]);
    }

    close() { members.delete(this); }
  }
  return {
    FakeChannel,
    sent,
    /** Delivers everything posted so far, and what that posts in turn. */
    deliver() {
      while (queue.length) {
        const [member, data] = queue.shift();
        if (members.has(member) && member.onmessage) member.onmessage({ data });
      }
    },
  };
}

/** The projector link and the presenter, with the globals each owns. */
const PRESENTER_SCRIPTS = {
  'js/projector.js': ['PROJECTOR_CHANNEL', 'PROJECTOR_PAGE', 'PROJECTOR_POPUP_FEATURES', 'PROJECTOR_WATCH_MS',
    'PROJECTOR_OPENED', 'ProjectorLink'],
  'js/presenter.js': ['PRESENTER_KEY', 'SLIDE_SIZE', 'NOTES_SIZES', 'NOTE_KINDS', 'PRESENTER_UNIT_SPACE',
    'PRESENTER_TIMER_MS', 'PRESENTER_CLOCK_MS', 'PRESENTER_CONTROLS_MS', 'PRESENTER_SWIPE', 'PRESENTER_OUTLINE_WIDE',
    'PRESENTER_LAYOUT', 'PRESENTER_PART_COLOR', 'Presenter'],
};

/** The slides window's scripts after the base ones. */
const AUDIENCE_SCRIPTS = {
  ...PRESENTER_SCRIPTS,
  'js/audience.js': ['AUDIENCE_TIMER_MS', 'AUDIENCE_HELLO_MS', 'AUDIENCE_KEYS', 'Audience'],
};

/** The scripts both pages load before their own, with the globals each owns. */
function baseScripts() {
  return {
    'js/icons.js': declared('js/icons.js'),
    'js/util.js': declared('js/util.js'),
    'js/slides.js': declared('js/slides.js'),
  };
}

/** A small session's slides: a title, builds, a timer, a quick check and a last slide. */
function registerTestDeck(window, id = 'fbo-t2w1s1') {
  window.eval(`registerDeck({
    id: ${JSON.stringify(id)}, subject: 'fbo', term: 2, week: 1, session: 1,
    title: 'Mise en place & the <dining> room', label: 'Session 1',
    sections: [{ id: 'open', title: 'Opening', color: '#3d7fa6' }, { id: 'core', title: 'Core & practice' }],
    slides: [
      { section: 'open', layout: 'title', title: 'Welcome', html: () => '<p class="t-title">Welcome</p>' },
      { section: 'open', title: 'Builds', notes: [
          'Background first.', 'Say: the point.', 'Answer: <b>B</b> Two.', 'Ask: a question?', 'More background.'],
        html: () => '<p data-step="1">a</p><p data-step="2" data-until="3">b</p><p data-focus="2 3">c</p>' },
      { section: 'core', title: 'Timer', notes: ['Do: start the timer.'],
        html: () => slideTimer(5, 'Group work') + '<p>Back in 5 minutes, at 7:30 p.m., for 20 pax; not 5 mins.</p>' },
      { section: 'core', title: 'Check', quiz: true, print: { doc: 'fbo-sheet-1', label: 'Sheet' },
        html: () => slideQuiz({ question: 'Which?', choices: ['One.', 'Two.', 'Three.'], answer: 1, explain: 'Because.' }) },
      { section: 'core', title: 'Last', notes: ['Plain line only.'],
        html: () => '<p data-step="1">x</p><p data-step="2">y</p>' },
    ],
  })`);
}

/** Lets the page think it is this wide; jsdom has no layout of its own. */
function setWidth(window, width) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: width });
}

/**
 * A jsdom page with the presenter's scripts loaded and the test deck registered.
 * @param {object} [options]
 * @param {object} [options.bus] a channelBus shared with another page
 * @param {string} [options.html] the page's markup
 * @param {string} [options.page] the page's file name
 * @param {object} [options.host] host commands by name, for a page inside the host
 * @param {number} [options.width] the window's width
 * @param {object} [options.stored] "lumevo.presenter" as stored before the page loads
 * @param {Object<string,string[]>} [options.scripts] the page's own scripts after the base ones
 * @param {(window: Window) => void} [options.setup] runs before the page's own scripts
 */
async function openSlidesPage({ bus = channelBus(), html, page, host = null, width = 1366, stored, scripts, setup } = {}) {
  const window = openWindow({
    html: html || '<!doctype html><html><body><section id="presentation" class="presentation"></section></body></html>',
    page,
  });
  const clock = installClock(window);
  window.Date.now = () => EPOCH + clock.now;
  window.BroadcastChannel = bus.FakeChannel;
  window.queueMicrotask = (fn) => Promise.resolve().then(fn);
  setWidth(window, width);
  const calls = [];
  if (host) {
    window.__lumevo__ = {
      invoke(command, args) {
        calls.push([command, JSON.parse(JSON.stringify(args))]);
        return host[command] ? Promise.resolve().then(() => host[command](args)) : Promise.resolve(null);
      },
    };
  }
  if (stored !== undefined) window.localStorage.setItem('lumevo.presenter', JSON.stringify(stored));
  await loadScripts(window, baseScripts());
  registerTestDeck(window);
  registerTestDeck(window, 'fbo-t2w1s2');
  window.eval("registerPictures('fbo', ['background-dining'])");
  if (setup) setup(window);
  await loadScripts(window, scripts || PRESENTER_SCRIPTS);
  return { window, clock, bus, calls, document: window.document };
}

/** The slides window's page markup, as the host serves it (its scripts are loaded by the test). */
function audienceMarkup() {
  return fs.readFileSync(path.join(__dirname, '..', '..', '..', 'app', 'audience.html'), 'utf8')
    .replace(/<script\b[^>]*><\/script>/g, '');
}

/** Presses a key on an element the way the shell passes keys to the presenter. */
function keyEvent(window, key, { target, ...mods } = {}) {
  const el = target || window.document.body;
  const event = new window.KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...mods });
  Object.defineProperty(event, 'target', { value: el });
  return event;
}

module.exports = { EPOCH, AUDIENCE_SCRIPTS, channelBus, openSlidesPage, audienceMarkup, keyEvent, setWidth, settle };
