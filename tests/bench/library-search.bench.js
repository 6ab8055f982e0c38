'use strict';
// All documents' first search over the sample subject fbo, in headless Chromium
// over a small file server (no lumevo host): the place opens on the subject, the
// teacher types a word, and the search that follows the pause is timed in the
// page's own clock. Each round is a fresh page, so nothing is kept from the last.
// - typed: the search a second after the subject opened, as a teacher types;
// - at once: the search straight after the subject opened, before any idle time;
// - indexed: from the subject opened to every document's text kept, and the
//   longest stretch the indexing held the page meanwhile.
// Run: node tests/bench/library-search.bench.js [rounds] [--rev REV] [--no-idle]
// (for a before figure: --rev serves app/js/library.js as it was at a git revision,
// --no-idle takes requestIdleCallback away, so every text waits for the search)

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { chromium } = require('playwright-core');
const { generatedFile } = require('../../tools/generated');

const ROOT = path.resolve(__dirname, '..', '..');
const APP = path.join(ROOT, 'app');
const SUBJECTS = path.join(ROOT, 'lessons', 'subjects');
const CHROMIUM = process.env.LUMEVO_CHROMIUM || '/usr/lib/chromium/chromium';
const args = process.argv.slice(2);
const ROUNDS = Number(args.find((a) => /^\d+$/.test(a))) || 7;
const REV = args.includes('--rev') ? args[args.indexOf('--rev') + 1] : null;
const NO_IDLE = args.includes('--no-idle');
/** A word found in many of fbo's documents, so the search also marks and counts. */
const QUERY = 'guest';

const TYPES = { '.css': 'text/css', '.js': 'text/javascript', '.html': 'text/html', '.json': 'application/json',
  '.webp': 'image/webp', '.png': 'image/png', '.svg': 'image/svg+xml', '.woff2': 'font/woff2' };

/** The lesson model, the main page's lessons, and the place itself as a module the bench reaches. */
function pageMarkup() {
  const manifest = JSON.parse(fs.readFileSync(path.join(ROOT, 'lessons', 'manifest.json'), 'utf8'));
  const lessons = manifest.load.index.filter((e) => e.kind === 'script').map((e) => e.path);
  const scripts = ['js/icons.js', 'js/util.js', 'js/slides.js', 'js/figure.js', ...lessons];
  return '<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Search bench</title>' +
    '<link rel="stylesheet" href="css/app.css"><link rel="stylesheet" href="css/pages.css"></head>' +
    '<body><section id="handouts" style="height: 760px"></section>' +
    scripts.map((s) => `<script src="${s}"></script>`).join('') +
    '<script type="module">import "./js/globals.js"; import { Library } from "./js/library.js";' +
    ' window.benchLibrary = () => new Library(document.getElementById("handouts"));</script></body></html>';
}

function startServer() {
  const page = pageMarkup();
  const library = REV ? execFileSync('git', ['show', `${REV}:app/js/library.js`], { cwd: ROOT }) : null;
  const send = (res, type, body) => {
    res.writeHead(200, { 'content-type': `${type}; charset=utf-8` });
    res.end(body);
  };
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (url === '/' || url === '/bench.html') return send(res, 'text/html', page);
    if (library && url === '/js/library.js') return send(res, 'text/javascript', library);
    // The host writes the version module; About is not measured here.
    if (url === '/app-version.js') return send(res, 'text/javascript', 'export const LUMEVO_VERSION = "bench";\n');
    const generated = generatedFile(url.slice(1));
    if (generated) return send(res, TYPES[path.extname(url)] || 'text/plain', generated);
    const [base, rest] = url.startsWith('/subjects/') ? [SUBJECTS, url.slice('/subjects/'.length)] : [APP, url.slice(1)];
    const file = path.resolve(base, rest);
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      if (process.env.BENCH_DEBUG) console.error('404', url);
      res.writeHead(404);
      return res.end();
    }
    const type = TYPES[path.extname(file)] || 'application/octet-stream';
    res.writeHead(200, { 'content-type': type.startsWith('text/') ? type + '; charset=utf-8' : type });
    return fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

/** Runs in the page: opens fbo, waits `wait` ms, then times the search a typed query starts. */
async function firstSearch({ query, wait }) {
  const lib = window.benchLibrary();
  const docs = SUBJECTS.fbo.docs().length;
  // The longest task while the place sits idle: what a key stroke could wait behind.
  let longest = 0;
  let since = Infinity;
  const watch = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (entry.startTime > since) longest = Math.max(longest, entry.duration);
  });
  watch.observe({ type: 'longtask' });
  const opened = performance.now();
  lib.open('fbo');
  since = performance.now();
  let indexed = null;
  const poll = () => {
    if (lib.texts.size >= docs) indexed = performance.now() - opened;
    else setTimeout(poll, 5);
  };
  poll();
  await new Promise((resolve) => setTimeout(resolve, wait));
  const search = lib.search.bind(lib);
  let ms = 0;
  const done = new Promise((resolve) => {
    lib.search = () => {
      const start = performance.now();
      search();
      ms = performance.now() - start;
      resolve();
    };
  });
  const box = document.querySelector('.lb-query');
  box.value = query;
  box.dispatchEvent(new Event('input', { bubbles: true }));
  await done;
  watch.disconnect();
  const pending = !!(navigator.scheduling && navigator.scheduling.isInputPending);
  return { ms, docs, note: document.querySelector('.lb-search-note').textContent, indexed, longest, pending };
}

function median(values) {
  const sorted = values.filter((v) => v !== null).sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : null;
}

async function main() {
  const server = await startServer();
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox'] });
  const url = `http://127.0.0.1:${server.address().port}/bench.html`;
  try {
    const figures = {};
    for (const [name, wait] of [['typed', 1000], ['at once', 0]]) {
      const runs = [];
      for (let i = 0; i < ROUNDS; i++) {
        const page = await browser.newPage({ viewport: { width: 1366, height: 800 } });
        if (NO_IDLE) await page.addInitScript(() => { window.requestIdleCallback = undefined; });
        page.on('pageerror', (err) => console.error('page error:', err.message));
        page.on('console', (m) => { if (m.type() === 'error') console.error('page:', m.text()); });
        await page.goto(url);
        await page.waitForFunction(() => typeof window.benchLibrary === 'function' && typeof SUBJECTS === 'object' && !!SUBJECTS.fbo,
          null, { timeout: 180000 });
        runs.push(await page.evaluate(firstSearch, { query: QUERY, wait }));
        await page.close();
      }
      figures[name] = runs;
    }
    const typed = figures.typed;
    console.log(`library.js: ${REV ? 'at ' + REV : 'working tree'}${NO_IDLE ? ', no idle callbacks' : ''}; fbo: ${typed[0].docs} documents; ` +
      `"${QUERY}": ${typed[0].note}; ${ROUNDS} rounds, median`);
    for (const [name, runs] of Object.entries(figures)) {
      console.log(`  first search, ${name.padEnd(7)} ${median(runs.map((r) => r.ms)).toFixed(1)} ms ` +
        `(worst ${Math.max(...runs.map((r) => r.ms)).toFixed(1)} ms)`);
    }
    const indexed = median(typed.map((r) => r.indexed));
    console.log(`  every text kept after ${indexed === null ? 'the search only' : indexed.toFixed(0) + ' ms idle'}; ` +
      `longest task (over 50 ms) between opening and the search ${median(typed.map((r) => r.longest)).toFixed(0)} ms` +
      (typed[0].pending ? '' : '; no isInputPending, so slices are short'));
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
