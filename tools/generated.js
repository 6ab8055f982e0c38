'use strict';
// The front-end files made at build time instead of kept in app/: the icon
// sprite and the vendored three.js, each with its licence text, from npm
// packages, and Quibo's lookup sources from the lessons folder. The build makes
// them into its own folder (<build>/generated/app, see cmake/front_end.cmake)
// and embeds them with app/; the page tests, which run without a build, take
// them from generatedFile in memory.
const fs = require('fs');
const path = require('path');

/** Path under app/ of each generated file → the tool that makes it. */
const MAKERS = new Map([
  ['js/icons.js', './make-icons'],
  ['js/vendor/fontawesome.LICENSE.txt', './make-icons'],
  ['js/vendor/three.min.js', './vendor-three'],
  ['js/vendor/three.LICENSE.txt', './vendor-three'],
  ['js/assistant/sources.js', './make-sources'],
]);

/** What each tool made in this process: its inputs do not change while the page tests run. */
const MADE = new Map();

/**
 * The bytes of a generated file, made now from the installed npm packages.
 * @param {string} relPath its path under app/, such as "js/icons.js"
 * @returns {Buffer|null} null for a path that is not generated
 */
function generatedFile(relPath) {
  const maker = MAKERS.get(relPath);
  if (!maker) return null;
  if (!MADE.has(maker)) MADE.set(maker, require(maker).files());
  return MADE.get(maker).get(relPath);
}

/**
 * Writes each file below outDir, replacing it whole: written beside its place
 * and renamed over it, so a failed run never leaves half a script to embed.
 * @param {string} outDir the folder that stands for app/
 * @param {Map<string, Buffer>} files path under app/ → bytes
 */
function writeFiles(outDir, files) {
  for (const [relPath, bytes] of files) {
    const target = path.join(outDir, ...relPath.split('/'));
    const temporary = `${target}.part`;
    fs.mkdirSync(path.dirname(target), { recursive: true });
    try {
      fs.writeFileSync(temporary, bytes);
      fs.renameSync(temporary, target);
    } catch (err) {
      fs.rmSync(temporary, { force: true });
      throw new Error(`write ${target}: ${err.message}`, { cause: err });
    }
  }
}

/**
 * Runs a generator tool from the command line: node tools/<tool>.js OUT_DIR.
 * @param {string} name the tool's name for messages
 * @param {() => Map<string, Buffer>} files what the tool makes
 */
function runTool(name, files) {
  const outDir = process.argv[2];
  if (!outDir || process.argv.length > 3) {
    console.error(`usage: node tools/${name}.js OUT_DIR (the folder that stands for app/; the build passes <build>/generated/app)`);
    process.exit(2);
  }
  try {
    const made = files();
    writeFiles(outDir, made);
    console.log(`${name}: ${[...made.keys()].join(', ')} into ${outDir}`);
  } catch (err) {
    console.error(`${name}: ${err.message}`);
    process.exit(1);
  }
}

module.exports = { GENERATED_FILES: [...MAKERS.keys()], generatedFile, writeFiles, runTool };
