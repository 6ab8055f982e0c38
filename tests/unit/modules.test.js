'use strict';
// How the pages' modules meet the plain scripts and the tests: the
// compatibility copies, the name check's declarations of them, and the tests'
// namespace that nothing in the app may read.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const APP = path.join(__dirname, '..', '..', 'app');

test('the name check declares exactly the names the compatibility module copies', () => {
  const globals = fs.readFileSync(path.join(APP, 'js', 'globals.js'), 'utf8');
  const copied = /Object\.assign\(window, \{([\s\S]*?)\}\);/.exec(globals)[1]
    .replace(/\/\/.*$/gm, '').split(',').map((name) => name.trim()).filter(Boolean).sort();
  const declared = [...fs.readFileSync(path.join(__dirname, '..', '..', 'tools', 'pages.d.ts'), 'utf8')
    .matchAll(/^declare var (\w+)/gm)].map((m) => m[1]).filter((name) => !['THREE', 'COVERS'].includes(name)).sort();
  assert.deepEqual(declared, copied);
});

test('nothing in the app reads the tests\' namespace', () => {
  const files = (d) => fs.readdirSync(d, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? (e.name === 'vendor' ? [] : files(path.join(d, e.name))) : e.name.endsWith('.js') ? [path.join(d, e.name)] : []);
  // The product's name is in many texts and comments; code that reads the namespace is not.
  const code = (text) => text.replace(/\/\*[\s\S]*?\*\/|\/\/.*$/gm, '')
    .replace(/'(?:\\.|[^'\\\n])*'|"(?:\\.|[^"\\\n])*"|`(?:\\.|[^`\\])*`/g, '""');
  const readers = files(APP).filter((file) => !file.endsWith(path.join('js', 'lumevo.js')) &&
    /\bLumevo\b/.test(code(fs.readFileSync(file, 'utf8'))));
  assert.deepEqual(readers.map((f) => path.relative(APP, f)), []);
});
