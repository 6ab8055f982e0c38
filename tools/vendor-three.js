#!/usr/bin/env node
'use strict';
// Copies the three.js build the assistant's figure uses, with its licence, to
// js/vendor so it is embedded like any other page script.
//
//   node tools/vendor-three.js OUT_DIR    (the build passes <build>/generated/app)
const fs = require('fs');
const path = require('path');
const { runTool } = require('./generated');

const PACKAGE = path.join(__dirname, '..', 'node_modules', 'three');

/** Path in the package → path under app/. */
const COPIES = [
  ['build/three.min.js', 'js/vendor/three.min.js'],
  ['LICENSE', 'js/vendor/three.LICENSE.txt'],
];

/**
 * The files this tool makes, by their path under app/.
 * @returns {Map<string, Buffer>}
 */
function files() {
  return new Map(COPIES.map(([from, to]) => [to, fs.readFileSync(path.join(PACKAGE, from))]));
}

module.exports = { files };

if (require.main === module) runTool('vendor-three', files);
