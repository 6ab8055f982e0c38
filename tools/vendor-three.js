#!/usr/bin/env node
'use strict';
// Copies the three.js build the assistant's figure uses, with its licence, into
// app/js/vendor so it is embedded like any other page script.
const fs = require('fs');
const path = require('path');

const ROOT = path.resolve(__dirname, '..');
const PACKAGE = path.join(ROOT, 'node_modules', 'three');
const VENDOR = path.join(ROOT, 'app', 'js', 'vendor');

const COPIES = [
  ['build/three.min.js', 'three.min.js'],
  ['LICENSE', 'three.LICENSE.txt'],
];

try {
  fs.mkdirSync(VENDOR, { recursive: true });
  for (const [from, to] of COPIES) {
    fs.copyFileSync(path.join(PACKAGE, from), path.join(VENDOR, to));
  }
  const version = require(path.join(PACKAGE, 'package.json')).version;
  console.log(`three ${version}: copied into ${path.relative(ROOT, VENDOR)}`);
} catch (err) {
  console.error(`vendor-three: ${err.message}`);
  process.exit(1);
}
