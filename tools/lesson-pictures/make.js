'use strict';
// Makes the lesson pictures: each drawing is written as an SVG source under
// tools/lesson-pictures/svg/ and turned into WebP in lessons/subjects/<subject>/pictures/
// (covers under pictures/covers/ at 480 and 960 px wide). Needs rsvg-convert and cwebp.
//   node tools/lesson-pictures/make.js
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { PICTURES, COVER_LIST, coverSvg } = require('./pictures');

const ROOT = path.join(__dirname, '..', '..');
const SOURCES = path.join(__dirname, 'svg');
const TMP = fs.mkdtempSync(path.join(os.tmpdir(), 'lesson-pictures-'));

function webp(svgText, name, out, width) {
  fs.mkdirSync(path.dirname(out), { recursive: true });
  const svgFile = path.join(SOURCES, `${name}.svg`);
  fs.writeFileSync(svgFile, svgText);
  const png = path.join(TMP, `${name}-${width}.png`);
  execFileSync('rsvg-convert', ['-w', String(width), '-o', png, svgFile]);
  execFileSync('cwebp', ['-quiet', '-q', '82', png, '-o', out]);
}

fs.mkdirSync(SOURCES, { recursive: true });
for (const [name, { subject, draw }] of Object.entries(PICTURES)) {
  const wide = name.startsWith('background-') ? 1280 : 900;
  webp(draw(), name, path.join(ROOT, 'lessons', 'subjects', subject, 'pictures', `${name}.webp`), wide);
}
for (const cover of COVER_LIST) {
  const [name, subject] = cover;
  for (const width of [480, 960]) {
    webp(coverSvg(cover), `cover-${name}`, path.join(ROOT, 'lessons', 'subjects', subject, 'pictures', 'covers', `${name}-${width}.webp`), width);
  }
}
fs.rmSync(TMP, { recursive: true, force: true });
console.log(`${Object.keys(PICTURES).length} pictures and ${COVER_LIST.length} covers made.`);
