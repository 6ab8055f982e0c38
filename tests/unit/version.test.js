'use strict';
// The version is held by the project() line of the top CMakeLists.txt; the
// npm files that also carry one must say the same, or a release would ship
// with two numbers.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const ROOT = path.resolve(__dirname, '..', '..');
const read = (name) => fs.readFileSync(path.join(ROOT, name), 'utf8');

test('package.json and its lock carry the version the build is made with', async () => {
  const built = /project\(lumevo VERSION (\d+\.\d+\.\d+)/.exec(read('CMakeLists.txt'));
  assert.ok(built, 'the top CMakeLists.txt names the version in project()');
  const lock = JSON.parse(read('package-lock.json'));
  assert.deepEqual(
    [JSON.parse(read('package.json')).version, lock.version, lock.packages[''].version],
    [built[1], built[1], built[1]]);
});
