'use strict';
// Loads the app's page scripts into a jsdom window the way the pages do, with a
// hand-driven clock so timed page behaviour is tested without waiting. Plain
// scripts run inside the window; ES modules are imported by Node's own loader
// with the window installed as their global scope (installWindow).
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const assert = require('node:assert/strict');
const vm = require('node:vm');
const { JSDOM } = require('jsdom');
const { generatedFile } = require('../../../tools/generated');

const APP = path.resolve(__dirname, '..', '..', '..', 'app');
const PAGE_URL = 'https://lumevo.localhost/';
const FRAME_MS = 16;
const DOMS = new WeakMap();

/**
 * Reads a file of the front end, such as "js/util.js": from app/, or made from
 * its npm package for the files the build generates (js/icons.js and the rest).
 */
function appFile(relPath) {
  const generated = generatedFile(relPath);
  return generated ? generated.toString('utf8') : fs.readFileSync(path.join(APP, relPath), 'utf8');
}

/**
 * A jsdom window on the given markup. Script tags in the markup are not run:
 * tests load the scripts themselves, in the page's order, with loadScripts.
 * @param {object} [options]
 * @param {string} [options.html] the whole page; a bare body by default
 * @param {string} [options.page] the page's file name, for its address
 */
function openWindow({ html = '<!doctype html><html><body></body></html>', page = 'index.html' } = {}) {
  const dom = new JSDOM(html, { url: PAGE_URL + page, runScripts: 'outside-only', pretendToBeVisual: true });
  DOMS.set(dom.window, dom);
  return dom.window;
}

/** True for an app file written as an ES module (it imports or exports). */
function isModule(source) {
  return /^(?:import\s|import\(|export\s)/m.test(source);
}

/** The window that modules imported in this process see as their global scope. */
let installed = null;
/** Names already forwarded from Node's global scope to the installed window. */
const FORWARDED = new Set();

/**
 * Makes the window the global scope of the ES modules this process imports: each
 * name the window has (its properties, and the top-level names of the plain scripts
 * run in it) that Node's own global scope lacks is read from the window at the
 * moment a module reads it. Node keeps its own timers, events and URL: modules
 * that need the page's clock reach it as window.setTimeout. Node loads a module
 * once per process, so a test with two windows open at once sees the last one
 * installed.
 * @param {Window} window
 * @param {string[]} [names] top-level names of plain scripts, which are not window properties
 */
function installWindow(window, names = []) {
  installed = window;
  for (const name of [...Object.getOwnPropertyNames(window), ...names, 'window', 'self']) {
    if (FORWARDED.has(name) || name in globalThis) continue;
    FORWARDED.add(name);
    Object.defineProperty(globalThis, name, {
      configurable: true,
      get() {
        if (name === 'window' || name === 'self') return installed;
        return vm.runInContext(name, DOMS.get(installed).getInternalVMContext());
      },
    });
  }
}

/**
 * A module's export as the window's plain scripts call it: a function, or a
 * method of an exported object, runs with that window installed, so two windows
 * open in one test each see their own page (what a call leaves for later, such
 * as a listener, sees the window installed when it runs).
 */
function inWindow(window, value) {
  const scoped = (fn) => function (...args) {
    const before = installed;
    installed = window;
    try {
      return fn.apply(this, args);
    } finally {
      installed = before;
    }
  };
  if (typeof value === 'function') return /^class\b/.test(Function.prototype.toString.call(value)) ? value : scoped(value);
  if (!value || typeof value !== 'object' || Object.isFrozen(value)) return value;
  return new Proxy(value, { get(target, key, receiver) {
    const member = Reflect.get(target, key, receiver);
    return typeof member === 'function' ? scoped(member).bind(target) : member;
  } });
}

/** Each window's own copy of the app's modules, so module state never passes from one window to the next. */
const MODULE_DIRS = new WeakMap();
const MODULE_COPIES = [];
process.on('exit', () => { for (const dir of MODULE_COPIES) fs.rmSync(dir, { recursive: true, force: true }); });

/** The folder of the window's module copies: app/js's modules and its package.json, as they are now. */
function moduleDir(window) {
  if (MODULE_DIRS.has(window)) return MODULE_DIRS.get(window);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumevo-modules-'));
  MODULE_COPIES.push(dir);
  const copy = (from, to) => {
    for (const entry of fs.readdirSync(from, { withFileTypes: true })) {
      const source = path.join(from, entry.name);
      if (entry.isDirectory()) {
        if (entry.name !== 'vendor') copy(source, path.join(to, entry.name));
      } else if (entry.name === 'package.json' || (entry.name.endsWith('.js') && isModule(fs.readFileSync(source, 'utf8')))) {
        fs.mkdirSync(to, { recursive: true });
        fs.copyFileSync(source, path.join(to, entry.name));
      }
    }
  };
  copy(path.join(APP, 'js'), path.join(dir, 'js'));
  MODULE_DIRS.set(window, dir);
  return dir;
}

/**
 * Imports an app module for a window, the way the page's entry module does:
 * the window becomes the modules' global scope first, and the window has its
 * own instance of every module, as each page has.
 * @param {Window} window
 * @param {string} relPath such as "js/addresses.js"
 * @returns {object} the module's exports
 */
function importModule(window, relPath) {
  installWindow(window, PLAIN_NAMES.get(window) || []);
  return require(path.join(moduleDir(window), relPath));
}

/** The top-level names of the plain scripts run in each window, for installWindow. */
const PLAIN_NAMES = new WeakMap();

/** Names declared at the top level of a plain script: what it adds to the page's scope. */
function topLevelNames(source) {
  const names = [];
  const re = /^(?:const|let|var|class|(?:async\s+)?function\*?)\s+([A-Za-z_$][\w$]*)/gm;
  for (let m = re.exec(source); m; m = re.exec(source)) names.push(m[1]);
  return names.sort();
}

/**
 * Runs app scripts in the window, in order, and checks that each adds exactly the
 * globals it is meant to: declared names and window properties alike. An ES module
 * is imported instead (importModule), and the globals listed for it are the exports
 * that the page's compatibility module (js/globals.js) copies onto the window while
 * plain scripts or lessons still use them by name.
 * @param {Window} window
 * @param {Object<string, string[]>} scripts app path → the globals it owns
 */
function loadScripts(window, scripts) {
  for (const [relPath, globals] of Object.entries(scripts)) {
    const source = appFile(relPath);
    if (isModule(source)) {
      const exports = importModule(window, relPath);
      for (const name of globals) {
        // "* as Name" copies the whole module, as `import * as Name` does.
        const whole = /^\* as (\w+)$/.exec(name);
        assert.ok(whole || name in exports, `${relPath} exports ${name}`);
        if (whole) window[whole[1]] = Object.freeze(Object.fromEntries(Object.entries(exports).map(([k, v]) => [k, inWindow(window, v)])));
        else window[name] = inWindow(window, exports[name]);
      }
      continue;
    }
    const names = (PLAIN_NAMES.get(window) || []).concat(topLevelNames(source));
    PLAIN_NAMES.set(window, names);
    assert.deepEqual(topLevelNames(source), [...globals].sort(), `${relPath} declares only its own globals`);
    const before = new Set(Object.getOwnPropertyNames(window));
    // Run as a classic script (not eval) so top-level const and class are page-wide.
    new vm.Script(source, { filename: relPath }).runInContext(DOMS.get(window).getInternalVMContext());
    const added = Object.getOwnPropertyNames(window).filter((name) => !before.has(name));
    const stray = added.filter((name) => !globals.includes(name));
    assert.deepEqual(stray, [], `${relPath} leaves no stray window properties`);
    if (installed === window) installWindow(window, names);
  }
}

/** Lets promise callbacks of the page run to completion. */
async function settle() {
  for (let i = 0; i < 3; i++) await new Promise((resolve) => setImmediate(resolve));
}

/**
 * Replaces the window's timers and animation frames with a clock that only moves
 * when the test says so. Frames fall every 16 ms while one is requested.
 */
function installClock(window) {
  let now = 0;
  let seq = 0;
  const timers = new Map();
  const frames = new Map();
  const add = (fn, delay, repeat, args) => {
    const ms = Math.max(0, Number(delay) || 0);
    const id = ++seq;
    timers.set(id, { fn, at: now + ms, every: repeat ? Math.max(1, ms) : 0, args, order: id });
    return id;
  };
  window.setTimeout = (fn, delay, ...args) => add(fn, delay, false, args);
  window.setInterval = (fn, delay, ...args) => add(fn, delay, true, args);
  window.clearTimeout = (id) => { timers.delete(id); };
  window.clearInterval = (id) => { timers.delete(id); };
  window.requestAnimationFrame = (fn) => { frames.set(++seq, fn); return seq; };
  window.cancelAnimationFrame = (id) => { frames.delete(id); };

  const nextTimer = () => {
    let best = null;
    for (const [id, t] of timers) if (!best || t.at < best.t.at || (t.at === best.t.at && t.order < best.t.order)) best = { id, t };
    return best;
  };

  return {
    get now() { return now; },
    /** Moves time on by ms, running every timer and frame that falls due, in order. */
    async advance(ms) {
      const end = now + ms;
      await settle();
      for (;;) {
        const timer = nextTimer();
        const frameAt = frames.size ? (Math.floor(now / FRAME_MS) + 1) * FRAME_MS : Infinity;
        const timerAt = timer ? timer.t.at : Infinity;
        if (Math.min(frameAt, timerAt) > end) break;
        if (frameAt < timerAt) {
          now = frameAt;
          const batch = [...frames.values()];
          frames.clear();
          for (const fn of batch) fn(now);
        } else {
          now = timerAt;
          if (timer.t.every) { timer.t.at += timer.t.every; timer.t.order = ++seq; } else timers.delete(timer.id);
          timer.t.fn(...timer.t.args);
        }
        await settle();
      }
      now = end;
    },
    /** Runs exactly one animation frame. */
    frame() {
      const batch = [...frames.values()];
      frames.clear();
      for (const fn of batch) fn(now);
    },
  };
}

module.exports = { appFile, openWindow, loadScripts, importModule, installWindow, isModule, installClock, settle };
