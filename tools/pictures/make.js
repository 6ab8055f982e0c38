#!/usr/bin/env node
'use strict';
// Makes the application's pictures from the SVG sources: writes the drawn SVGs,
// then renders PNG (rsvg-convert), WebP (cwebp) and the Windows icon file.
// The outputs are committed, so building Lumevo never needs these tools.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { drawnSvgs, ICON_NAMES } = require('./draw');

const ROOT = path.resolve(__dirname, '..', '..');
const SVG = path.join(__dirname, 'svg');
const APP = path.join(ROOT, 'app');

// [source under svg/, output under app/, width, height?, WebP quality?]
const RENDERS = [
  ['logo.svg', 'img/logo.png', 256],
  ['logo-mark.svg', 'img/logo-mark.png', 256],
  ['logo-v1.svg', 'img/logo-v1.png', 256],
  ['logo-v2.svg', 'img/logo-v2.png', 256],
  ['logo-v3.svg', 'img/logo-v3.png', 256],
  ['favicon.svg', 'img/favicon.png', 64],
  ['favicon-v1.svg', 'img/favicon-v1.png', 64],
  ['favicon-v2.svg', 'img/favicon-v2.png', 64],
  ['favicon-v3.svg', 'img/favicon-v3.png', 64],
  ['orvanta-mark.svg', 'img/orvanta-mark.png', 128],
  ['orvanta-background.svg', 'img/orvanta-background.webp', 1920, 1080, 80],
  ['orvanta-background-portrait.svg', 'img/orvanta-background-portrait.webp', 1080, 1920, 80],
  ...ICON_NAMES.flatMap((name) => [
    [`icons-2d/${name}.svg`, `img/icons/2d/${name}.webp`, 256, 256, 90],
    [`icons-3d/${name}.svg`, `img/icons/3d/${name}.webp`, 256, 256, 90],
  ]),
  ['favicon.svg', 'icons/32x32.png', 32],
  ['logo.svg', 'icons/128x128.png', 128],
  ['logo.svg', 'icons/128x128@2x.png', 256],
];

// The Windows icon holds these sizes, small ones from the simpler favicon drawing.
const ICO_SIZES = [[16, 'favicon.svg'], [24, 'favicon.svg'], [32, 'favicon.svg'], [48, 'favicon.svg'], [64, 'logo.svg'], [128, 'logo.svg'], [256, 'logo.svg']];

function renderPng(source, width, height, out) {
  const args = ['-w', String(width)];
  if (height) args.push('-h', String(height));
  execFileSync('rsvg-convert', [...args, '-o', out, path.join(SVG, source)]);
}

/** A .ico whose entries are PNG images (read by Windows Vista and later). */
function writeIco(pngs, out) {
  const header = Buffer.alloc(6 + 16 * pngs.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(pngs.length, 4);
  let offset = header.length;
  pngs.forEach(({ size, data }, i) => {
    const at = 6 + 16 * i;
    header.writeUInt8(size >= 256 ? 0 : size, at);
    header.writeUInt8(size >= 256 ? 0 : size, at + 1);
    header.writeUInt16LE(1, at + 4);
    header.writeUInt16LE(32, at + 6);
    header.writeUInt32LE(data.length, at + 8);
    header.writeUInt32LE(offset, at + 12);
    offset += data.length;
  });
  fs.writeFileSync(out, Buffer.concat([header, ...pngs.map((p) => p.data)]));
}

function main() {
  for (const [name, text] of Object.entries(drawnSvgs())) {
    fs.mkdirSync(path.dirname(path.join(SVG, name)), { recursive: true });
    fs.writeFileSync(path.join(SVG, name), text);
  }
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'lumevo-pictures-'));
  try {
    for (const [source, output, width, height, quality] of RENDERS) {
      const out = path.join(APP, output);
      fs.mkdirSync(path.dirname(out), { recursive: true });
      if (output.endsWith('.webp')) {
        const png = path.join(tmp, 'frame.png');
        renderPng(source, width, height, png);
        execFileSync('cwebp', ['-quiet', '-q', String(quality), '-alpha_q', '100', '-m', '6', png, '-o', out]);
      } else {
        renderPng(source, width, height, out);
      }
    }
    const pngs = ICO_SIZES.map(([size, source]) => {
      const png = path.join(tmp, `ico-${size}.png`);
      renderPng(source, size, size, png);
      return { size, data: fs.readFileSync(png) };
    });
    writeIco(pngs, path.join(APP, 'icons', 'icon.ico'));
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  console.log(`pictures: ${RENDERS.length + 1} files written under app/`);
}

main();
