'use strict';
// How the pages' modules meet the plain scripts and the tests: what lessons
// still call on the global object, the pages' plain scripts and entry modules,
// and the tests' namespace that nothing in the app may read.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const APP = path.join(__dirname, '..', '..', 'app');

test('the global object carries exactly the module exports that lesson files call', async () => {
  const globals = fs.readFileSync(path.join(APP, 'js', 'globals.js'), 'utf8');
  const copied = /Object\.assign\(window, \{([\s\S]*?)\}\);/.exec(globals)[1]
    .replace(/\/\/.*$/gm, '').split(',').map((name) => name.trim()).filter(Boolean).sort();
  const files = (d, ext) => fs.readdirSync(d, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? (e.name === 'vendor' ? [] : files(path.join(d, e.name), ext)) : e.name.endsWith(ext) ? [path.join(d, e.name)] : []);
  const exported = new Set(files(path.join(APP, 'js'), '.js').flatMap((file) =>
    [...fs.readFileSync(file, 'utf8').matchAll(/^export (?:const|let|var|class|(?:async )?function\*?) ([A-Za-z_$][\w$]*)/gm)].map((m) => m[1])));
  const lessons = files(path.join(APP, '..', 'lessons'), '.js').map((file) => fs.readFileSync(file, 'utf8')).join('\n');
  const called = [...exported].filter((name) => new RegExp(`\\b${name.replace(/\$/g, '\\$')}\\s*\\(`).test(lessons)).sort();
  assert.deepEqual(copied, called);
});

test('each page runs the lesson model as plain scripts and everything else from one entry module', async () => {
  const LESSON_MODEL = ['js/icons.js', 'js/util.js', 'js/slides.js', 'js/figure.js', 'content-index.js', 'content-audience.js'];
  for (const [page, entry] of [['index.html', 'js/main.js'], ['launch.html', 'js/main-launch.js'], ['audience.html', 'js/main-audience.js']]) {
    const html = fs.readFileSync(path.join(APP, page), 'utf8');
    const tags = [...html.matchAll(/<script\b([^>]*)><\/script>/g)].map((m) => m[1]);
    const modules = tags.filter((t) => /type="module"/.test(t)).map((t) => /src="([^"]+)"/.exec(t)[1]);
    const plain = tags.filter((t) => !/type="module"/.test(t)).map((t) => /src="([^"]+)"/.exec(t)[1]);
    assert.deepEqual(modules, [entry], page);
    assert.deepEqual(plain.filter((src) => !LESSON_MODEL.includes(src)), [], page);
  }
});

test('nothing in the app reads the tests\' namespace', async () => {
  const files = (d) => fs.readdirSync(d, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? (e.name === 'vendor' ? [] : files(path.join(d, e.name))) : e.name.endsWith('.js') ? [path.join(d, e.name)] : []);
  // The product's name is in many texts and comments; code that reads the namespace is not.
  const code = (text) => text.replace(/\/\*[\s\S]*?\*\/|\/\/.*$/gm, '')
    .replace(/'(?:\\.|[^'\\\n])*'|"(?:\\.|[^"\\\n])*"|`(?:\\.|[^`\\])*`/g, '""');
  const readers = files(APP).filter((file) => !file.endsWith(path.join('js', 'lumevo.js')) &&
    /\bLumevo\b/.test(code(fs.readFileSync(file, 'utf8'))));
  assert.deepEqual(readers.map((f) => path.relative(APP, f)), []);
});

test('a module export named like a browser global is imported wherever it is used', async () => {
  // The browser's own Navigator (or any global of the same name) would stand in silently for a missing import.
  const { JSDOM } = require('jsdom');
  const { window } = new JSDOM('');
  const files = (d) => fs.readdirSync(d, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? (e.name === 'vendor' ? [] : files(path.join(d, e.name))) : e.name.endsWith('.js') ? [path.join(d, e.name)] : []);
  const sources = new Map(files(path.join(APP, 'js')).map((file) => [file, fs.readFileSync(file, 'utf8')]));
  const shadowing = [...sources.values()].flatMap((text) => [...text.matchAll(/^export (?:const|let|var|class|function) (\w+)/gm)]
    .map((m) => m[1])).filter((name) => name in window);
  assert.ok(shadowing.includes('Navigator'), 'the check sees the one name known to shadow a global');
  for (const name of shadowing) {
    for (const [file, text] of sources) {
      const owns = new RegExp(`^export (?:const|let|var|class|function) ${name}\\b`, 'm').test(text);
      const uses = new RegExp(`\\b${name}\\.`).test(text.replace(/\/\/.*$|\/\*[\s\S]*?\*\//gm, ''));
      const imports = new RegExp(`^import \\{[^}]*\\b${name}\\b[^}]*\\} from`, 'm').test(text);
      if (uses && !owns) assert.ok(imports, `${path.relative(APP, file)} uses ${name} without importing it`);
    }
  }
});
