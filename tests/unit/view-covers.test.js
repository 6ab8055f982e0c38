'use strict';
// The made covers: each cover's picture lies whole above its caption band, so
// the band never hides the lower part of the picture (a napkin fold, a side
// station), and the lesson files name every cover that is made.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { COVER_LIST, COVER_BAND, coverSvg } = require('../../tools/lesson-pictures/pictures');

const LESSONS = path.join(__dirname, '..', '..', 'lessons', 'subjects');

test('every cover\'s picture sits whole above its band, inside the cover', async (t) => {
  for (const cover of COVER_LIST) {
    await t.test(cover[0], async () => {
      const svg = coverSvg(cover);
      const [, width, height] = /<svg[^>]*width="(\d+)" height="(\d+)"/.exec(svg).map(Number);
      const place = /<g transform="translate\(([\d.]+) ([\d.]+)\) scale\(([\d.]+)\)">/.exec(svg);
      assert.ok(place, 'the picture is placed by one translate and scale');
      const [x, y, scale] = place.slice(1).map(Number);
      // The pictures are drawn at 900 x 600.
      const picture = { left: x, top: y, right: x + 900 * scale, bottom: y + 600 * scale };
      assert.ok(picture.left >= 0 && picture.top >= 0 && picture.right <= width, JSON.stringify(picture));
      assert.ok(picture.bottom <= COVER_BAND.top, `the picture ends at ${picture.bottom}, the band starts at ${COVER_BAND.top}`);
      assert.match(svg, new RegExp(`<rect y="${COVER_BAND.top}" width="${width}" height="${height - COVER_BAND.top}"`));
    });
  }
});

test('each made cover is on disk at both widths', async () => {
  for (const [name, subject] of COVER_LIST) {
    for (const width of [480, 960]) {
      const file = path.join(LESSONS, subject, 'pictures', 'covers', `${name}-${width}.webp`);
      assert.ok(fs.existsSync(file), file);
      assert.equal(fs.readFileSync(file).subarray(8, 12).toString('latin1'), 'WEBP', file);
    }
  }
});
