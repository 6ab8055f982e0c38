'use strict';
// Every control answers: in the real lumevo on a 1366x768 laptop with a
// projector, each button, link, tab and menu entry of every page is found from
// the page itself and clicked, and the walk fails on any that does nothing.
// A control that leads where the teacher already is (the selected tab, a link
// to the place shown) is passed over: doing nothing there is right.
// What a control did, as the page itself shows it: the helpers that the walk
// of every control runs inside the page. A control "did something" when the
// address, an attribute or text of a drawn element, an open dialog or panel,
// a toggle's pressed or expanded state, a message, a scroll position or the
// focus differs after it, once hovering and focusing it beforehand are
// already counted in, and what changes by itself (a ticking timer) is left out.

/** Installs `window.__walk` in the page; runs inside the page. */
function installWalkKit() {
  if (window.__walk) return;
  const CONTROLS = 'button, [role="button"], a[href], [role="tab"], [role="menuitem"], ' +
    '[role="menuitemradio"], [role="menuitemcheckbox"]';
  const OPEN_THINGS = '[role="dialog"], [aria-modal="true"], dialog[open], [role="menu"], [role="listbox"], .school-dialog';
  /** An overlay panel counts as open until it starts to fade out, whether or not its fade-in has been drawn yet. */
  const OVERLAY_OPEN = '.ov:not(.ov-out) > .ov-panel';

  const shown = (el) => {
    if (!el || !el.isConnected) return false;
    if (typeof el.checkVisibility === 'function' &&
      !el.checkVisibility({ checkOpacity: true, checkVisibilityCSS: true })) return false;
    const r = el.getBoundingClientRect();
    return r.width > 0 && r.height > 0;
  };
  const usable = (el) => shown(el) && !el.disabled && el.getAttribute('aria-disabled') !== 'true' && !el.closest('[inert]');
  const text = (el) => (el.textContent || '').replace(/\s+/g, ' ').trim().slice(0, 60);

  /** What names a control across redraws: its tag, class, attributes and words. */
  const describe = (el) => {
    if (!el || el === document.body || el === document.documentElement) return 'body';
    const attrs = Array.from(el.attributes)
      .filter((a) => /^(data-|aria-label$|href$|role$|title$|id$|type$)/.test(a.name))
      .map((a) => a.name + '=' + a.value).sort().join(' ');
    return el.tagName.toLowerCase() + ' ' + attrs + ' "' + text(el) + '"';
  };
  /** Controls alike share one handler: the kind is the tag, role, class and data attribute names. */
  const kind = (el) => el.tagName.toLowerCase() + '[' + (el.getAttribute('role') || '') + ']' +
    Array.from(el.classList).sort().join('.') + ' ' +
    Array.from(el.attributes).map((a) => a.name).filter((n) => n.startsWith('data-')).sort().join(',');

  const within = (rootSel) => {
    const roots = Array.from(document.querySelectorAll(rootSel));
    return roots.flatMap((root) => [root, ...root.querySelectorAll(CONTROLS)].filter((el) => el.matches(CONTROLS)));
  };

  /** The page's usable controls under the roots, each with a name that finds it again. */
  const controls = (rootSel) => {
    const seen = new Map();
    const list = [];
    for (const el of within(rootSel)) {
      if (!usable(el)) continue;
      const name = describe(el);
      const nth = seen.get(name) || 0;
      seen.set(name, nth + 1);
      list.push({ name, nth, kind: kind(el), label: el.getAttribute('aria-label') || el.getAttribute('title') || text(el) || name,
        href: el.getAttribute('href') || '' });
    }
    return list;
  };

  const find = (rootSel, name, nth) => {
    let i = 0;
    for (const el of within(rootSel)) {
      if (!usable(el) || describe(el) !== name) continue;
      if (i === nth) return el;
      i += 1;
    }
    return null;
  };

  const path = (el) => {
    const parts = [];
    for (let node = el; node && node !== document.body; node = node.parentElement) {
      let i = 1;
      for (let s = node.previousElementSibling; s; s = s.previousElementSibling) if (s.tagName === node.tagName) i += 1;
      parts.push(node.tagName + i);
    }
    return parts.reverse().join('/');
  };

  const own = (el) => {
    const attrs = Array.from(el.attributes).map((a) => a.name + '=' + a.value).sort().join(' ');
    const words = Array.from(el.childNodes).filter((n) => n.nodeType === 3).map((n) => n.nodeValue.trim()).join(' ');
    let extra = '';
    if ('value' in el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT')) extra += ' value=' + el.value;
    if (el.tagName === 'INPUT') extra += ' checked=' + el.checked;
    if (el.tagName === 'DETAILS') extra += ' open=' + el.open;
    if (el.scrollTop) extra += ' scroll=' + Math.round(el.scrollTop);
    if (el.tagName === 'IFRAME') {
      try {
        const doc = el.contentDocument;
        extra += ' frame=' + (doc ? doc.location.href + ' ' + (doc.body ? doc.body.innerText.length : 0) + ' ' +
          Math.round(doc.scrollingElement ? doc.scrollingElement.scrollTop : 0) : '');
      } catch { /* another origin: its address is in its attributes */ }
    }
    return attrs + ' | ' + words + extra;
  };

  /** Everything drawn, keyed by where it is. */
  const snapshot = () => {
    const out = {
      '@address': location.href,
      '@focus': describe(document.activeElement),
      '@root': own(document.documentElement) + ' ' + own(document.body),
      '@scroll': Math.round(window.scrollY),
      '@fullscreen': String(!!document.fullscreenElement),
      // A panel held at its fade-in's first frame is not drawn yet, so its closing is read from the page's structure.
      '@overlay': document.querySelectorAll(OVERLAY_OPEN).length,
    };
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_ELEMENT, {
      acceptNode: (n) => (n.tagName === 'SCRIPT' || !shown(n) && getComputedStyle(n).display !== 'contents'
        ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
    });
    for (let n = walker.nextNode(); n; n = walker.nextNode()) out[path(n)] = own(n);
    return out;
  };

  const diff = (a, b, noise = []) => {
    const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
    const changed = [];
    for (const k of keys) if (a[k] !== b[k] && !noise.includes(k)) changed.push(k);
    return changed;
  };

  const openThings = () => Array.from(document.querySelectorAll(OPEN_THINGS)).filter(shown).length;

  window.__walk = { controls, find, snapshot, diff, openThings, describe, usable };
}


const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { ROOT, APP_ORIGIN, startService, startLumevo, until, sleep } = require('./harness');

const DECK = 'fbo-t2w1s1';
/** Hovering and focusing may start small effects (the pane follows the card pointed at); they settle first. */
const SETTLE_MS = 150;
/** What changes by itself within this time (a running timer) is not counted as the control's doing. */
const NOISE_MS = 200;
/** How long a control has to show its effect; a key gets longer, as F and P wait for the slides window. */
const ANSWER_MS = 3000;
const KEY_ANSWER_MS = 6000;
/** Controls alike (same tag, role, classes and data attribute names) share one handler: the first few of each kind are walked. */
const PER_KIND = 2;

/** Controls whose effect is outside the page, so nothing on the page can show it. */
const OUTSIDE = [
  [(c) => /^(https?:|mailto:)/.test(c.href), 'opens the system browser or mail program (open_link)'],
  [(c) => /data-pp=print( |$)/.test(c.name), 'prints on paper'],
  [(c) => /data-dc=messenger/.test(c.name), 'opens Messenger in the system browser (open_link)'],
];

/**
 * Controls of the modules still being written: while the module's global is
 * missing, such a control doing nothing is listed as to do, not failed.
 */
const WAITING = [
  [/app-goto|data-nav=|app-crumb-sep/, 'Navigator'],
  [/data-view-open|data-settings=appearance/, 'PageView'],
  [/data-settings=keys/, 'Overlay'],
  [/data-pin=|data-taught=/, 'Mine'],
  [/data-pane/, 'Pane'],
];

/**
 * Dead controls already reported, whose mending needs more than code: listed
 * with the reason on every run instead of failing it, and walked like the rest.
 */
const REPORTED = [
  [/href=terms\.html/, 'the terms page is not written yet (app/terms.html is missing) and the host closes a page\'s own windows'],
];

let service;
before(async () => { service = await startService(path.join(ROOT, 'lessons')); });
after(async () => { await service?.stop(); });

async function snap(page) {
  try {
    await page.evaluate(installWalkKit);
    return await page.evaluate(() => window.__walk.snapshot());
  } catch {
    return { '@address': page.url(), '@gone': 'the page went away while it was read' };
  }
}

function changes(a, b, noise) {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  return [...keys].filter((k) => a[k] !== b[k] && !noise.includes(k));
}

const openCount = (page) => page.evaluate(() => window.__walk ? window.__walk.openThings() : -1).catch(() => -1);

/** Waits for the shell with the sample lessons. */
async function mainReady(page) {
  await until(() => page.evaluate((deck) => typeof Lumevo.App === 'object' && !!Lumevo.App.presenter && typeof Lumevo.DECKS === 'object' &&
    !!Lumevo.DECKS[deck], DECK), { timeout: 30000, what: 'the main page and its lessons' });
  // A software renderer holds the page for seconds at a time while Quibo's 3D figure prepares its
  // shaders; the walk starts once the figure is drawn (or has stayed flat), not while clicks wait.
  await until(() => page.evaluate(() => typeof Lumevo.Quibo !== 'object' || Lumevo.Quibo.failed3d || Lumevo.Quibo.effectsReduced() ||
    typeof WebGLRenderingContext === 'undefined' || !!document.querySelector('.quibo.quibo-3d')),
  { timeout: 180000, what: 'Quibo drawn' }).catch(() => {});
}

/** Shows a place of the main page afresh, even when its address is the current one. */
async function showPlace(page, hash) {
  if (!page.url().includes('/index.html')) {
    await page.goto(`${APP_ORIGIN}/index.html${hash}`);
  }
  await mainReady(page);
  await page.evaluate(async (h) => {
    for (let i = 0; i < 3 && typeof Lumevo.Overlay === 'object' && Lumevo.Overlay.current; i += 1) Lumevo.Overlay.close();
    for (const d of document.querySelectorAll('.school-dialog, .as-dialog')) {
      const close = d.querySelector('[data-sd="cancel"], [aria-label="Close"], [data-as="cancel"]');
      if (close) close.click();
    }
    if (location.hash === h) Lumevo.App.show(Lumevo.App.parse(h));
    else Lumevo.App.go(h);
  }, hash);
  await page.keyboard.press('Escape').catch(() => {});
  await until(() => page.evaluate((h) => location.hash === h, hash), { what: `the place ${hash}` });
  await sleep(SETTLE_MS);
}

/** Opens something over a place and waits for its root. */
function over(hash, rootSel, open) {
  return async (page) => {
    await showPlace(page, hash);
    await open(page);
    await until(() => page.evaluate((sel) => !!document.querySelector(sel) && document.querySelector(sel).getClientRects().length > 0,
      rootSel), { what: rootSel });
    await sleep(SETTLE_MS);
  };
}

const settingsItem = (which) => (page) => page.evaluate((w) => Lumevo.SettingsMenu.choose(w), which);

/** The places walked: [name, the root whose controls are walked, how to get there]. */
const PLACES = [
  ['library and header', 'body > header, #home, .quibo-launcher, .dc-btn, .cap-btn', (p) => showPlace(p, '#/')],
  ['a subject', '#home', (p) => showPlace(p, '#/s/fbo/t2')],
  ['a week', '#home', (p) => showPlace(p, '#/s/fbo/t2/w1')],
  ['a session', '#home', (p) => showPlace(p, '#/s/fbo/t2/w1/s1')],
  ['the presenter', '#presentation, body > header', (p) => showPlace(p, `#/deck/${DECK}/3`)],
  ['All documents', '#handouts', (p) => showPlace(p, '#/docs/fbo')],
  ['Assessments', '#assessments', (p) => showPlace(p, '#/assess')],
  ['the Settings menu', '#settingsMenu', over('#/', '#settingsMenu', (p) => p.click('#btnSettings'))],
  ['School info', '.school-dialog', over('#/', '.school-dialog', settingsItem('school'))],
  ['Teacher and class', '.school-dialog', over('#/', '.school-dialog', settingsItem('teacher'))],
  ['About Lumevo', '.school-dialog', over('#/', '.school-dialog', settingsItem('about'))],
  ['the print panel', '.print-dialog', over('#/s/fbo/t2/w1/s1', '.print-dialog', (p) => p.click('#home [data-printset-go]'))],
  ['Add to assessment', '.as-dialog', over('#/s/fbo/t2/w2', '.as-dialog', (p) => p.click('#home [data-assess-add]'))],
  ['Quibo\'s corner', '#quibo', over('#/', '#quibo', async (p) => {
    if (!await p.evaluate(() => Lumevo.Quibo.open)) await p.keyboard.press('F1');
    // The chat and camera buttons rise with the 3D figure as it turns to face the teacher: a button
    // still moving cannot be clicked, so the walk starts once the figure has come round (or stayed flat).
    await until(() => p.evaluate(() => !Lumevo.Quibo.stage ||
      Number(document.querySelector('.quibo').style.getPropertyValue('--quibo-view')) === 1),
    { timeout: 120000, what: 'Quibo to come round' }).catch(() => {});
  })],
  ['the chat', '.dc-panel', over('#/', '.dc-panel', (p) => p.evaluate(() => Lumevo.DevChat.open()))],
  ['capture', '.cap-shade', over('#/', '.cap-shade', (p) => p.click('.cap-btn'))],
  // The glass panels last: View and Appearance keep what is clicked, which would change the pages walked after them.
  ['Go to', '.ov-panel', over('#/', '.ov-panel', (p) => p.click('.app-goto'))],
  ['Keyboard keys', '.ov-panel', over('#/', '.ov-panel', settingsItem('keys'))],
  ['View', '.ov-panel', over('#/s/fbo/t2', '.ov-panel', (p) => p.click('#home [data-view-open]'))],
  ['Appearance', '.ov-panel', over('#/', '.ov-panel', settingsItem('appearance'))],
];

/** Clicks one control and says what it changed; then puts the place back as it was. */
async function tryControl(page, place, control, found) {
  const [name, root, enter] = place;
  // Each control starts from the place as it was entered: anything an earlier control left is undone first.
  const drift = changes(found.at.snap, await snap(page), ['@focus', '@scroll', ...found.at.noise]);
  if (drift.length) await enter(page);
  await page.evaluate(installWalkKit);
  const handle = await page.evaluateHandle(({ r, n, i }) => window.__walk.find(r, n, i), { r: root, n: control.name, i: control.nth });
  const el = handle.asElement();
  if (!el) {
    found.gone.push(`${name}: ${control.label}`);
    return;
  }
  // A selected tab is where the teacher is, except over the slides, where the Library tab leads back to the library.
  const here = await el.evaluate((e) => e.getAttribute('aria-selected') === 'true' && document.body.dataset.view !== 'deck' ||
    e.getAttribute('role') === 'radio' && e.getAttribute('aria-checked') === 'true' ||
    e.getAttribute('aria-current') === 'page' ||
    e.getAttribute('aria-current') === 'true' || (e.hasAttribute('href') && e.href === location.href));
  if (here) {
    found.here.push(`${name}: ${control.label}`);
    return;
  }
  await el.hover({ timeout: 2000 }).catch(() => {});
  await el.evaluate((e) => e.focus()).catch(() => {});
  await sleep(SETTLE_MS);
  const first = await snap(page);
  await sleep(NOISE_MS);
  const before = await snap(page);
  const noise = changes(first, before, []);
  const windows = found.app.context.pages().length;
  try {
    await el.click({ timeout: 15000 });
  } catch (e) {
    found.blocked.push(`${name}: ${control.label} (${e.message.split('\n')[0]})`);
    await enter(page);
    return;
  }
  let changed = [];
  await until(async () => {
    if (found.app.context.pages().length > windows) changed = ['@window'];
    else changed = changes(before, await snap(page), noise);
    return changed.length > 0;
  }, { timeout: ANSWER_MS, interval: 100 }).catch(() => {});
  if (changed[0] === '@window') {
    // A window of Lumevo's own pages must show a page that is there.
    for (const other of found.app.context.pages().slice(windows)) {
      await other.waitForLoadState('load', { timeout: 10000 }).catch(() => {});
      const status = await other.evaluate(() => (performance.getEntriesByType('navigation')[0] || {}).responseStatus || 0)
        .catch(() => 0);
      if (other.url().startsWith(APP_ORIGIN) && status >= 400) {
        found.dead.push(`${name}: ${control.label} opens ${other.url()}, which answers ${status}`);
      }
      if (other.url().startsWith(APP_ORIGIN) && other.url().includes('audience')) continue;
      await other.close().catch(() => {});
    }
  }
  if (!changed.length) {
    const waiting = WAITING.find(([re]) => re.test(`${control.name} ${control.kind}`));
    // A module's global is a top-level const of a page script, so it is looked up by name, not on window
    // (where Navigator is the browser's own interface).
    const missing = waiting && await page.evaluate(`typeof ${waiting[1]} !== 'object'`);
    const reported = REPORTED.find(([re]) => re.test(control.name));
    if (missing) found.waiting.push(`${name}: ${control.label} (waits for ${waiting[1]})`);
    else if (reported) found.reported.push(`${name}: ${control.label} (${reported[1]})`);
    else found.dead.push(`${name}: ${control.label}  [${control.name}]`);
    return;
  }
  found.answered += 1;
  // Put it back: a panel or dialog closes with Esc, a toggle is pressed again, else the place is shown afresh.
  if (await openCount(page) > found.at.open) {
    await page.keyboard.press('Escape').catch(() => {});
    await sleep(SETTLE_MS);
  }
  let left = changes(before, await snap(page), noise).filter((k) => k !== '@focus');
  if (left.length && page.url() === found.at.url && await openCount(page) === found.at.open) {
    const again = await page.evaluateHandle(({ r, n, i }) => window.__walk.find(r, n, i), { r: root, n: control.name, i: control.nth });
    const toggle = again.asElement() && await again.asElement().evaluate((e) => e.hasAttribute('aria-pressed') ||
      e.hasAttribute('aria-expanded') || ['menuitemcheckbox', 'switch'].includes(e.getAttribute('role')));
    if (toggle) {
      await again.asElement().click({ timeout: 2000 }).catch(() => {});
      await sleep(SETTLE_MS);
      left = changes(before, await snap(page), noise).filter((k) => k !== '@focus');
    }
  }
  if (left.length) await enter(page);
}

async function walkPlace(app, page, place, found) {
  const [name, root, enter] = place;
  const started = Date.now();
  await enter(page);
  await page.evaluate(installWalkKit);
  await app.picture(page, `every-control-${name.replace(/[^a-z]+/gi, '-').toLowerCase()}`);
  const first = await snap(page);
  await sleep(NOISE_MS);
  const entered = await snap(page);
  found.at = { url: page.url(), open: await openCount(page), snap: entered, noise: changes(first, entered, []) };
  const list = await page.evaluate((r) => window.__walk.controls(r), root);
  assert.ok(list.length > 0, `${name} has controls to walk`);
  const perKind = new Map();
  for (const control of list) {
    const n = perKind.get(control.kind) || 0;
    if (n >= PER_KIND) continue;
    perKind.set(control.kind, n + 1);
    const outside = OUTSIDE.find(([is]) => is(control));
    if (outside) {
      found.outside.push(`${name}: ${control.label} (${outside[1]})`);
      continue;
    }
    await tryControl(page, place, control, found);
  }
  found.times.push(`${name} ${Math.round((Date.now() - started) / 1000)} s`);
}

function newFindings(app) {
  return { app, answered: 0, times: [], dead: [], waiting: [], reported: [], gone: [], here: [], blocked: [], outside: [] };
}

function tell(t, found) {
  for (const [what, list] of [['passed over (already there)', found.here], ['effect outside the page', found.outside],
    ['gone after an earlier control', found.gone], ['waiting for a module', found.waiting],
    ['reported, doing nothing yet', found.reported]]) {
    if (list.length) t.diagnostic(`${what}: ${list.join('; ')}`);
  }
  t.diagnostic(`${found.answered} controls answered; time per place: ${found.times.join(', ')}`);
}

test('every control of the launch page answers', async (t) => {
  const app = await startLumevo({ services: [service.url], screens: '1366x768,1280x720' });
  t.after(() => app.stop());
  const page = await app.mainPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.emulateMedia({ reducedMotion: 'reduce' });
  const found = newFindings(app);
  const launch = ['the launch page', 'body', async (p) => {
    await p.goto(`${APP_ORIGIN}/launch.html`);
    await until(() => p.isVisible('#launchNow').catch(() => false) || p.url().includes('/index.html'),
      { timeout: 120000, what: 'the launch page to wait for Launch' });
  }];
  await walkPlace(app, page, launch, found);
  tell(t, found);
  assert.deepEqual(found.dead, [], 'controls that do nothing');
  assert.deepEqual(found.blocked, [], 'controls that cannot be clicked');
});

/** Lumevo on a 1366 x 768 laptop with a projector, past the launch page to the main page. */
async function startOnMain(t) {
  const app = await startLumevo({ services: [service.url], screens: '1366x768,1280x720' });
  t.after(() => app.stop());
  const page = await app.mainPage();
  await page.setViewportSize({ width: 1366, height: 768 });
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto(`${APP_ORIGIN}/launch.html`);
  await until(async () => {
    if (page.url().includes('/index.html')) return true;
    if (await page.isVisible('#launchNow').catch(() => false)) await page.click('#launchNow').catch(() => {});
    return false;
  }, { timeout: 120000, what: 'the hand-over to index.html' });
  await mainReady(page);
  return { app, page };
}

test('every control of the main page, its dialogs and panels answers', async (t) => {
  const { app, page } = await startOnMain(t);
  const found = newFindings(app);
  for (const place of PLACES) await walkPlace(app, page, place, found);
  tell(t, found);
  assert.deepEqual(found.dead, [], 'controls that do nothing');
  assert.deepEqual(found.blocked, [], 'controls that cannot be clicked');
});

/** A key cap of the keys table as Playwright presses it ("Alt Left arrow" is "Alt+ArrowLeft"). */
function keyToPress(cap) {
  const named = [['Left arrow', 'ArrowLeft'], ['Right arrow', 'ArrowRight'], ['Up arrow', 'ArrowUp'],
    ['Down arrow', 'ArrowDown'], ['Page Down', 'PageDown'], ['Page Up', 'PageUp']];
  let rest = cap;
  for (const [words, key] of named) rest = rest.replace(words, key);
  const keys = { Ctrl: 'Control', Esc: 'Escape', '+': 'Equal', '\u2212': 'Minus', Arrows: 'ArrowDown' };
  return rest.split(' ').map((w) => keys[w] || (/^[A-Z]$/.test(w) ? w.toLowerCase() : w)).join('+');
}

/** Where each group of the keys table is tried. */
const KEY_PLACES = { deck: `#/deck/${DECK}/3`, handouts: '#/docs/fbo', lessons: '#/', '': '#/s/fbo/t2/w1/s1' };

/**
 * What must hold before a key can show what it does, by the key as Playwright
 * presses it: Esc needs something to close, Forward a step back first, the
 * timer key a slide with a timer, the next match a search.
 */
const KEY_BEFORE = {
  'deck Escape': async (page) => {
    await page.keyboard.press('p');
    await until(() => page.evaluate(() => Lumevo.App.presenter.projecting), { what: 'the slides on the projector' });
  },
  'deck t': (page) => page.evaluate((id) => {
    const at = Lumevo.DECKS[id].slides.findIndex((s) => String(typeof s.html === 'function' ? s.html() : s.html || '').includes('data-timer'));
    Lumevo.App.go(`#/deck/${id}/${at + 1}`);
  }, DECK),
  // Esc anywhere closes a panel: Go to is one.
  ' Escape': async (page) => {
    await page.keyboard.press('Control+k');
    await page.waitForSelector('.ov:not(.ov-out) > .ov-panel', { state: 'attached', timeout: 30000 });
  },
  'handouts Enter': (page) => searchDocs(page),
  'handouts Shift+Enter': (page) => searchDocs(page),
  'handouts F3': (page) => searchDocs(page),
  'handouts Control+0': (page) => page.keyboard.press('Control+Equal'),
  ' Alt+ArrowRight': (page) => page.keyboard.press('Alt+ArrowLeft'),
};

/**
 * Keys whose answer is one thing in particular, by place and key as in
 * KEY_BEFORE: [the snapshot's entry that must change, what the teacher sees].
 * Any other change (the search box's focus ring, a hover) would hide a key that
 * does not do its job.
 */
const KEY_SHOWS = {
  ' Escape': ['@overlay', 'the open panel closes'],
};

/** Keys of modules still being written: while the module's global is missing they are listed as to do. */
const KEY_WAITING = { 'Control+k': 'Navigator', '?': 'Overlay', wheel: 'PageView' };

async function searchDocs(page) {
  await page.keyboard.press('Control+f');
  await page.keyboard.type('the');
  await sleep(600);
}

test('every key of the keys table answers in its place', async (t) => {
  const { app, page } = await startOnMain(t);
  const table = await page.evaluate(() => Lumevo.KEYS.map(([place, , rows]) => [place, rows]));
  assert.ok(table.length >= 4, 'the keys table has its groups');
  const dead = [];
  const waiting = [];
  let answered = 0;
  for (const [place, rows] of table) {
    for (const [row, what] of rows) {
      // The navigator's own keys are tried inside it.
      const inGoTo = /\bin Go to\b/.test(what);
      for (const cap of row.split('  ')) {
        const wheel = /mouse wheel/.test(cap);
        const press = wheel ? 'wheel' : keyToPress(cap);
        const label = `${place || 'anywhere'}: ${cap}`;
        await until(async () => {
          await page.evaluate(() => { if (Lumevo.App.presenter.projecting) Lumevo.App.presenter.stopProjector(); });
          return !app.context.pages().some((p) => p.url().includes('audience'));
        }, { what: 'the slides window to close' });
        if (place === '') await showPlace(page, '#/');
        await showPlace(page, KEY_PLACES[place]);
        if (place === 'deck') await until(() => page.evaluate(() => Lumevo.App.presenter.index === 2), { what: 'slide 3' });
        await page.evaluate(() => document.activeElement && document.activeElement.blur && document.activeElement.blur());
        if (KEY_BEFORE[`${place} ${press}`]) await KEY_BEFORE[`${place} ${press}`](page);
        if (inGoTo) {
          await page.keyboard.press('Control+k');
          // Enter opens the cover that has the focus; the search box starts with it.
          if (press === 'Enter') await page.keyboard.press('ArrowDown');
        }
        await sleep(SETTLE_MS);
        const first = await snap(page);
        await sleep(NOISE_MS);
        const before = await snap(page);
        const noise = changes(first, before, []);
        if (wheel) {
          await page.mouse.move(683, 500);
          await page.keyboard.down('Control');
          // Towards smaller covers: the library starts at the largest.
          await page.mouse.wheel(0, 120);
          await page.keyboard.up('Control');
        } else {
          await page.keyboard.press(press);
        }
        let changed = [];
        const shows = KEY_SHOWS[`${place} ${press}`];
        const answers = () => (shows ? changed.includes(shows[0]) : changed.length > 0);
        await until(async () => { changed = changes(before, await snap(page), noise); return answers(); },
          { timeout: KEY_ANSWER_MS, interval: 100 }).catch(() => {});
        if (answers()) {
          answered += 1;
        } else if ((inGoTo || KEY_WAITING[press]) && await page.evaluate(`typeof ${inGoTo ? 'Navigator' : KEY_WAITING[press]} !== 'object'`)) {
          waiting.push(`${label} (waits for ${inGoTo ? 'Navigator' : KEY_WAITING[press]})`);
        } else {
          dead.push(shows ? `${label} (${shows[1]}: not seen)` : label);
        }
      }
    }
  }
  if (waiting.length) t.diagnostic(`waiting for a module: ${waiting.join('; ')}`);
  t.diagnostic(`${answered} keys answered`);
  assert.deepEqual(dead, [], 'listed keys that do nothing where they are listed');
});
