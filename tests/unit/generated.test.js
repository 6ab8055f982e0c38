'use strict';
// The front-end files made from npm packages: the build declares them in
// cmake/front_end.cmake and runs the tools into its own folder; the page tests
// take them from tools/generated.js. Both must give the same files.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');
const { GENERATED_FILES, generatedFile } = require('../../tools/generated');

const ROOT = path.join(__dirname, '..', '..');
const TOOLS = ['make-icons', 'vendor-three', 'make-sources'];

/** Paths of every file below root, with "/" between folders. */
function filesUnder(root, dir = root) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const full = path.join(dir, e.name);
    return e.isDirectory() ? filesUnder(root, full) : [path.relative(root, full).split(path.sep).join('/')];
  });
}

test('the build declares exactly the files the tools make', async () => {
  const cmake = fs.readFileSync(path.join(ROOT, 'cmake', 'front_end.cmake'), 'utf8');
  const listed = /set\(LUMEVO_GENERATED_APP_FILES\s+([^)]*)\)/.exec(cmake);
  assert.ok(listed, 'cmake/front_end.cmake sets LUMEVO_GENERATED_APP_FILES');
  assert.deepEqual(listed[1].trim().split(/\s+/).sort(), [...GENERATED_FILES].sort());
});

test('the tools write into the folder they are given exactly what the page tests read', async () => {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'lumevo-generated-'));
  try {
    for (const tool of TOOLS) execFileSync(process.execPath, [path.join(ROOT, 'tools', `${tool}.js`), out], { stdio: 'pipe' });
    assert.deepEqual(filesUnder(out).sort(), [...GENERATED_FILES].sort());
    for (const relPath of GENERATED_FILES) {
      assert.ok(fs.readFileSync(path.join(out, relPath)).equals(generatedFile(relPath)), relPath);
    }
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
  assert.equal(generatedFile('js/util.js'), null, 'a file kept in app/ is not generated');
});

test('a tool given no folder stops with its usage and writes nothing', async () => {
  for (const tool of TOOLS) {
    const run = spawnSync(process.execPath, [path.join(ROOT, 'tools', `${tool}.js`)], { encoding: 'utf8' });
    assert.equal(run.status, 2, tool);
    assert.match(run.stderr, /usage: node tools\/.*OUT_DIR/, tool);
  }
});
