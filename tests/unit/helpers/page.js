'use strict';
// Loads the app's page scripts into a jsdom window the way the pages do, with a
// hand-driven clock so timed page behaviour is tested without waiting. Plain
// scripts and ES modules alike run inside the window's own realm: modules
// through Node's vm modules, linked by their relative addresses.
const fs = require('node:fs');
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

/** Each window's module map, app path → module record: every page has its own instances, as in the browser. */
const MODULES = new WeakMap();

/** A module's text: from app/, generated, or the version module the host writes. */
function moduleSource(relPath) {
  if (relPath === 'app-version.js') {
    const { version } = JSON.parse(fs.readFileSync(path.join(APP, '..', 'package.json'), 'utf8'));
    return `export const LUMEVO_VERSION = ${JSON.stringify(version)};\n`;
  }
  return appFile(relPath);
}

/** The app path a module specifier names, relative to the importing module's address. */
function resolveModule(fromUrl, specifier) {
  const url = new URL(specifier, fromUrl);
  if (!url.href.startsWith(PAGE_URL)) throw new Error(`${specifier} (from ${fromUrl}): a page imports only the app's own files`);
  return url.pathname.slice(1);
}

/** The window's record of one module, made on first use inside the window's own realm. */
function moduleRecord(window, relPath) {
  let records = MODULES.get(window);
  if (!records) MODULES.set(window, (records = new Map()));
  if (records.has(relPath)) return records.get(relPath);
  const url = PAGE_URL + relPath;
  const record = new vm.SourceTextModule(moduleSource(relPath), {
    identifier: url,
    context: DOMS.get(window).getInternalVMContext(),
    initializeImportMeta(meta) { meta.url = url; },
    importModuleDynamically: (specifier) => linked(window, resolveModule(url, specifier)),
  });
  records.set(relPath, record);
  return record;
}

/** A module linked and run with everything it imports, as the page's module loader does. */
async function linked(window, relPath) {
  const record = moduleRecord(window, relPath);
  if (record.status === 'unlinked') {
    await record.link((specifier, referrer) => moduleRecord(window, resolveModule(referrer.identifier, specifier)));
  }
  if (record.status === 'linked') await record.evaluate();
  if (record.status === 'errored') throw record.error;
  return record;
}

/**
 * Imports an app module into a window, the way the page's entry module does:
 * the module and what it imports run in the window's own realm (its globals,
 * timers and plain scripts' names), once per window.
 * Node runs these with --experimental-vm-modules (the test command passes it).
 * @param {Window} window
 * @param {string} relPath such as "js/addresses.js"
 * @returns {Promise<object>} the module's exports
 */
async function importModule(window, relPath) {
  if (typeof vm.SourceTextModule !== 'function') throw new Error('page tests need node --experimental-vm-modules');
  return (await linked(window, relPath)).namespace;
}

/**
 * The live export of that name from the modules the window has loaded: the
 * object its importers hold, so a test that changes a member changes it for them.
 * @param {Window} window
 * @param {string} name
 * @returns {*} undefined when no loaded module exports it
 */
function loadedExport(window, name) {
  for (const record of (MODULES.get(window) || new Map()).values()) {
    if (record.status === 'evaluated' && Object.prototype.hasOwnProperty.call(record.namespace, name)) return record.namespace[name];
  }
  return undefined;
}

/**
 * Puts stand-ins over members of the window's modules: the script declares
 * `var Name = {...}` for an exported object (its members replace the real
 * ones, which every importer sees) or `var Name = class {...}` for an exported
 * class (its methods replace the real class's). An exported function cannot
 * be stood in for: importers hold the function itself.
 * @param {Window} window
 * @param {string} script
 */
function standIn(window, script) {
  const names = [...script.matchAll(/^\s*var\s+([A-Za-z_$][\w$]*)\s*=/gm)].map((m) => m[1]);
  const made = window.eval(`(() => {\n${script}\n;return { ${names.join(', ')} };\n})()`);
  for (const [name, value] of Object.entries(made)) {
    const real = loadedExport(window, name);
    if (real === undefined) {
      window[name] = value;
    } else if (typeof real === 'function' && /^class\b/.test(window.Function.prototype.toString.call(real))) {
      for (const key of Object.getOwnPropertyNames(value.prototype)) {
        if (key !== 'constructor') Object.defineProperty(real.prototype, key, Object.getOwnPropertyDescriptor(value.prototype, key));
      }
    } else if (real && typeof real === 'object' && value && typeof value === 'object') {
      Object.defineProperties(real, Object.getOwnPropertyDescriptors(value));
    } else {
      throw new Error(`${name}: a module's function export cannot be stood in for`);
    }
  }
}

/** Names declared (or exported) at the top level of a file, sorted: what a plain script adds to the page's scope. */
function topLevelNames(source) {
  const names = [];
  const re = /^(?:export\s+)?(?:const|let|var|class|(?:async\s+)?function\*?)\s+([A-Za-z_$][\w$]*)/gm;
  for (let m = re.exec(source); m; m = re.exec(source)) names.push(m[1]);
  return names.sort();
}

/**
 * Runs app scripts in the window, in order, and checks that each adds exactly the
 * globals it is meant to: declared names and window properties alike. An ES module
 * is imported instead (importModule), and the names listed for it are exports the
 * test reads from the window by name: they are copied there for the test alone
 * ("* as Name" copies the whole module, as `import * as Name` does).
 * Plain scripts before the first module run at once; the promise settles when all have run.
 * @param {Window} window
 * @param {Object<string, string[]>} scripts app path → the globals it owns
 * @returns {Promise<void>}
 */
async function loadScripts(window, scripts) {
  for (const [relPath, globals] of Object.entries(scripts)) {
    const source = appFile(relPath);
    if (isModule(source)) {
      const exports = await importModule(window, relPath);
      const own = topLevelNames(source);
      for (const name of globals) {
        const whole = /^\* as (\w+)$/.exec(name);
        if (whole) {
          window[whole[1]] = exports;
        } else if (name in exports) {
          window[name] = exports[name];
        } else {
          // A list made from the file's declarations also names what the module keeps to itself.
          assert.ok(own.includes(name), `${relPath} exports ${name}`);
        }
      }
      continue;
    }
    assert.deepEqual(topLevelNames(source), [...globals].sort(), `${relPath} declares only its own globals`);
    const before = new Set(Object.getOwnPropertyNames(window));
    // Run as a classic script (not eval) so top-level const and class are page-wide.
    new vm.Script(source, { filename: relPath }).runInContext(DOMS.get(window).getInternalVMContext());
    const added = Object.getOwnPropertyNames(window).filter((name) => !before.has(name));
    const stray = added.filter((name) => !globals.includes(name));
    assert.deepEqual(stray, [], `${relPath} leaves no stray window properties`);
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

module.exports = { appFile, openWindow, loadScripts, importModule, loadedExport, standIn, isModule, topLevelNames, installClock, settle };
