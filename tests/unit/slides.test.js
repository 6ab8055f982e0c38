'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts } = require('./helpers/page');
const { SLIDES_GLOBALS } = require('./helpers/lesson-globals');


/** A page with the lesson model loaded after the helpers, as index.html and audience.html load it. */
async function lessonPage() {
  const window = openWindow();
  await loadScripts(window, {
    'js/icons.js': ['ICONS', 'icon'],
    'js/util.js': ['store', 'escapeHtml', 'hostInvoke'],
    'js/slides.js': SLIDES_GLOBALS,
  });
  return { window, g: (name) => window.eval(name) };
}

/** An element's inline style as written, property → value. */
function styleOf(el) {
  const out = {};
  for (const part of (el.getAttribute('style') || '').split(';')) {
    const at = part.indexOf(':');
    if (at > 0) out[part.slice(0, at).trim()] = part.slice(at + 1).trim();
  }
  return out;
}

/** Markup placed in a detached element of the page, for querying. */
function draw(window, html) {
  const box = window.document.createElement('div');
  box.innerHTML = html;
  return box;
}

/**
 * The build steps (0..max) at which an element is shown, by the build rules:
 * data-step n shows from n, data-until n hides from n, on it or any ancestor.
 */
function shownAt(el, max) {
  const steps = [];
  for (let at = 0; at <= max; at++) {
    let shown = true;
    for (let node = el; node && node.getAttribute; node = node.parentElement) {
      const step = node.getAttribute('data-step');
      const until = node.getAttribute('data-until');
      if (step !== null && Number(step) > at) shown = false;
      if (until !== null && at >= Number(until)) shown = false;
    }
    if (shown) steps.push(at);
  }
  return steps;
}

test('period words, names, short names and week labels follow each subject\'s periods', async () => {
  const { g } = await lessonPage();
  g('registerSubject')({ id: 'fbo', short: 'FBO', grade: 'Grade 11' });
  g('registerSubject')({ id: 'cookery', short: 'Cookery', grade: 'Grade 10', period: 'Quarter' });
  g('registerSubject')({ id: 'bpp', short: 'BPP', grade: 'Grade 12', oneTerm: true });
  g('registerSubject')({ id: 'tg', short: 'TG', oneTerm: true });

  const names = [
    ['no period word is Term', 'fbo', 2, 'Term 2', 'Term'],
    ['a Quarter subject', 'cookery', 2, 'Quarter 2', 'Quarter'],
    ['a one-term subject is named by its grade', 'bpp', 1, 'Grade 12', 'Grade'],
    ['...for every period', 'bpp', 3, 'Grade 12', 'Grade'],
    ['a one-term subject without a grade', 'tg', 1, 'Grade 1', 'Grade'],
    ['a stored copy is read before the registered record', { id: 'fbo', period: 'Quarter' }, 3, 'Quarter 3', 'Quarter'],
    ['a stored copy of a subject no longer here', { id: 'gone', oneTerm: true, grade: 'Grade 12' }, 1, 'Grade 12', 'Grade'],
    ['an unknown id', 'nothing', 1, 'Term 1', 'Term'],
  ];
  for (const [what, subject, n, name, word] of names) {
    assert.equal(g('periodName')(subject, n), name, what);
    assert.equal(g('periodWord')(subject), word, what);
  }
  assert.deepEqual({ ...g('periodOf')('bpp') }, { period: '', oneTerm: true, grade: 'Grade 12' });

  assert.equal(g('subjectShortName')(g('SUBJECTS').fbo), 'FBO 11');
  assert.equal(g('subjectShortName')(g('SUBJECTS').bpp), 'BPP');
  assert.equal(g('subjectShortName')({ short: 'HK', grade: 'Grade 12', oneTerm: false }), 'HK 12');

  // Documents are found by comparing their week field with this text, so it must be exact.
  assert.equal(g('weekLabel')('fbo', 2, 1), 'Term 2 \u00b7 Week 1');
  assert.equal(g('weekLabel')('cookery', 2, 1), 'Quarter 2 \u00b7 Week 1');
  assert.equal(g('weekLabel')('bpp', 1, 4), 'Grade 12 \u00b7 Week 4');
  assert.equal(g('weekLabel')(g('SUBJECTS').fbo, 2, 1), 'Term 2 · Week 1');
});

test('a unit names its subject before its first "-t" and digit', async () => {
  const { g } = await lessonPage();
  const cases = [['fbo-t2w1s2', 'fbo'], ['cookery-t2', 'cookery'], ['ck-tools-t1w3', 'ck-tools'], ['', ''], [null, ''], ['fbo', '']];
  for (const [unit, subject] of cases) assert.equal(g('subjectOfUnit')(unit), subject, String(unit));
});

test('registries find only what the lessons registered, pictures at their content-store address', async () => {
  const { g } = await lessonPage();
  g('registerPictures')('fbo', ['fbo-tray', 'background-dining']);
  assert.equal(g('PICTURES')['fbo-tray'], 'subjects/fbo/pictures/fbo-tray.webp');
  assert.equal(g('PICTURES')['background-dining'], 'subjects/fbo/pictures/background-dining.webp');
  // A deck id taken from an address must not find an object's built-in members.
  for (const id of ['constructor', 'toString', '__proto__']) {
    assert.equal(g('DECKS')[id], undefined, id);
    assert.equal(id in g('SUBJECTS'), false, id);
  }
  g('registerSubject')({ id: 'fbo', name: 'Old' });
  g('registerSubject')({ id: 'fbo', name: 'New' });
  assert.equal(g('SUBJECTS').fbo.name, 'New');
});

test('registerItems pools an idea asked in several files', async () => {
  const { g } = await lessonPage();
  const v = (stem, seen) => (seen ? { stem, seen: true } : { stem });
  g('registerItems')({
    subject: 'fbo', unit: 'fbo-t2w1s1', quiz: 'Quick check 1',
    items: [
      { idea: 'tray', type: 'mc', level: 'remember', versions: [v('A'), v('B', true)] },
      { idea: 'why', type: 'short', level: 'explain', lines: 0, versions: [v('W')] },
    ],
  });
  g('registerItems')({
    subject: 'fbo', unit: 'fbo-t2w1s3',
    items: [
      { idea: 'note', type: 'short', level: 'apply', versions: [v('N')] },
      { idea: 'tray', type: 'short', level: 'apply', points: 3, lines: 4, topic: 'fbo-t2w1s2', versions: [v('C', true)] },
    ],
  });
  g('registerItems')({ subject: 'fbo', unit: 'fbo-t2w2s1', items: [{ idea: 'tray', type: 'mc', level: 'remember', versions: [v('D')] }] });

  const tray = JSON.parse(JSON.stringify(g('ITEM_IDEAS')['fbo:tray']));
  assert.deepEqual(
    { key: tray.key, subject: tray.subject, idea: tray.idea, type: tray.type, level: tray.level, points: tray.points, lines: tray.lines },
    { key: 'fbo:tray', subject: 'fbo', idea: 'tray', type: 'mc', level: 'remember', points: 1, lines: 0 },
    'the first file sets type, level, points and lines');
  assert.equal(tray.topic, 'fbo-t2w1s2', 'a later explicit topic wins; a file without one changes nothing');
  assert.deepEqual(tray.versions.map((x) => [x.id, x.unit, x.seen, x.stem]), [
    ['fbo-t2w1s1/tray/0', 'fbo-t2w1s1', '', 'A'],
    ['fbo-t2w1s1/tray/1', 'fbo-t2w1s1', 'Quick check 1', 'B'],
    ['fbo-t2w1s3/tray/0', 'fbo-t2w1s3', '', 'C'],
    ['fbo-t2w2s1/tray/0', 'fbo-t2w2s1', '', 'D'],
  ]);
  // The second file has no quiz name: its seen version is listed with an empty name.
  assert.deepEqual(tray.quizzes, [
    { unit: 'fbo-t2w1s1', quiz: 'Quick check 1', order: 0 },
    { unit: 'fbo-t2w1s3', quiz: '', order: 1 },
  ]);
  assert.deepEqual(tray.files, [
    { unit: 'fbo-t2w1s1', type: 'mc', level: 'remember', points: 1, topic: 'fbo-t2w1s1' },
    { unit: 'fbo-t2w1s3', type: 'short', level: 'apply', points: 3, topic: 'fbo-t2w1s2' },
    { unit: 'fbo-t2w2s1', type: 'mc', level: 'remember', points: 1, topic: 'fbo-t2w2s1' },
  ]);

  const lines = (idea) => g('ITEM_IDEAS')['fbo:' + idea].lines;
  assert.equal(lines('why'), 0, 'an explicit 0 stays 0 on a short answer');
  assert.equal(lines('note'), 2, 'a short answer gets 2 lines by default');
  assert.equal(g('ITEM_IDEAS')['fbo:note'].topic, 'fbo-t2w1s3');
  assert.deepEqual(JSON.parse(JSON.stringify(g('ITEM_IDEAS')['fbo:note'].quizzes)), []);
});

test('registerDeck puts the quick check\'s answer first in the slide\'s notes', async () => {
  const { window, g } = await lessonPage();
  const quiz = (answer) => () => g('slideQuiz')({
    question: 'How many?', choices: ['One', 'Two\u2026', 'Three.', '<b>Four</b>'], answer, explain: 'Count <em>both</em> hands.',
  });
  const slides = [
    { section: 'a', title: 'Check', quiz: true, notes: ['Say: Ask them.', ''], html: quiz(1) },
    { section: 'a', title: 'Period', quiz: true, html: quiz(2) },
    { section: 'a', title: 'Markup', quiz: true, html: quiz(3) },
    { section: 'a', title: 'No right choice', quiz: true, notes: ['Say: x'], html: () => g('slideQuiz')({ question: 'Q', choices: ['a', 'b'], answer: -1 }) },
    { section: 'a', title: 'Broken', quiz: true, notes: ['Say: y'], html: () => { throw new Error('bad slide'); } },
    { section: 'a', title: 'Not a quiz', notes: ['Say: z'], html: quiz(0) },
  ];
  g('registerDeck')({ id: 'fbo-t2w1s1', slides });
  const notes = g('DECKS')['fbo-t2w1s1'].slides.map((s) => s.notes && [...s.notes]);
  assert.deepEqual(notes, [
    ['Answer: <b>B</b> Two. Count <em>both</em> hands.', 'Say: Ask them.'],
    ['Answer: <b>C</b> Three. Count <em>both</em> hands.'],
    ['Answer: <b>D</b> <b>Four</b>. Count <em>both</em> hands.'],
    ['Say: x'],
    ['Say: y'],
    ['Say: z'],
  ]);
  assert.equal(g('quizAnswerNote')(g('slideQuiz')({ question: 'Q', choices: ['Yes', 'No'], answer: 0 })), 'Answer: <b>A</b> Yes.');
  assert.equal(g('quizAnswerNote')(''), '');

  // The choices themselves: buttons with one marked right, and the explanation to show.
  const box = draw(window, quiz(1)());
  assert.deepEqual([...box.querySelectorAll('button.qz-choice')].map((b) => [b.type, b.hasAttribute('data-correct')]),
    [['button', false], ['button', true], ['button', false], ['button', false]]);
  assert.equal(draw(window, g('slideQuiz')({ question: 'Q', choices: ['a', 'b', 'c', 'd', 'e'], answer: 0 }))
    .querySelectorAll('.qz-choice').length, 4, 'at most four choices');
});

test('the answer line keeps the explanation whatever classes the quick check\'s parts carry', async () => {
  const { g } = await lessonPage();
  const long = 'Because the tray is carried on the left hand, the server keeps the right hand free.';
  assert.ok(g('slideIsLong')(long), 'the fixture explanation is lengthy');
  const made = (explain, answer = 1) => g('slideQuiz')({ question: 'Q', choices: ['One', 'Two', 'Three'], answer, explain });
  const cases = [
    ['a short explanation', made('Count <em>both</em>.'), 'Answer: <b>B</b> Two. Count <em>both</em>.'],
    ['a lengthy explanation, which takes the smaller size', made(long), 'Answer: <b>B</b> Two. ' + long],
    ['a long quiz', g('slideQuiz')({ question: 'Q', choices: ['One', 'Two'], answer: 0, explain: long, long: true }),
      'Answer: <b>A</b> One. ' + long],
    ['classes and attributes in another order',
      '<div class="quiz"><button data-correct type="button" class="picked qz-choice"><span class="letter">C</span>' +
      '<span>Three</span></button><p data-step="1" class="long qz-explain">' + g('icon')('lightbulb') +
      '<span>Why <span class="x">so</span>.</span></p></div>', 'Answer: <b>C</b> Three. Why <span class="x">so</span>.'],
    ['no explanation', made(''), 'Answer: <b>B</b> Two.'],
    ['no right choice', made(long, -1), ''],
  ];
  for (const [what, html, expected] of cases) assert.equal(g('quizAnswerNote')(html), expected, what);

  // The first quick check's explanation, not a second one's, goes with its answer.
  const two = g('slideQuiz')({ question: 'Q1', choices: ['a', 'b'], answer: 1 }) + made('Second.');
  assert.equal(g('quizAnswerNote')(two), 'Answer: <b>B</b> b.');
});

test('lesson colours and picture addresses reach a style only when they are plainly that', async () => {
  const { window, g } = await lessonPage();
  const Slides = g('Slides');
  const colours = [
    ['#17484a', '#17484a'], ['#ABC', '#ABC'], ['#11223344', '#11223344'], ['  teal ', 'teal'],
    ['rgb(23, 72, 74)', 'rgb(23, 72, 74)'], ['hsl(180deg 50% 20% / 0.5)', 'hsl(180deg 50% 20% / 0.5)'],
    ['red;background:url(https://evil)', 'F'], ['expression(alert(1))', 'F'], ['url(evil.webp)', 'F'],
    ['var(--x)', 'F'], ['rgb(1,2,3);x:y', 'F'], ['rgb(1,2,3) url(x)', 'F'], ['#12345', 'F'], ['#xyz', 'F'],
    ['red}body{x:y', 'F'], ['"red"', 'F'], ['', 'F'], [null, 'F'], [42, 'F'], [{}, 'F'],
  ];
  for (const [value, expected] of colours) assert.equal(Slides.color(value, 'F'), expected, String(value));

  window.eval(`registerPictures('fbo', ['background-dining'])`);
  const addresses = {
    'own-origin': 'subjects/fbo/pictures/a.webp',
    'other-origin': 'https://evil.example/a.webp',
    'protocol-relative': '//evil.example/a.webp',
    'script': 'javascript:alert(1)',
    'data': 'data:image/svg+xml,<svg/>',
    'closes-call': "subjects/fbo/pictures/a.webp');background:url('https://evil.example/x",
    'paren': 'subjects/fbo/pictures/a).webp',
    'quote': "subjects/fbo/pictures/a'.webp",
  };
  for (const [name, address] of Object.entries(addresses)) g('PICTURES')[name] = address;
  assert.equal(Slides.pictureUrl('background-dining'), 'https://lumevo.localhost/subjects/fbo/pictures/background-dining.webp');
  assert.equal(Slides.pictureUrl('own-origin'), 'https://lumevo.localhost/subjects/fbo/pictures/a.webp');
  for (const name of ['other-origin', 'protocol-relative', 'script', 'data', 'closes-call', 'paren', 'quote', 'missing']) {
    assert.equal(Slides.pictureUrl(name), '', name);
  }
});

test('slideIsLong counts what the class reads', async () => {
  const { g } = await lessonPage();
  const cases = [
    ['x'.repeat(46), false],
    ['x'.repeat(47), true],
    ['<b>' + 'x'.repeat(46) + '</b>', false],
    ['x'.repeat(45) + '&amp;', false],
    ['x'.repeat(46) + '&amp;', true],
    ['', false],
  ];
  for (const [text, long] of cases) assert.equal(g('slideIsLong')(text), long, text);
  assert.equal(g('slideLong')('<b>a</b>'), '<span class="long"><b>a</b></span>');
});

test('slideBuild writes only the build attributes that are set', async () => {
  const { g } = await lessonPage();
  const cases = [
    [undefined, ''],
    [{}, ''],
    [{ step: 2 }, ' data-step="2"'],
    [{ until: 3 }, ' data-until="3"'],
    [{ step: 1, until: 3, only: '2 3' }, ' data-step="1" data-until="3" data-focus="2 3"'],
    [{ only: 2 }, ' data-focus="2"'],
    [{ only: [2, 4] }, ' data-focus="2 4"'],
  ];
  for (const [build, text] of cases) assert.equal(g('slideBuild')(build), text, JSON.stringify(build));
});

test('slideCaps shows one caption at a time and keeps the last', async () => {
  const { window, g } = await lessonPage();
  const one = draw(window, g('slideCaps')(['Only']));
  assert.equal(one.querySelector('[data-step], [data-until]'), null, 'one caption has no builds');

  const three = draw(window, g('slideCaps')(['First', 'Second', 'Third'], { stack: true, long: true }));
  assert.equal(three.firstElementChild.className, 'caps caps-stack long');
  const caps = [...three.querySelectorAll('p.cap')];
  assert.deepEqual(caps.map((cap) => shownAt(cap, 4)), [[0], [1], [2, 3, 4]]);
  assert.deepEqual(caps.map((cap) => cap.querySelector('.num') && cap.querySelector('.num').textContent), [null, '1', '2']);
});

test('slideTerm sizes the term, grows the strip and shows the example at step 1', async () => {
  const { window, g } = await lessonPage();
  const terms = [
    ['Mise en place', 'Everything in its place before service.', 'Trays set before the guests arrive.'],
    ['x'.repeat(18), 'short'],
    ['y'.repeat(30), 'A meaning that is longer than forty-six characters.'],
    ['d', 'd'], ['e', 'e'], ['f', 'f'], ['g', 'g'],
  ];
  const at = (i, visual) => draw(window, g('slideTerm')(terms, i, visual));

  const first = at(0);
  assert.deepEqual(shownAt(first.querySelector('.kt-eg'), 2), [1, 2]);
  assert.equal(first.querySelector('.kt-word').className, 'kt-word');
  assert.equal(first.querySelector('.kt-strip').getAttribute('aria-label'), 'Key terms so far');
  assert.equal(first.querySelector('.kt-has-visual'), null);

  assert.equal(at(1).querySelector('.kt-word').className, 'kt-word', '18 characters keep 60 pt');
  assert.equal(at(1).querySelector('.kt-eg'), null, 'no example, no paragraph');
  const third = at(2);
  assert.equal(third.querySelector('.kt-word').className, 'kt-word kt-word-long', 'past 18 characters');
  assert.equal(draw(window, g('slideTerm')([['z'.repeat(19), 'm']], 0)).querySelector('.kt-word').className, 'kt-word kt-word-long', '19 characters');
  assert.equal(third.querySelector('.kt-mean').className, 'kt-mean long');
  assert.deepEqual([...third.querySelectorAll('.kt-chip')].map((c) => c.className), ['kt-chip', 'kt-chip', 'kt-chip kt-now']);

  const strip = (i) => at(i).querySelector('.kt-strip').classList.contains('long');
  assert.equal(strip(1), false, '13 + 18 characters');
  assert.equal(strip(2), true, 'past 60 characters with three names');
  const short = [['a', 'a'], ['b', 'b'], ['c', 'c'], ['d', 'd'], ['e', 'e'], ['f', 'f'], ['g', 'g']];
  assert.equal(draw(window, g('slideTerm')(short, 5)).querySelector('.kt-strip').classList.contains('long'), false, '6 names');
  assert.equal(draw(window, g('slideTerm')(short, 6)).querySelector('.kt-strip').classList.contains('long'), true, '7 names');

  const withArt = at(0, { art: '<svg></svg>', alt: 'Trays' });
  assert.ok(withArt.querySelector('.kt.kt-has-visual > .kt-top > .kt-visual > figure.pic-art'));
  assert.ok(at(0, { html: '<i id="own"></i>' }).querySelector('.kt-visual > #own'));
  assert.equal(at(0, { picture: 'not-registered' }).querySelector('.kt-has-visual'), null, 'a visual that draws nothing');
});

test('slideLook places the crop and its rings as fractions of the whole picture', async () => {
  const { window, g } = await lessonPage();
  g('registerPictures')('fbo', ['fbo-table']);
  const look = draw(window, g('slideLook')('fbo-table', {
    alt: 'A set table', crop: [0.25, 0.25, 0.75, 0.75], step: 1,
    marks: [
      { ring: [0.5, 0.5, 0.1] },
      { ring: [0.3, 0.7, 0.05, 0.1], dim: false, step: 2 },
      { label: 'Water glass', at: [0.5, 0.25], kind: 'good', only: '2 3' },
      { label: 'Long words', at: [0.75, 0.75], long: true },
    ],
  }));
  const root = look.firstElementChild;
  assert.equal(root.className, 'look');
  assert.equal(root.getAttribute('data-step'), '1');
  assert.equal(styleOf(root)['--shape'], '1.5000');
  const img = root.querySelector('figure.look-pic > span.look-img');
  assert.deepEqual(styleOf(img), { left: '-50.00%', top: '-50.00%', width: '200.00%', height: '200.00%' });
  assert.equal(img.querySelector('img').getAttribute('alt'), 'A set table');

  const [centre, oval, word, longWord] = [...root.querySelectorAll('.look-mark')];
  const ring = centre.querySelector('.look-ring');
  assert.equal(ring.className, 'look-ring look-dim');
  assert.deepEqual(styleOf(ring), { left: '50.00%', top: '50.00%', width: '40.00%' }, 'a round ring is a square of its width');
  const ovalRing = oval.querySelector('.look-ring');
  assert.equal(ovalRing.className, 'look-ring', 'dim: false');
  assert.deepEqual(styleOf(ovalRing), { left: '10.00%', top: '90.00%', width: '20.00%', height: '40.00%' });
  assert.equal(oval.getAttribute('data-step'), '2');
  assert.equal(word.getAttribute('data-focus'), '2 3');
  assert.equal(word.querySelector('.look-label').className, 'look-label look-good');
  assert.deepEqual(styleOf(word.querySelector('.look-label')), { left: '50.00%', top: '0.00%' });
  assert.equal(longWord.querySelector('.look-label').className, 'look-label look-plain long');

  // A bleed keeps the crop's top and takes the slide's shape.
  const bleed = draw(window, g('slideLook')('fbo-table', { crop: [0, 0, 1, 1], bleed: true })).firstElementChild;
  assert.equal(bleed.className, 'look look-bleed');
  assert.equal(styleOf(bleed)['--shape'], (16 / 9).toFixed(4));
  assert.equal(styleOf(bleed.querySelector('.look-img')).height, (100 * (16 / 9) / 1.5).toFixed(2) + '%');

  // Without the picture, only the labelled marks remain, as a row of words.
  const none = draw(window, g('slideLook')('missing', { step: 1, marks: [{ ring: [0.5, 0.5, 0.1] }, { label: 'Fork', at: [0, 0], step: 2 }] }));
  assert.equal(none.innerHTML, '<div class="look-none" data-step="1"><span class="look-word" data-step="2">Fork</span></div>');
  assert.equal(g('slideLook')('missing', { marks: [{ ring: [0.5, 0.5, 0.1] }] }), '');
});

test('slideVisual shows the drawing until the exact step, then the picture', async () => {
  const { window, g } = await lessonPage();
  const art = '<svg viewBox="0 0 10 10"><rect class="ck-art-lit" width="5" height="5"/></svg>';
  const swap = (options) => draw(window, g('slideVisual')(Object.assign({ art, alt: 'Knife sizes', photoAlt: 'A chef knife' }, options)));

  const before = swap({ picture: 'ck-knife', exact: 2 });
  assert.equal(before.querySelectorAll('img').length, 0);
  assert.deepEqual(shownAt(before.querySelector('figure.pic-art'), 3), [0, 1, 2, 3], 'not registered: the drawing at every step');
  assert.equal(before.querySelector('figure.pic-art').getAttribute('role'), 'img');
  assert.equal(before.querySelector('figure.pic-art').getAttribute('aria-label'), 'Knife sizes');

  g('registerPictures')('ck', ['ck-knife']);
  const after = swap({ picture: 'ck-knife', exact: 2 });
  assert.ok(after.querySelector('.pic-swap > .pic-swap-art > figure.pic-art'));
  assert.deepEqual(shownAt(after.querySelector('figure.pic-art'), 3), [0, 1]);
  assert.deepEqual(shownAt(after.querySelector('img'), 3), [2, 3]);
  assert.equal(after.querySelector('img').getAttribute('alt'), 'A chef knife');

  const plain = swap({ picture: 'ck-knife' });
  assert.equal(plain.querySelector('.pic-art'), null, 'no exact: the picture alone');
  assert.equal(plain.querySelector('figure.pic.pic-frame img').getAttribute('src'), 'subjects/ck/pictures/ck-knife.webp');
  assert.equal(g('slideVisual')({ picture: 'nothing' }), '');

  assert.equal(g('slideWith')('<p>Words</p>', 'nothing'), '<p>Words</p>', 'no picture and no drawing: the text alone');
  const withPic = draw(window, g('slideWith')('<p>Words</p>', 'ck-knife', { ratio: [2, 1] })).firstElementChild;
  assert.equal(styleOf(withPic)['--split'], '2fr 1fr');
  assert.ok(withPic.querySelector('.split-text > p') && withPic.querySelector('.split-pic img'));
});

test('blocks insert lesson text as markup but escape names, alternative texts and labels', async () => {
  const { window, g } = await lessonPage();
  g('registerPictures')('fbo', ['fbo-tray']);
  const evil = '"><img src=x onerror=alert(1)>';
  const blocks = [
    ['slidePicture missing name', () => g('slidePicture')(evil)],
    ['slidePicture alt', () => g('slidePicture')('fbo-tray', { alt: evil, className: evil })],
    ['slideGallery name, alt and label', () => g('slideGallery')([{ picture: evil, name: evil, label: evil }, { picture: 'fbo-tray', alt: evil }])],
    ['slideLook alt and labels', () => g('slideLook')('fbo-tray', { alt: evil, marks: [{ label: evil, at: [0, 0] }] })],
    ['slideTimer label', () => g('slideTimer')(5, evil)],
    ['slidePrint id and label', () => g('slidePrint')(evil, evil)],
    ['slideRecord label', () => g('slideRecord')([[evil, 'x']])],
    ['slideVisual alt', () => g('slideVisual')({ art: '<svg></svg>', alt: evil })],
    ['slideMat mark', () => g('slideMat')(['Box'], [{ box: 0, text: 'a', mark: evil }])],
  ];
  for (const [what, make] of blocks) {
    const box = draw(window, make());
    assert.equal(box.querySelector('img[onerror], img[src="x"]'), null, what);
  }
  // Lesson text is markup by contract.
  const points = draw(window, g('slidePoints')([['check', 'Carry the <b>tray</b> level']]));
  assert.equal(points.querySelector('.pt-text b').textContent, 'tray');
  const cards = draw(window, g('slideCards')([['fbo-tray', 'Tray <em>&amp;</em> cloth']]));
  assert.equal(cards.querySelector('img').getAttribute('alt'), 'Tray & cloth');
  assert.equal(cards.querySelector('h3 em').textContent, '&');
});

test('a picture that is not registered never breaks a slide', async () => {
  const { window, g } = await lessonPage();
  const missing = draw(window, g('slidePicture')('fbo-cart', { step: 2, focus: 3 })).firstElementChild;
  assert.equal(missing.className, 'pic-missing');
  assert.equal(missing.textContent, 'fbo-cart');
  assert.ok(missing.querySelector('svg.icon use[href="#icon-camera"]'));
  assert.deepEqual([missing.getAttribute('data-step'), missing.getAttribute('data-focus')], ['2', '3']);

  const gallery = draw(window, g('slideGallery')([{ picture: 'fbo-cart', name: 'Cart', label: '1' }]));
  assert.equal(gallery.querySelector('.gallery-item > .gallery-none.long').textContent, 'Cart');
  assert.equal(gallery.querySelector('.gallery-n').textContent, '1');
  const split = draw(window, g('slideSplit')('<p>t</p>', 'fbo-cart', { side: 'left' }));
  assert.ok(split.querySelector('.split.split-left > .split-pic > .pic-missing'));
});

test('blocks number their builds from their start', async () => {
  const { window, g } = await lessonPage();
  const steps = (html, sel, attr = 'data-step') => [...draw(window, html).querySelectorAll(sel)].map((el) => el.getAttribute(attr));
  const pair = [['check', 'a'], ['xmark', 'b'], ['star', 'c']];
  const cases = [
    ['points', g('slidePoints')(pair), 'li', ['1', '2', '3']],
    ['points from 0', g('slidePoints')(pair, { start: 0 }), 'li', ['0', '1', '2']],
    ['points without steps', g('slidePoints')(pair, { steps: false }), 'li', [null, null, null]],
    ['cards', g('slideCards')([['p', 'a'], ['q', 'b']]), '.card', ['1', '2']],
    ['cards lit in turn', g('slideCards')([['p', 'a'], ['q', 'b']], { reveal: false }), '.card', ['1', '2'], 'data-focus'],
    ['chips', g('slideChips')([['icon:star', 'a'], ['p', 'b']]), '.chip', ['1', '2']],
    ['path', g('slidePath')(pair, { start: 2 }), '.path-stage', ['2', '3', '4']],
    ['panels', g('slidePanels')(pair), '.panel', ['1', '2', '3']],
    ['panels at once', g('slidePanels')(pair, { start: null }), '.panel', [null, null, null]],
    ['verdicts', g('slideVerdicts')([['good', 'check', 'a'], ['bad', 'xmark', 'b']]), '.verdict', ['1', '2']],
    ['terms at the end', g('slideTermsAll')([['a'], ['b']]), 'li', ['1', '2']],
    ['paper lines, the first at once', g('slidePaper')(['a', 'b', 'c'], { foot: ['Done', 'check'] }), 'li, .paper-foot', [null, '1', '2', '3']],
    ['record rows', g('slideRecord')([['a', 'x', 2], ['b', null]]), '.rec-row', ['2', null]],
  ];
  for (const [what, html, sel, expected, attr] of cases) assert.deepEqual(steps(html, sel, attr), expected, what);

  const focus = draw(window, g('slideFocus')([['One', 'a'], ['Two', 'b'], ['Three', 'c']], { intro: 'Three ways' }));
  assert.deepEqual([...focus.querySelectorAll('.focus-card')].map((card) => shownAt(card, 4)), [[0], [1], [2], [3, 4]]);
  const flip = draw(window, g('slideFlip')('<p>Front</p>', { at: 2, head: 'Back', back: 'Words' }));
  assert.deepEqual(shownAt(flip.querySelector('.flip-front'), 3), [0, 1]);
  assert.deepEqual(shownAt(flip.querySelector('.flip-back'), 3), [2, 3]);
  const mat = draw(window, g('slideMat')(['Keep', 'Throw'], [{ box: 'Throw', text: 'Chipped cup', mark: 'T', step: 1 }, { box: 0, text: 'Clean tray', only: 2 }]));
  assert.deepEqual([...mat.querySelectorAll('.mat-box')].map((b) => [...b.querySelectorAll('.mat-slip')].map((s) => s.textContent)),
    [['Clean tray'], ['Chipped cupT']]);
  assert.equal(mat.querySelector('.mat-slip').getAttribute('data-focus'), '2');
  const record = draw(window, g('slideRecord')([['Guest', null]]));
  assert.equal(record.querySelector('.rec-row.rec-gap dd').textContent, '?');
});

test('the timer and the print button carry what the presenter acts on', async () => {
  const { window, g } = await lessonPage();
  const timer = draw(window, g('slideTimer')(5, 'Set the table')).firstElementChild;
  assert.equal(timer.getAttribute('data-timer'), '5');
  const button = timer.querySelector('button.timer-btn');
  assert.deepEqual([button.type, button.getAttribute('data-pr'), button.getAttribute('aria-label')], ['button', 'timer', 'Start or pause the timer']);
  assert.equal(timer.querySelector('.timer-time').textContent, '5:00');
  assert.equal(timer.querySelector('.timer-label').textContent, 'Set the table');
  assert.equal(draw(window, g('slideTimer')(3)).querySelector('.timer-label'), null);

  const print = draw(window, g('slidePrint')('fbo-t2w1s1-sheet', 'Print the sheet')).firstElementChild;
  assert.deepEqual([print.type, print.getAttribute('data-print'), print.textContent], ['button', 'fbo-t2w1s1-sheet', 'Print the sheet']);
  assert.equal(draw(window, g('slideStack')(['plain words', '<p data-until="1">a</p>'])).querySelector('.stack').children.length, 2);
});
