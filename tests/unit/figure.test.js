'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts } = require('./helpers/page');

const FIGURE_GLOBALS = [
  'SL_FIG_SIZES', 'SL_FIG_MIN', 'SL_FIG_MAX', 'SL_FIG_PREFIXES', 'SL_FIG_NETWORK', 'SL_FIG_TOKEN', 'SL_FIG_REF',
  'SL_FIG_MARKED', 'SL_FIG_READ', 'slFigText', 'slFigAttr', 'slFigHuman', 'slFigPercent', 'slFigOptions',
  'slPicture', 'slFigures', 'slPictures', 'slPicturesReport', 'slModPicture', 'slModPictures',
];

/** A page with figure.js loaded; PICTURES stands in for the lesson model's registry. */
async function figurePage(pictures = {}) {
  const window = openWindow();
  window.eval('var PICTURES = ' + JSON.stringify(pictures));
  await loadScripts(window, { 'js/figure.js': FIGURE_GLOBALS });
  return { window, g: (name) => window.eval(name) };
}

function doc(window, html) {
  const box = window.document.createElement('div');
  box.innerHTML = html;
  return box;
}

/** What a drawing function is asked for, and SVG text for the names it knows. */
function drawings(known) {
  const calls = [];
  const drawing = (name, options) => {
    calls.push([name, { ...options }]);
    return known.includes(name) ? '<svg data-art="' + name + '"></svg>' : '';
  };
  return { drawing, calls };
}

test('figures are numbered in document order; a repeat points back and references read the number', async () => {
  const { window, g } = await figurePage({ a: 'img/a.webp', b: 'img/b.webp' });
  const html = '<p>See {{figref:b}} and {{figref: a }}.</p>' + g('slPicture')('a', 'The <i>tray</i>') +
    '{{pic:b|Two plates|||}}' + g('slPicture')('a', 'Again') + '<p>{{figref:c}} {{figref:c}}</p>';
  const report = g('slPicturesReport')(html);
  assert.deepEqual(JSON.parse(JSON.stringify(report.figures)), [
    { no: 1, name: 'a', source: 'picture' },
    { no: 2, name: 'b', source: 'picture' },
  ]);
  assert.deepEqual([...report.unresolved], ['c', 'c']);
  const box = doc(window, report.html);
  assert.equal(box.querySelector('p').textContent, 'See Figure 2 and Figure 1.');
  assert.equal(box.querySelector('p:last-child').textContent, 'Figure ? Figure ?');
  const figures = [...box.querySelectorAll('figure')];
  assert.equal(figures.length, 2);
  assert.equal(figures[0].querySelector('figcaption').innerHTML, '<b class="sl-fig-no">Figure 1.</b> The <i>tray</i>');
  assert.deepEqual([figures[0].querySelector('img').getAttribute('src'), figures[0].querySelector('img').getAttribute('alt')], ['img/a.webp', 'The tray']);
  assert.equal(figures[0].getAttribute('style'), 'width:80%');
  assert.equal(box.querySelector('span.sl-fig-again').textContent, '(Figure 1, shown above.)');
  assert.equal(g('slPictures')(html), report.html);
});

test('a figure gets its picture, else its drawing, else a "Picture to come" frame', async () => {
  const pictures = { net1: 'https://example.com/x.webp', net2: '//cdn/x.webp', net3: 'HTTP://x', net4: ' \\\\host/x', local: 'data:image/png;base64,AA' };
  const { window, g } = await figurePage(pictures);
  const { drawing, calls } = drawings(['net1-art', 'none-art']);
  const html = ['{{pic:net1|On the net|net1-art|l|slide,n=2}}', '{{pic:net2|No drawing}}', '{{pic:net3|Unknown drawing|nope}}',
    '{{pic:net4|Back slashes}}', '{{pic:local|Local}}', '{{pic:none|Drawn|none-art}}'].join('');
  const report = g('slPicturesReport')(html, { drawing });
  assert.deepEqual([...report.figures.map((f) => f.source)], ['drawing', 'frame', 'frame', 'frame', 'picture', 'drawing']);
  assert.deepEqual(calls, [['net1-art', { slide: true, n: 2, width: '100%' }], ['nope', { width: '100%' }], ['none-art', { width: '100%' }]]);
  const figures = [...doc(window, report.html).querySelectorAll('figure')];
  assert.equal(figures[0].className, 'sl-fig sl-fig-drawn');
  assert.equal(figures[0].getAttribute('style'), 'width:100%');
  assert.ok(figures[0].querySelector('svg[data-art="net1-art"]'));
  assert.equal(figures[1].className, 'sl-fig sl-fig-missing');
  assert.equal(figures[1].querySelector('.sl-fig-frame').textContent, 'Picture to comeNeeded: No drawing (net2)');
  assert.equal(figures[1].querySelector('img'), null, 'a picture never comes from the network');
  assert.equal(figures[4].querySelector('img').getAttribute('src'), pictures.local);
  // Without a drawing function a named drawing still falls back to the frame.
  assert.equal(g('slPicturesReport')('{{pic:none||none-art}}').figures[0].source, 'frame');
});

test('a document that is not the place for figures drops them and says "the picture"', async () => {
  const { g } = await figurePage({ x: 'img/x.webp' });
  const report = g('slPicturesReport')('<p>{{pic:x|X}}A' + g('slPicture')('x', 'X') + 'B, as {{figref:x}} shows.</p>', { places: false });
  assert.equal(report.html, '<p>AB, as the picture shows.</p>');
  assert.deepEqual([...report.figures, ...report.unresolved], []);
});

test('tokens: only the name is required, empty parts are skipped, six parts is not a token', async () => {
  const { window, g } = await figurePage();
  const { drawing, calls } = drawings(['pieceM']);
  const html = g('slPictures')('{{pic: pieceM |Piece M at 1:5|pieceM||slide}} {{pic:eim-nail-strike}} {{pic:a|b|c|d|e|f}} {{pic:|x}}', { drawing });
  assert.deepEqual(calls, [['pieceM', { slide: true, width: '100%' }]]);
  const box = doc(window, html);
  const [first, second] = box.querySelectorAll('figure');
  assert.equal(first.getAttribute('style'), 'width:80%', 'no size: M');
  assert.equal(second.querySelector('figcaption').textContent, 'Figure 2. Nail strike', 'a missing caption is the name as words');
  assert.match(html, /\{\{pic:a\|b\|c\|d\|e\|f\}\}/);
  assert.match(html, /\{\{pic:\|x\}\}/);
});

test('sizes, names as words and drawing options', async () => {
  const { g } = await figurePage();
  const sizes = [['xl', 80], [45, 60], ['l', 100], ['S', 60], ['m', 80], ['70', 70], ['70%', 70], [72.6, 73], [150, 100],
    ['', 80], [undefined, 80], [null, 80], ['big', 80], [NaN, 80]];
  for (const [size, percent] of sizes) assert.equal(g('slFigPercent')(size), percent, String(size));

  const names = [['eim-nail-strike', 'Nail strike'], ['ck-knife__cuts', 'Knife cuts'], ['fbo-tray', 'Tray'], ['hk-bed-make', 'Hk bed make'], ['', '']];
  for (const [name, words] of names) assert.equal(g('slFigHuman')(name), words, name);

  assert.deepEqual({ ...g('slFigOptions')('slide, n=2 ,to=a,,flag=false,x=1e3,y= ,z=12px, k = v=w') },
    { slide: true, n: 2, to: 'a', flag: false, x: 1000, y: '', z: '12px', k: 'v=w' });
  assert.deepEqual({ ...g('slFigOptions')(undefined) }, {});

  assert.equal(g('slFigText')(' <b>Fish</b> &amp; <i>chips</i>\n &lt;hot&gt; '), 'Fish & chips <hot>');
  assert.equal(g('slFigAttr')('a "b" <c> & d'), 'a &quot;b&quot; &lt;c> &amp; d');
});

test('fig rows become marked figures, a size in the drawing\'s options used when the row has none', async () => {
  const { window, g } = await figurePage();
  const { drawing, calls } = drawings(['cut']);
  const marks = g('slFigures')([
    ['a', 'A', ['cut', { size: 'S', n: 1 }]],
    ['b', 'B', ['cut', { size: 'S' }], 'L'],
    ['c', 'C', 'cut'],
    ['d', 'D'],
  ], { cls: 'wide', size: 90 });
  const widths = [...doc(window, g('slPictures')(marks, { drawing })).querySelectorAll('figure')].map((f) => [f.className, f.getAttribute('style')]);
  assert.deepEqual(widths, [
    ['sl-fig wide sl-fig-drawn', 'width:60%'],
    ['sl-fig wide sl-fig-drawn', 'width:100%'],
    ['sl-fig wide sl-fig-drawn', 'width:90%'],
    ['sl-fig wide sl-fig-missing', 'width:90%'],
  ]);
  assert.deepEqual(calls.map((c) => c[1]), [{ n: 1, width: '100%' }, { width: '100%' }, { width: '100%' }]);
  assert.equal(g('slFigures')(['one', 'One']), g('slPicture')('one', 'One'), 'one row alone');
  assert.equal(g('slFigures')(undefined), '');
  // A marked figure's attributes survive names that need escaping.
  const odd = g('slPictures')(g('slPicture')('a"b', 'Odd', { art: ['x&y', { to: 'a"' }] }), { drawing: (name, o) => '<svg data-n="' + name.length + o.to.length + '"></svg>' });
  assert.match(odd, /data-n="32"/);
});

test('module pictures: the picture, else the drawing, else nothing', async () => {
  const { window, g } = await figurePage({ 'ck-board': 'img/board.webp', 'ck-net': 'https://x/y.webp' });
  const kind = { block: 'ck-mod-pic', data: 'ck' };
  const html = [g('slModPicture')(kind, 'ck-board', 'A board', 'half'), g('slModPicture')(kind, 'ck-knife', 'A knife', '', ['knife', { n: 2 }]),
    g('slModPicture')(kind, 'ck-net', 'Net'), g('slModPicture')(kind, 'ck-none', 'None', '', 'unknown')].join('');
  const { drawing, calls } = drawings(['knife']);
  const box = doc(window, g('slModPictures')(kind, html, drawing));
  const figures = [...box.querySelectorAll('figure')];
  assert.deepEqual(figures.map((f) => f.className), ['ck-mod-pic half', 'ck-mod-pic ck-mod-drawn']);
  assert.equal(figures[0].querySelector('img').getAttribute('src'), 'img/board.webp');
  assert.ok(figures[1].querySelector('svg[data-art="knife"]') && !figures[1].querySelector('img'));
  assert.equal(figures[1].querySelector('figcaption.ho-mod-caption').textContent, 'A knife');
  assert.deepEqual(calls, [['knife', { n: 2, width: '100%' }], ['unknown', { width: '100%' }]]);
  assert.equal(box.textContent, 'A boardA knife', 'module figures are not numbered');
});
