'use strict';
// Every slide of the sample lessons, at every build and with its quick checks
// answered, stays inside its 1280 x 720 page: on a projector whatever runs off
// the edge or is cut inside its box is simply lost to the class. Chromium is
// driven directly over a small file server, so no lumevo host is needed.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { generatedFile } = require('../../tools/generated');

const ROOT = path.resolve(__dirname, '..', '..');
const APP = path.join(ROOT, 'app');
const SUBJECTS = path.join(ROOT, 'lessons', 'subjects');
const CHROMIUM = process.env.LUMEVO_CHROMIUM || '/usr/lib/chromium/chromium';
const SLIDE = { width: 1280, height: 720 };
/* global Presenter -- the fit page's module names it on the window */

/** Sub-pixel rounding of borders and line boxes is no overflow a class could see. */
const SLACK = 1;

const TYPES = {
  '.css': 'text/css', '.js': 'text/javascript', '.html': 'text/html', '.json': 'application/json',
  '.webp': 'image/webp', '.png': 'image/png', '.svg': 'image/svg+xml', '.woff2': 'font/woff2',
};

/**
 * The slides window's lesson model and the sample lessons it lists, as plain scripts, then
 * the presenter's module, which the page names on the window for the measuring code.
 */
function pageMarkup() {
  const manifest = JSON.parse(fs.readFileSync(path.join(ROOT, 'lessons', 'manifest.json'), 'utf8'));
  const lessons = manifest.load.audience.filter((e) => e.kind === 'script').map((e) => e.path);
  const scripts = ['js/icons.js', 'js/util.js', 'js/slides.js', ...lessons];
  return '<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Slides fit</title>' +
    '<link rel="stylesheet" href="css/app.css">' +
    '<style>body { margin: 0; } #frame { position: absolute; left: 0; top: 0; width: 1280px; height: 720px; }</style>' +
    '</head><body><div id="frame"></div>' +
    scripts.map((s) => `<script src="${s}"></script>`).join('') +
    '<script type="module">import { Presenter } from "./js/presenter.js"; window.Presenter = Presenter;</script>' +
    '</body></html>';
}

/** Lesson files under /subjects/ as the host serves them, the rest from the app folder. */
function startServer() {
  const page = pageMarkup();
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (url === '/' || url === '/fit.html') {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      res.end(page);
      return;
    }
    const generated = generatedFile(url.slice(1));
    if (generated) {
      res.writeHead(200, { 'content-type': `${TYPES[path.extname(url)] || 'text/plain'}; charset=utf-8` });
      res.end(generated);
      return;
    }
    const [base, rest] = url.startsWith('/subjects/') ? [SUBJECTS, url.slice('/subjects/'.length)] : [APP, url.slice(1)];
    const file = path.resolve(base, rest);
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const type = TYPES[path.extname(file)] || 'application/octet-stream';
    res.writeHead(200, { 'content-type': type.startsWith('text/') ? type + '; charset=utf-8' : type });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

/**
 * Runs in the page: draws each slide of one deck with the presenter's own frame,
 * walks its builds (and answers its quick checks at the end) and lists what
 * leaves the page or is cut off inside its own box.
 */
async function measureDeck({ id, size, slack }) {
  const deck = DECKS[id];
  const frame = document.getElementById('frame');
  const proto = Presenter.prototype;
  const found = [];

  const describe = (el) => {
    const cls = typeof el.className === 'string' && el.className.trim() ? '.' + el.className.trim().split(/\s+/).join('.') : '';
    const text = (el.textContent || el.getAttribute('aria-label') || '').replace(/\s+/g, ' ').trim();
    return el.tagName.toLowerCase() + cls + (text ? ` "${text.length > 40 ? text.slice(0, 39) + '…' : text}"` : '');
  };
  const clipsAt = (el) => {
    const style = getComputedStyle(el);
    return style.overflowX !== 'visible' || style.overflowY !== 'visible';
  };
  const ownText = (el) => [...el.childNodes].some((n) => n.nodeType === 3 && n.nodeValue.trim());

  function check(slide, state) {
    const page = slide.getBoundingClientRect();
    const head = slide.querySelector(':scope > .sl-head');
    const headBottom = head ? head.getBoundingClientRect().bottom : -Infinity;
    const faulty = new Set();
    const faults = [];
    for (const el of slide.querySelectorAll('*')) {
      if (el.closest('svg') && el.tagName.toLowerCase() !== 'svg') continue;
      let parent = el.parentElement;
      while (parent && parent !== slide && !faulty.has(parent)) parent = parent.parentElement;
      if (parent !== slide) continue;
      if (!el.checkVisibility({ opacityProperty: true, visibilityProperty: true })) continue;
      const r = el.getBoundingClientRect();
      // A label kept for screen readers only is a 1 px box by design.
      if (r.width <= 1 || r.height <= 1) continue;
      // What an ancestor crops on purpose (a close-up of a picture) is not seen.
      let { left, top, right, bottom } = r;
      for (let a = el.parentElement; a && a !== slide; a = a.parentElement) {
        if (!clipsAt(a)) continue;
        const c = a.getBoundingClientRect();
        left = Math.max(left, c.left); top = Math.max(top, c.top);
        right = Math.min(right, c.right); bottom = Math.min(bottom, c.bottom);
      }
      if (right - left < 1 || bottom - top < 1) continue;
      const out = [];
      if (left < page.left - slack) out.push(`left ${Math.round(left - page.left)}`);
      if (top < page.top - slack) out.push(`top ${Math.round(top - page.top)}`);
      if (right > page.right + slack) out.push(`right ${Math.round(right - page.left)} > ${size.width}`);
      if (bottom > page.bottom + slack) out.push(`bottom ${Math.round(bottom - page.top)} > ${size.height}`);
      const inBody = el.closest('.sl-body') && !el.closest('.look-bleed');
      if (inBody && top < headBottom - slack) out.push(`top ${Math.round(top - page.top)} runs into the heading`);
      if (clipsAt(el) && ownText(el)) {
        if (el.scrollHeight > el.clientHeight + slack) out.push(`text cut: ${el.scrollHeight} px in ${el.clientHeight}`);
        if (el.scrollWidth > el.clientWidth + slack) out.push(`text cut: ${el.scrollWidth} px wide in ${el.clientWidth}`);
      }
      // The quick check is laid out for choices of two lines at most.
      if (el.matches('.qz-choice > span:not(.letter)')) {
        const lines = Math.round(r.height / parseFloat(getComputedStyle(el).lineHeight));
        if (lines > 2) out.push(`a choice of ${lines} lines`);
      }
      if (out.length) {
        faulty.add(el);
        faults.push(`${describe(el)} (${out.join(', ')}; ${state})`);
      }
    }
    return faults;
  }

  for (let i = 0; i < deck.slides.length; i += 1) {
    frame.innerHTML = proto.slideMarkup.call({ deck }, i);
    const slide = frame.firstElementChild;
    Presenter.keepUnitsTogether(slide);
    // A picture without its size yet would lay the slide out smaller than it is.
    await Promise.all([...slide.querySelectorAll('img')].map((img) => img.decode().catch(() => {})));
    const steps = proto.countSteps.call(null, slide);
    const seen = new Set();
    const report = (faults) => {
      for (const fault of faults) {
        const key = fault.replace(/; [^;]*\)$/, '');
        if (seen.has(key)) continue;
        seen.add(key);
        found.push(`${id} slide ${i + 1} "${deck.slides[i].title}": ${fault}`);
      }
    };
    for (let at = 0; at <= steps; at += 1) {
      proto.buildTo.call(null, slide, at);
      report(check(slide, steps ? `build ${at} of ${steps}` : 'shown'));
    }
    const quizzes = slide.querySelectorAll('.quiz');
    if (quizzes.length) {
      for (const quiz of quizzes) {
        const wrong = quiz.querySelector('.qz-choice:not([data-correct])') || quiz.querySelector('.qz-choice');
        if (wrong) proto.answer.call(null, wrong);
      }
      report(check(slide, 'answered'));
    }
  }
  frame.innerHTML = '';
  return found;
}

let server;
let browser;
let page;
const errors = [];

before(async () => {
  server = await startServer();
  browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox', '--headless'] });
  const context = await browser.newContext({ viewport: SLIDE, reducedMotion: 'reduce' });
  page = await context.newPage();
  page.on('pageerror', (err) => errors.push(err.message));
  page.on('response', (res) => { if (res.status() >= 400) errors.push(`${res.status()} ${res.url()}`); });
  await page.goto(`http://127.0.0.1:${server.address().port}/fit.html`);
  await page.evaluate(() => document.fonts.ready);
  await page.waitForFunction(() => typeof window.Presenter === 'function');
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
});

test('the sample lessons load into the slides page without an error', async () => {
  const decks = await page.evaluate(() => Object.keys(DECKS).length);
  assert.deepEqual(errors, []);
  assert.ok(decks > 0, 'no deck registered');
});

test('every slide of every sample deck, at every build and answered, fits its 1280 by 720 page', async () => {
  const ids = await page.evaluate(() => Object.keys(DECKS));
  const found = [];
  for (const id of ids) found.push(...await page.evaluate(measureDeck, { id, size: SLIDE, slack: SLACK }));
  assert.equal(found.length, 0, `${found.length} slide parts do not fit:\n${found.join('\n')}`);
});
