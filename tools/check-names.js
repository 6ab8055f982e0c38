'use strict';
// The page scripts' name check: TypeScript reads every page script and module
// (and the generated ones) the way the main page loads them, and the check fails
// on a name that nothing declares or imports, such as a misspelt global or an
// import that is not exported. TypeScript's other findings (types the scripts do
// not declare) are not failures yet: only the names are.
// Run: node tools/check-names.js

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { generatedFile } = require('./generated');

const ROOT = path.resolve(__dirname, '..');
/** Cannot find name; cannot find name, did you mean; module has no exported member; used before its declaration; no such module; assigning to an import; importing what a module keeps to itself. */
const NAME_ERRORS = new Set(['TS2304', 'TS2552', 'TS2305', 'TS2614', 'TS2448', 'TS2307', 'TS2632', 'TS2539', 'TS2459', 'TS2460']);

function scriptsUnder(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const full = path.join(dir, e.name);
    if (e.isDirectory()) return e.name === 'vendor' ? [] : scriptsUnder(full);
    return e.name.endsWith('.js') ? [full] : [];
  });
}

const made = fs.mkdtempSync(path.join(os.tmpdir(), 'lumevo-names-'));
try {
  // The generated files and the version module the host serves stand beside
  // app/ (rootDirs), so the modules' relative imports of them resolve.
  const version = JSON.parse(fs.readFileSync(path.join(ROOT, 'package.json'), 'utf8')).version;
  const generated = [['js/icons.js', generatedFile('js/icons.js')], ['js/assistant/sources.js', generatedFile('js/assistant/sources.js')],
    ['app-version.js', `export const LUMEVO_VERSION = ${JSON.stringify(version)};\n`]].map(([rel, bytes]) => {
    const file = path.join(made, rel);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, bytes);
    return file;
  });
  const files = [...scriptsUnder(path.join(ROOT, 'app', 'js')), path.join(ROOT, 'app', 'launch.js'), ...generated,
    path.join(__dirname, 'pages.d.ts')];
  // rootDirs is taken only from a project file, so the options go in one.
  const project = path.join(made, 'tsconfig.json');
  fs.writeFileSync(project, JSON.stringify({
    compilerOptions: {
      allowJs: true, checkJs: true, noEmit: true, strict: false, target: 'es2022', module: 'es2022',
      moduleResolution: 'bundler', lib: ['es2022', 'dom', 'dom.iterable'], skipLibCheck: true,
      rootDirs: [path.join(ROOT, 'app'), made],
    },
    files,
  }));
  let out = '';
  try {
    execFileSync(path.join(ROOT, 'node_modules', '.bin', 'tsc'), ['--project', project, '--pretty', 'false'],
      { encoding: 'utf8', cwd: ROOT });
  } catch (err) {
    out = String(err.stdout || '') + String(err.stderr || '');
  }
  // A finding about a file names the file first; anything else (a bad option,
  // a missing file) means TypeScript did not read the pages at all.
  const failures = out.split('\n').filter((line) => {
    const m = /^(.*?)(?:\(\d+,\d+\))?: error (TS\d+):|^error (TS\d+):/.exec(line);
    if (!m) return false;
    return !m[1] || m[3] !== undefined || NAME_ERRORS.has(m[2]);
  });
  if (failures.length) {
    console.error(failures.join('\n'));
    console.error(`${failures.length} name(s) the page scripts use that nothing declares`);
    process.exit(1);
  }
  console.log(`check-names: ${files.length} files, every name declared`);
} finally {
  fs.rmSync(made, { recursive: true, force: true });
}
