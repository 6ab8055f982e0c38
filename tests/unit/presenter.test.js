'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { openSlidesPage, keyEvent, setWidth, settle } = require('./helpers/slides-world');

const LESSONS = path.join(__dirname, '..', '..', 'lessons');
const MANIFEST = JSON.parse(fs.readFileSync(path.join(LESSONS, 'manifest.json'), 'utf8'));

const DECK = 'fbo-t2w1s1';
const NBSP = '\u00a0';

/** The main page's presenter on its section, with the shell's calls recorded. */
async function presenterPage(options = {}) {
  const page = await openSlidesPage(options);
  const { window } = page;
  page.app = [];
  const shell = {};
  for (const name of ['printDoc', 'openHandouts', 'showSession']) shell[name] = (arg) => page.app.push([name, arg]);
  page.p = new (window.eval('Presenter'))(window.document.getElementById('presentation'), { shell });
  page.root = window.document.getElementById('presentation');
  page.$ = (sel) => page.root.querySelector(sel);
  page.click = (el) => el.dispatchEvent(new window.MouseEvent('click', { bubbles: true, cancelable: true }));
  page.stored = () => JSON.parse(window.localStorage.getItem('lumevo.presenter'));
  return page;
}

/** A presenter page whose window.open gives a popup the test can watch and close. */
function withPopup(page) {
  page.popups = [];
  page.window.open = (url, name, features) => {
    const popup = {
      url, name, features, closed: false, posted: [],
      postMessage(data, origin) { this.posted.push([data, origin]); },
      close() { this.closed = true; },
    };
    page.popups.push(popup);
    return popup;
  };
  return page;
}

const at = (p) => [p.index, p.step];

test('the slide list, builds and moves follow the deck', async () => {
  const { p, $, root } = await presenterPage();
  assert.equal(p.open('nope'), false);
  assert.equal(p.open(DECK, 1), true);
  assert.equal(p.steps, 3);
  assert.equal($('.pr-pos-text').textContent, 'Slide 2 of 5');
  assert.equal($('.pr-live').textContent, 'Slide 2 of 5: Builds');
  assert.equal(parseFloat($('.pr-progress-bar').style.width), 40);
  assert.equal($('.pr-item.is-current').dataset.goto, '1');
  assert.equal($('.pr-item[aria-current]').textContent, '2Builds');
  // Teacher and lesson texts in the list are escaped, never markup.
  assert.equal($('.pr-deck-title').textContent, 'Mise en place & the <dining> room');
  assert.deepEqual([...root.querySelectorAll('.pr-part-title')].map((h) => h.textContent), ['Opening', 'Core & practice']);
  assert.equal(root.querySelectorAll('.pr-part-dot')[1].style.background, 'rgb(201, 168, 106)');

  const moves = [
    ['next within builds', [1, 0], (x) => x.next(), [1, 1]],
    ['next on the last build goes to the next slide at step 0', [1, 3], (x) => x.next(), [2, 0]],
    ['back on step 0 shows the previous slide with all its builds', [4, 0], (x) => x.prev(), [3, 0]],
    ['back from a slide with builds', [2, 0], (x) => x.prev(), [1, 3]],
    ['back within builds', [1, 2], (x) => x.prev(), [1, 1]],
    ['next at the very end does nothing', [4, 2], (x) => x.next(), [4, 2]],
    ['back at the very start does nothing', [0, 0], (x) => x.prev(), [0, 0]],
    ['an index beyond the deck is kept within it', [0, 0], (x) => x.go(99, 'end'), [4, 2]],
    ['a step beyond the slide is kept within it', [0, 0], (x) => x.go(1, 7), [1, 3]],
  ];
  for (const [name, [index, step], move, expected] of moves) {
    p.go(index, step);
    move(p);
    assert.deepEqual(at(p), expected, name);
  }

  const buttons = (index, step) => {
    p.go(index, step);
    return [$('[data-pr="prev"]').disabled, $('[data-pr="next"]').disabled];
  };
  assert.deepEqual(buttons(0, 0), [true, false]);
  assert.deepEqual(buttons(4, 1), [false, false]);
  assert.deepEqual(buttons(4, 2), [false, true]);

  p.go(1, 2);
  assert.equal($('.pr-dots-row').title, 'Build 2 of 3');
  assert.equal(root.querySelectorAll('.pr-dot').length, 4);
  assert.equal(root.querySelectorAll('.pr-dot.lit').length, 3);
  p.go(0);
  assert.equal($('.pr-dots').innerHTML, '', 'no dots on a slide without builds');
});

test('builds count and apply from data-step, data-until and data-focus', async () => {
  const { p, window } = await presenterPage();
  p.open(DECK);
  const slideOf = (html) => {
    const div = window.document.createElement('div');
    div.innerHTML = '<article class="slide">' + html + '</article>';
    return div.firstElementChild;
  };
  const counts = [
    ['no builds', '<p>x</p>', 0],
    ['focus alone counts its largest number', '<p data-focus="2 3">x</p>', 3],
    ['until counts', '<p data-until="4">x</p><p data-step="1">y</p>', 4],
    ['focus with extra spaces', '<p data-focus=" 1  5 ">x</p>', 5],
  ];
  for (const [name, html, expected] of counts) assert.equal(p.countSteps(slideOf(html)), expected, name);

  const slide = slideOf('<p id="a" data-step="1">a</p><p id="b" data-step="2" data-until="3">b</p><p id="c" data-focus="2 3">c</p>');
  const state = () => ['a', 'b', 'c'].map((id) => slide.querySelector('#' + id).className).join('|');
  const expected = ['||', 'on now||', 'on|on now|focus', 'on|on gone|focus'];
  expected.forEach((classes, step) => {
    p.buildTo(slide, step);
    assert.equal(slide.getAttribute('data-at'), String(step));
    assert.equal(state(), classes, 'step ' + step);
  });
  p.buildTo(slide, 0);
  assert.equal(state(), '||', 'going back removes what was shown');
});

test('a number keeps its unit on the same line', async () => {
  const { p, $ } = await presenterPage();
  p.open(DECK, 2);
  const text = $('.pr-stage .sl-body p').textContent;
  assert.equal(text, `Back in 5${NBSP}minutes, at 7:30${NBSP}p.m., for 20${NBSP}pax; not 5 mins.`);
  const cases = [
    ['8 persons)', `8${NBSP}persons)`],
    ['at 9 a.m.', `at 9${NBSP}a.m.`],
    ['10 min · 2 pax', `10${NBSP}min · 2${NBSP}pax`],
    ['5 minutesx', '5 minutesx'],
    ['five minutes', 'five minutes'],
    ['3  pax', '3  pax'],
  ];
  const div = p.root.ownerDocument.createElement('div');
  for (const [input, expected] of cases) {
    div.textContent = input;
    p.constructor.keepUnitsTogether(div);
    assert.equal(div.textContent, expected, input);
  }
});

test('the slide frame carries the part colour, heading, background and corner buttons', async () => {
  const { p, window } = await presenterPage();
  window.eval(`registerDeck({ id: 'bg-deck', subject: 'fbo', term: 2, week: 1, session: 3, title: 'T', label: 'L',
    sections: [{ id: 's', title: 'S', color: '#123456' }],
    slides: [
      { section: 's', title: 'A <b>', background: 'background-dining', art: 'left', html: () => '<p>x</p>' },
      { section: 'gone', title: 'B', heading: 'Heading <em>it</em>', background: 'background-missing', html: () => '' },
      { section: 's', layout: 'scene', title: 'C', html: () => '' },
    ] })`);
  const frame = (deck, i) => {
    const div = window.document.createElement('div');
    div.innerHTML = p.slideMarkup.call({ deck: window.eval('DECKS')[deck] }, i);
    return div.firstElementChild;
  };
  const a = frame('bg-deck', 0);
  assert.equal(a.className, 'slide slide-content has-bg bg-left');
  assert.equal(a.getAttribute('aria-roledescription'), 'slide');
  assert.equal(a.getAttribute('aria-label'), 'Slide 1 of 3: A <b>');
  assert.equal(a.style.getPropertyValue('--part'), '#123456');
  assert.match(a.getAttribute('style'), /--bg:url\('https:\/\/lumevo\.localhost\/subjects\/fbo\/pictures\/background-dining\.webp'\)/);
  assert.equal(a.querySelector('.sl-head h2').textContent, 'A <b>');

  const b = frame('bg-deck', 1);
  assert.equal(b.className, 'slide slide-content', 'an unregistered background is left out');
  assert.equal(b.style.getPropertyValue('--part'), '#c9a86a', 'gold without a section colour');
  assert.equal(b.querySelector('.sl-head h2 em').textContent, 'it', 'a heading is lesson markup');

  assert.equal(frame('bg-deck', 2).querySelector('.sl-head'), null, 'no heading bar on a scene');
  assert.equal(frame(DECK, 0).querySelector('.sl-head'), null, 'no heading bar on a title slide');

  const quiz = frame(DECK, 3);
  assert.equal(quiz.querySelector('.sl-print [data-print]').getAttribute('data-print'), 'fbo-sheet-1');
  const reset = quiz.querySelector('button.qz-reset');
  assert.equal(reset.getAttribute('data-pr'), 'reset-quiz');
  assert.equal(reset.title, 'Clear the answers');
});

test('a part colour or background that is not plainly one never reaches a style attribute', async () => {
  const { p, window, root } = await presenterPage();
  const colours = ['red;background:url(https://evil.example/x)', 'expression(alert(1))', 'url(x.webp)',
    '#fff;--bg:url(//evil.example)', 'rgb(1,2,3)}body{display:none'];
  const pictures = {
    'bg-other': 'https://evil.example/a.webp',
    'bg-script': 'javascript:alert(1)',
    'bg-quote': "subjects/fbo/pictures/a.webp');background:url('https://evil.example/x",
    'bg-paren': 'subjects/fbo/pictures/a).webp',
  };
  window.eval(`Object.assign(PICTURES, ${JSON.stringify(pictures)});
    registerDeck({ id: 'odd-deck', subject: 'fbo', term: 2, week: 1, session: 4, title: 'T', label: 'L',
      sections: ${JSON.stringify(colours.map((color, i) => ({ id: 's' + i, title: 'S' + i, color })))},
      slides: ${JSON.stringify(colours.map((c, i) => ({ section: 's' + i, title: 'C' + i })))}
        .concat(${JSON.stringify(Object.keys(pictures))}.map((background) => ({ section: 's0', title: background, background })))
        .map((slide) => Object.assign(slide, { html: () => '<p>x</p>' })) })`);
  assert.equal(p.open('odd-deck'), true);
  for (const dot of root.querySelectorAll('.pr-part-dot')) {
    assert.equal(dot.getAttribute('style'), 'background:#c9a86a', 'the slide list keeps its own gold');
  }
  const deck = window.eval('DECKS')['odd-deck'];
  deck.slides.forEach((slide, i) => {
    const box = window.document.createElement('div');
    box.innerHTML = p.slideMarkup(i);
    const article = box.firstElementChild;
    assert.equal(article.getAttribute('style'), '--part:#c9a86a', `${slide.title}: only the gold part colour`);
    assert.equal(article.classList.contains('has-bg'), false, `${slide.title}: no background`);
  });
});

test('every sample quick check gives the teacher its answer and the reason for it', async () => {
  const page = withPopup(await presenterPage({
    // The sample lessons, as the main page loads them; their decks replace the test decks of the same ids.
    setup: (window) => {
      for (const entry of MANIFEST.load.index) {
        if (entry.kind === 'style') continue;
        const file = path.join(LESSONS, ...entry.path.split('/'));
        new vm.Script(fs.readFileSync(file, 'utf8'), { filename: entry.path }).runInContext(window);
      }
    },
  }));
  const { p, $, window } = page;
  const words = (el) => (el ? el.textContent.replace(/\s+/g, ' ').trim() : '');
  const checks = [];
  for (const deck of Object.values(window.eval('DECKS'))) {
    deck.slides.forEach((slide, i) => { if (slide.quiz) checks.push([deck.id, i]); });
  }
  assert.ok(checks.length > 0, 'the sample lessons hold quick checks');
  const missing = [];
  for (const projecting of [false, true]) {
    if (projecting) await p.startProjector();
    for (const [id, i] of checks) {
      p.open(id, i);
      const where = `${id} slide ${i + 1}${projecting ? ' on the projector' : ''}`;
      const right = p.slide.querySelector('.quiz .qz-choice[data-correct]');
      const note = $('.pr-notes-text .nt-answer');
      if (!right || !note) {
        missing.push(`${where}: ${right ? 'no answer in the notes' : 'no right choice'}`);
        continue;
      }
      const told = words(note.querySelector('p'));
      const letter = words(right.querySelector('.letter'));
      if (!told.startsWith(letter + ' ')) missing.push(`${where}: the answer does not begin with ${letter}: ${told}`);
      const explain = p.slide.querySelector('.quiz .qz-explain');
      if (explain && !told.endsWith(words(explain))) missing.push(`${where}: the reason is missing: ${told}`);
    }
  }
  assert.deepEqual(missing, []);
});

test('notes put the script first, fold the background and hide the answer from the class', async () => {
  const page = withPopup(await presenterPage());
  const { p, $ } = page;
  p.open(DECK, 1);
  const lines = () => [...$('.pr-notes-text').children].map((el) => el.tagName + '.' + el.className);
  assert.deepEqual(lines(), ['P.nt nt-say', 'DETAILS.nt nt-answer', 'P.nt nt-ask', 'DETAILS.nt-more-box']);
  assert.equal($('.nt-say').textContent, 'Say the point.');
  assert.equal($('.nt-answer summary').textContent, 'AnswerShow');
  assert.equal($('.nt-answer p').innerHTML, '<b>B</b> Two.');
  assert.equal($('.nt-answer').open, false, 'folded while the class may see this screen');
  assert.equal($('.nt-more-box').open, false);
  assert.deepEqual([...$('.nt-more-box').querySelectorAll('.nt-more')].map((e) => e.textContent),
    ['Background first.', 'More background.']);

  $('.nt-more-box').open = true;
  $('.nt-more-box').dispatchEvent(new page.window.Event('toggle'));
  assert.equal(page.stored().notesMore, true);
  p.go(2);
  p.go(1);
  assert.equal($('.nt-more-box').open, true, 'More for the teacher stays as the teacher left it');

  await p.startProjector();
  assert.equal($('.nt-answer').open, true, 'open while only the teacher sees this screen');
  p.stopProjector();
  assert.equal($('.nt-answer').open, false);

  p.go(2);
  assert.deepEqual(lines(), ['P.nt nt-do']);
  p.go(4);
  assert.deepEqual(lines(), ['P.nt nt-more'], 'without a Say line the background simply follows');
  p.go(0);
  assert.equal($('.pr-notes-text').textContent, 'No notes for this slide.');
});

test('preferences are read cleanly and every slide shown is remembered', async () => {
  const cases = [
    ['nothing stored', undefined,
      { deck: null, positions: {}, notes: true, motion: true, notesMore: false, outline: null, notesSize: 24 }],
    ['odd values fall back', { deck: 'gone', notes: 0, motion: 'no', notesMore: 'yes', outline: 'open', notesSize: 'big' },
      { deck: null, positions: {}, notes: true, motion: true, notesMore: false, outline: null, notesSize: 24 }],
    ['kept values', { deck: DECK, notes: false, motion: false, notesMore: true, outline: false, notesSize: 30 },
      { deck: DECK, positions: {}, notes: false, motion: false, notesMore: true, outline: false, notesSize: 30 }],
    ['positions: unknown decks and non-integers dropped, the rest kept within the deck',
      { positions: { [DECK]: 42, 'fbo-t2w1s2': 1.5, gone: 2, toString: 1 }, notesSize: 50 },
      { deck: null, positions: { [DECK]: 4 }, notes: true, motion: true, notesMore: false, outline: null, notesSize: 40 }],
  ];
  for (const [name, stored, expected] of cases) {
    const { p } = await presenterPage({ stored });
    assert.deepEqual(JSON.parse(JSON.stringify(p.prefs)), expected, name);
  }

  const page = await presenterPage({ stored: { deck: DECK, positions: { [DECK]: 3 } } });
  assert.equal(page.p.resume(), true);
  assert.deepEqual(at(page.p), [3, 0]);
  page.p.next();
  assert.deepEqual(page.stored().positions, { [DECK]: 4 });
  page.p.end();
  assert.equal(page.stored().deck, null);
  assert.equal(page.root.innerHTML, '');
  assert.equal(page.p.resume(), false);

  const broken = await presenterPage();
  Object.defineProperty(broken.window, 'localStorage', { configurable: true, get() { throw new Error('denied'); } });
  broken.p.open(DECK, 2);
  broken.p.toggleNotes();
  assert.equal(broken.p.prefs.notes, false, 'without storage the choice holds for the page');
});

test('the slide list folds on a narrow window until the teacher chooses', async () => {
  const { p, root, $, window } = await presenterPage({ width: 1366 });
  p.open(DECK, 2);
  assert.ok(root.classList.contains('outline-folded'));
  assert.equal($('.pr-rail [data-pr="outline"]').getAttribute('aria-expanded'), 'false');
  p.onKey(keyEvent(window, 'l'));
  assert.ok(!root.classList.contains('outline-folded'));
  assert.equal(window.document.activeElement, $('.pr-item.is-current'), 'the focus goes to the current slide');
  assert.equal($('.pr-fold').getAttribute('aria-expanded'), 'true');
  setWidth(window, 800);
  p.fit();
  assert.ok(!root.classList.contains('outline-folded'), 'the choice holds on any width');
  p.toggleOutline();
  assert.equal(window.document.activeElement, $('.pr-rail [data-pr="outline"]'));
  setWidth(window, 1600);
  p.fit();
  assert.ok(root.classList.contains('outline-folded'));

  const wide = await presenterPage({ width: 1400 });
  wide.p.open(DECK);
  assert.ok(!wide.root.classList.contains('outline-folded'));
});

test('the notes go beside the slide when that gives a larger slide', async () => {
  const { p, root, $ } = await presenterPage();
  p.open(DECK);
  const main = $('.pr-main');
  const sized = (el, w, h) => {
    Object.defineProperty(el, 'clientWidth', { configurable: true, value: w });
    Object.defineProperty(el, 'clientHeight', { configurable: true, value: h });
  };
  const cases = [
    ['a 1366 by 768 laptop, list folded', 1290, 680, true, 270],
    ['a tall window', 1000, 1000, false, 270],
    ['a narrower laptop window', 1100, 760, false, 270],
    ['a wide, short window', 1600, 600, true, 380],
    ['the notes width between its bounds', 1400, 640, true, 354],
  ];
  for (const [name, w, h, beside, notesW] of cases) {
    sized(main, w, h);
    p.fit();
    assert.equal(root.classList.contains('notes-beside'), beside, name);
    assert.equal(root.style.getPropertyValue('--notes-w'), notesW + 'px', name);
  }
  sized($('.pr-stage'), 640, 400);
  p.fit();
  assert.equal($('.pr-stage .pr-frame').style.getPropertyValue('--scale'), '0.5000');
});

test('preferences show on the screen: notes, animations and the notes size', async () => {
  const { p, root, $, window, click } = await presenterPage();
  p.open(DECK);
  p.onKey(keyEvent(window, 'n'));
  assert.ok(root.classList.contains('notes-off'));
  assert.equal($('.pr-tools [data-pr="notes"]').getAttribute('aria-pressed'), 'false');
  const motion = $('.pr-tools [data-pr="motion"]');
  assert.equal(motion.textContent, 'Pause animations');
  click(motion);
  assert.ok(root.classList.contains('motion-off'));
  assert.equal(motion.textContent, 'Play animations');
  assert.equal(motion.getAttribute('aria-pressed'), 'false');

  const sizes = [[-5, 16], [1, 18], [20, 40], [-1, 38]];
  for (const [change, size] of sizes) {
    p.notesSize(change);
    assert.equal(root.style.getPropertyValue('--notes-size'), size + 'px', `after ${change}`);
  }
  click($('[data-pr="notes-larger"]'));
  click($('[data-pr="notes-larger"]'));
  assert.equal(p.prefs.notesSize, 40, 'stops at 40');
});

test('a slide timer counts down, pauses, finishes and starts again', async () => {
  const { p, $, clock, window, click } = await presenterPage();
  p.open(DECK, 2);
  const timer = () => $('.pr-stage [data-timer]');
  const shown = () => [timer().querySelector('.timer-time').textContent,
    timer().classList.contains('running'), timer().classList.contains('done')];
  assert.deepEqual(shown(), ['5:00', false, false]);

  p.onKey(keyEvent(window, 't'));
  assert.deepEqual(shown(), ['5:00', true, false]);
  await clock.advance(750);
  assert.deepEqual(shown(), ['5:00', true, false], 'the seconds are rounded up during the first second');
  await clock.advance(250);
  assert.deepEqual(shown(), ['4:59', true, false]);
  click(timer().querySelector('.timer-btn'));
  await clock.advance(10000);
  assert.deepEqual(shown(), ['4:59', false, false], 'paused');
  p.toggleTimer();
  await clock.advance(1000);
  assert.deepEqual(shown(), ['4:58', true, false], 'resumed where it was');

  p.go(3);
  await clock.advance(60000);
  p.go(2);
  assert.deepEqual(shown(), ['3:58', true, false], 'it ran on while another slide was shown');

  await clock.advance(240000);
  assert.deepEqual(shown(), ['0:00', true, true]);
  p.toggleTimer();
  assert.deepEqual(shown(), ['0:00', false, true], 'the next press stops it at 0:00');
  p.toggleTimer();
  assert.deepEqual(shown(), ['5:00', true, false], 'and the press after that starts it from its full length');

  p.go(0);
  assert.doesNotThrow(() => p.toggleTimer(), 'a slide without a timer ignores T');
  assert.equal(p.timers.size, 1);
});

test('a quick check is answered once and cleared by Clear the answers', async () => {
  const { p, $, click } = await presenterPage();
  p.open(DECK, 3);
  const choices = () => [...p.root.querySelectorAll('.pr-stage .qz-choice')];
  const quiz = () => $('.pr-stage .quiz');
  click(choices()[2].querySelector('span'));
  assert.equal(quiz().className, 'quiz answered got-wrong');
  assert.deepEqual(choices().map((c) => c.className), ['qz-choice', 'qz-choice right', 'qz-choice picked']);
  assert.ok(choices().every((c) => c.getAttribute('aria-disabled') === 'true'));
  click(choices()[1]);
  assert.deepEqual(choices().map((c) => c.classList.contains('picked')), [false, false, true], 'a second pick changes nothing');
  assert.deepEqual([...p.snapshot().quizzes], [2]);

  click($('.pr-stage .qz-reset'));
  assert.equal(quiz().className, 'quiz');
  assert.ok(choices().every((c) => c.className === 'qz-choice' && !c.hasAttribute('aria-disabled')));
  click(choices()[1]);
  assert.equal(quiz().className, 'quiz answered got-right');
  assert.deepEqual([...p.snapshot().quizzes], [1]);
});

test('keys move the slides except where the teacher is typing or on a control', async () => {
  const { p, window, $ } = await presenterPage();
  const input = window.document.createElement('input');
  window.document.body.append(input);
  p.open(DECK, 1);
  const cases = [
    ['ArrowRight', {}, [1, 1], true],
    ['PageDown', {}, [1, 2], true],
    [' ', {}, [1, 3], true],
    ['Enter', {}, [2, 0], true],
    ['Backspace', {}, [1, 3], true],
    ['ArrowUp', {}, [1, 2], true],
    ['End', {}, [4, 2], true],
    ['Home', {}, [0, 0], true],
    ['ArrowRight', { ctrlKey: true }, [0, 0], false],
    ['ArrowRight', { altKey: true }, [0, 0], false],
    ['ArrowRight', { target: input }, [0, 0], false],
    [' ', { target: 'button' }, [0, 0], false],
    ['Enter', { target: 'button' }, [0, 0], false],
    ['ArrowRight', { target: 'button' }, [1, 0], true],
  ];
  for (const [key, opts, expected, cancelled] of cases) {
    const target = opts.target === 'button' ? $('[data-pr="notes"]') : opts.target;
    const event = keyEvent(window, key, { ...opts, target });
    p.onKey(event);
    assert.deepEqual(at(p), expected, `${JSON.stringify(key)} ${JSON.stringify(Object.keys(opts))}`);
    assert.equal(event.defaultPrevented, cancelled, `default of ${JSON.stringify(key)}`);
  }
  p.end();
  assert.equal(p.onKey(keyEvent(window, 'ArrowRight')), false, 'nothing without a deck');
});

test('clicks reach the shell: print, documents and the session page', async () => {
  const page = await presenterPage();
  const { p, $, click } = page;
  p.open(DECK, 3);
  click($('.pr-stage [data-print]').querySelector('span'));
  click($('.pr-tools [data-pr="handouts"]'));
  p.enterPresenting();
  click($('.pr-rail [data-pr="home"]'));
  assert.deepEqual(page.app.map(([name, arg]) => [name, typeof arg === 'string' ? arg : arg.id]),
    [['printDoc', 'fbo-sheet-1'], ['openHandouts', DECK], ['showSession', DECK]]);
  assert.equal(p.presenting, false, 'the session page leaves full screen first');
  click(page.root.querySelectorAll('.pr-item')[4]);
  assert.deepEqual(at(p), [4, 0]);
});

test('swipes with a finger or pen move the slides; a mouse drag does not', async () => {
  const { p, $, window } = await presenterPage();
  p.open(DECK, 1);
  const swipe = (type, dx, dy, target = $('.pr-stage .sl-body')) => {
    const opts = { bubbles: true, pointerId: 7, pointerType: type, clientX: 300, clientY: 300 };
    target.dispatchEvent(new window.PointerEvent('pointerdown', opts));
    target.dispatchEvent(new window.PointerEvent('pointerup', { ...opts, clientX: 300 + dx, clientY: 300 + dy }));
  };
  const cases = [
    ['touch to the left', 'touch', -80, 10, [1, 1]],
    ['pen to the right', 'pen', 90, -70, [1, 0]],
    ['mouse', 'mouse', -200, 0, [1, 0]],
    ['too short', 'touch', -60, 0, [1, 0]],
    ['too steep', 'touch', -200, 80, [1, 0]],
  ];
  for (const [name, type, dx, dy, expected] of cases) {
    swipe(type, dx, dy);
    assert.deepEqual(at(p), expected, name);
  }
  swipe('touch', -200, 0, $('[data-pr="next"]'));
  assert.deepEqual(at(p), [1, 0], 'a press outside the stage is a click, not a swipe');
});

test('full screen: F enters and leaves, and the system leaving ends presenting', async () => {
  const page = await presenterPage();
  const { p, window, root, clock } = page;
  const document = window.document;
  let fullscreen = null;
  Object.defineProperty(document, 'fullscreenEnabled', { configurable: true, value: true });
  Object.defineProperty(document, 'fullscreenElement', { configurable: true, get: () => fullscreen });
  root.requestFullscreen = () => { fullscreen = root; return Promise.resolve(); };
  document.exitFullscreen = () => { fullscreen = null; return Promise.resolve(); };
  window.screen.isExtended = false;
  withPopup(page);
  p.open(DECK);

  await p.present();
  assert.equal(page.popups.length, 0, 'no second display: no slides window');
  assert.ok(p.presenting && root.classList.contains('is-presenting') && document.body.classList.contains('presenting'));
  await settle();
  assert.equal(fullscreen, root);

  root.dispatchEvent(new window.PointerEvent('pointermove', { bubbles: true }));
  assert.ok(root.classList.contains('controls-shown'));
  await clock.advance(2500);
  assert.ok(!root.classList.contains('controls-shown'), 'the controls hide 2.5 s after the pointer stops');

  p.onKey(keyEvent(window, 'F'));
  await settle();
  assert.equal(p.presenting, false);
  assert.equal(fullscreen, null);
  assert.ok(!document.body.classList.contains('presenting'));

  await p.present();
  await settle();
  fullscreen = null;
  document.dispatchEvent(new window.Event('fullscreenchange'));
  assert.equal(p.presenting, false, 'the system Esc ends presenting');

  // A refusal still fills the window, and nothing is left later that was not entered.
  root.requestFullscreen = () => Promise.reject(new Error('denied'));
  let exited = 0;
  document.exitFullscreen = () => { exited += 1; return Promise.resolve(); };
  await p.present();
  await settle();
  assert.ok(p.presenting);
  fullscreen = window.document.body;
  p.exitPresenting();
  assert.equal(exited, 0);
});

test('the projector: P opens it, the presenter view follows, F does nothing, closing by hand is noticed', async () => {
  const page = withPopup(await presenterPage());
  const { p, root, $, bus, clock, window } = page;
  p.open(DECK, 1);
  p.onKey(keyEvent(window, 'p'));
  await settle();
  assert.equal(page.popups.length, 1);
  assert.deepEqual([page.popups[0].url, page.popups[0].name, page.popups[0].features],
    ['audience.html', 'lumevo-projector', 'popup,width=1280,height=760']);
  assert.ok(p.projecting && root.classList.contains('has-projector'));
  const button = $('.pr-tools [data-pr="projector"]');
  assert.equal(button.textContent, 'Stop projecting');
  assert.equal(button.getAttribute('aria-pressed'), 'true');
  assert.equal($('.pr-next-title').textContent, 'Next build, 1 of 3');
  const last = () => bus.sent[bus.sent.length - 1];
  assert.deepEqual({ ...last(), instance: 0 }, { type: 'state', deck: DECK, index: 1, step: 0, motion: true, timer: null,
    quizzes: [], app: 'lumevo', from: 'presenter', instance: 0, seq: 1 });

  await clock.advance(65000);
  assert.equal($('.pr-clock').textContent, '1:05');

  const count = bus.sent.length;
  p.next();
  p.next();
  p.toggleMotion();
  assert.equal(bus.sent.length, count, 'nothing is sent before the event is over');
  await settle();
  assert.equal(bus.sent.length, count + 1, 'several changes send one message');
  assert.deepEqual([last().step, last().motion], [2, false]);
  // Reduce effects keeps the projector's builds still even while the presenter plays them.
  window.document.documentElement.setAttribute('data-effects', 'reduced');
  p.toggleMotion();
  await settle();
  assert.deepEqual([p.prefs.motion, last().motion], [true, false]);
  window.document.documentElement.removeAttribute('data-effects');
  p.toggleMotion();
  await settle();
  p.next();
  await settle();
  assert.equal($('.pr-next-title').textContent, '3. Timer');
  p.go(4, 'end');
  await settle();
  assert.equal($('.pr-next-title').textContent, 'End of the lesson');
  assert.equal($('.pr-next-frame').innerHTML, '');

  await p.present();
  assert.ok(!p.presenting, 'F does nothing while projecting');

  page.popups[0].closed = true;
  await clock.advance(1000);
  assert.equal(p.projecting, false);
  assert.equal(button.textContent, 'Projector');
  assert.ok(!root.classList.contains('has-projector'));
  const clockText = $('.pr-clock').textContent;
  await clock.advance(5000);
  assert.equal($('.pr-clock').textContent, clockText, 'the clock stopped');
});

test('the projector inside the host, Present falling back, and a deck ended while projecting', async () => {
  const answers = [];
  const page = await presenterPage({ host: { audience_open: (args) => answers.shift(), audience_close: () => null } });
  const { p, bus, calls, window } = page;
  let asked = 0;
  Object.defineProperty(window.document, 'fullscreenEnabled', { configurable: true, value: true });
  page.root.requestFullscreen = () => { asked += 1; return Promise.resolve(); };
  p.open(DECK);

  answers.push('');
  await p.present();
  assert.deepEqual(calls.pop(), ['audience_open', { force: false }]);
  assert.ok(p.presenting && asked === 1, 'no second display: full screen here');
  p.exitPresenting();

  answers.push('projector');
  await p.present();
  assert.ok(p.projecting && !p.presenting);

  p.end();
  const last = bus.sent[bus.sent.length - 1];
  assert.equal(last.type, 'blank', 'ending the deck blanks the projector');
  assert.ok(p.projecting, 'the slides window stays open');
  p.open('fbo-t2w1s2', 2);
  await settle();
  assert.deepEqual([bus.sent[bus.sent.length - 1].deck, bus.sent[bus.sent.length - 1].index], ['fbo-t2w1s2', 2]);

  p.onKey(keyEvent(window, 'Escape'));
  assert.equal(p.projecting, false);
  assert.deepEqual(calls.pop(), ['audience_close', {}]);
  assert.equal(bus.sent[bus.sent.length - 1].type, 'close');

  answers.push('refused');
  assert.equal(await p.startProjector(), false, 'an answer other than projector or window opened nothing');
  assert.deepEqual(calls.pop(), ['audience_open', { force: true }]);
});

test('messages from the slides window: hello, the remote keys and bye', async () => {
  const page = withPopup(await presenterPage());
  const { p, bus, window } = page;
  p.open(DECK, 1);
  const audience = new (window.eval('ProjectorLink'))('audience', () => {});
  const fromAudience = (message) => { audience.send(message); bus.deliver(); };

  fromAudience({ type: 'key', key: 'PageDown' });
  assert.deepEqual(at(p), [1, 0], 'keys count only while projecting');
  fromAudience({ type: 'hello' });
  assert.equal(bus.sent.filter((m) => m.from === 'presenter').length, 0);

  await p.toggleProjector();
  const sent = bus.sent.length;
  fromAudience({ type: 'hello' });
  assert.equal(bus.sent.length, sent + 2, 'a hello gets the state at once');
  assert.equal(bus.sent[bus.sent.length - 1].type, 'state');

  const keys = [['PageDown', [1, 1]], [' ', [1, 2]], ['Backspace', [1, 1]], ['End', [4, 2]], ['Home', [0, 0]],
    ['ArrowDown', [1, 0]], ['ArrowLeft', [0, 0]], ['x', [0, 0]]];
  for (const [key, expected] of keys) {
    fromAudience({ type: 'key', key });
    assert.deepEqual(at(p), expected, JSON.stringify(key));
  }
  fromAudience({ type: 'bye' });
  assert.equal(p.projecting, false);
  assert.equal(page.popups[0].closed, false, 'a bye closes nothing');
  assert.equal(p.link.watch, null, 'and stops watching the popup');
});

test('audience mode shows exactly the state the presenter sends', async () => {
  const page = withPopup(await presenterPage());
  const { p, bus, window, clock, click } = page;
  const section = window.document.createElement('section');
  window.document.body.append(section);
  const aud = window.eval('(s) => new Presenter(s, { audience: true })')(section);
  const shown = () => [aud.deck && aud.deck.id, aud.index, aud.step];
  const pass = async () => {
    await settle();
    const state = bus.sent[bus.sent.length - 1];
    aud.showRemote(state);
    return state;
  };
  p.open(DECK, 1);
  await p.startProjector();
  await pass();
  assert.deepEqual(shown(), [DECK, 1, 0]);
  assert.equal(section.querySelector('.pr-notes, .pr-outline, .pr-controls'), null, 'no notes, list or controls');

  p.next();
  p.next();
  await pass();
  assert.deepEqual(shown(), [DECK, 1, 2]);
  assert.equal(section.querySelector('[data-step="2"]').className, 'on now');

  p.toggleMotion();
  await pass();
  assert.ok(section.classList.contains('motion-off'));

  p.go(2);
  p.toggleTimer();
  await pass();
  await clock.advance(1000);
  aud.tickTimers();
  assert.equal(section.querySelector('.timer-time').textContent, '4:59', 'the same time in both windows');
  p.toggleTimer();
  await pass();
  await clock.advance(5000);
  aud.tickTimers();
  assert.equal(section.querySelector('.timer-time').textContent, '4:59', 'paused in both windows');

  p.go(3);
  click(page.root.querySelectorAll('.pr-stage .qz-choice')[0]);
  await pass();
  const quiz = () => section.querySelector('.quiz').className;
  assert.equal(quiz(), 'quiz answered got-wrong');
  assert.ok(section.querySelectorAll('.qz-choice')[1].classList.contains('right'));
  click(page.$('.pr-stage .qz-reset'));
  await pass();
  assert.equal(quiz(), 'quiz', 'cleared in both windows');
  click(page.root.querySelectorAll('.pr-stage .qz-choice')[1]);
  await pass();
  assert.equal(quiz(), 'quiz answered got-right');

  aud.showRemote({ type: 'state', deck: 'not-here', index: 0, step: 0, motion: true, timer: null, quizzes: [] });
  assert.equal(section.querySelector('.pr-frame').innerHTML, '', 'a deck this page lacks empties the stage');
  assert.equal(aud.slide, null);
  assert.equal(aud.deck, null, 'the old deck is not kept as if it were shown');
  aud.showRemote({ type: 'blank' });
  assert.equal(section.querySelector('.pr-frame').innerHTML, '');
  aud.showRemote({ type: 'state', deck: DECK, index: 3, step: 0, motion: true, timer: null, quizzes: [1] });
  assert.equal(quiz(), 'quiz answered got-right', 'the same slide is drawn again after a blank');
  aud.showRemote({ type: 'state', deck: 'fbo-t2w1s2', index: 4, step: 1, motion: true, timer: null });
  assert.deepEqual(shown(), ['fbo-t2w1s2', 4, 1], 'another deck opens at the state');
});

test('a button clicked with the mouse hands the focus to the slide area; one pressed with the keyboard keeps it', async () => {
  const page = await presenterPage({ width: 1600 });
  const { p, window, $ } = page;
  p.open(DECK, 3);
  const stage = $('.pr-main > .pr-stage');
  const press = (el, detail) => {
    el.focus();
    el.dispatchEvent(new window.MouseEvent('click', { bubbles: true, cancelable: true, detail }));
  };
  const cases = [
    ['Notes', () => $('.pr-tools [data-pr="notes"]')],
    ['Pause animations', () => $('.pr-tools [data-pr="motion"]')],
    ['Larger notes', () => $('[data-pr="notes-larger"]')],
    ['Next', () => $('[data-pr="next"]')],
    ['Back', () => $('[data-pr="prev"]')],
    ['a slide in the list', () => page.root.querySelectorAll('.pr-item')[3]],
    ['a quick check choice', () => page.root.querySelector('.pr-stage .qz-choice')],
    ['Clear the answers', () => $('.pr-stage .qz-reset')],
  ];
  for (const [name, find] of cases) {
    press(find(), 0);
    assert.notEqual(window.document.activeElement, stage, `${name} by keyboard keeps its focus`);
    const button = find();
    press(button, 1);
    assert.equal(window.document.activeElement, stage, `${name} by mouse`);
  }
  // With the focus on the slide area, Space and Enter move the slides.
  p.go(1, 0);
  for (const key of [' ', 'Enter']) {
    const event = keyEvent(window, key, { target: stage });
    assert.equal(p.onKey(event), true, JSON.stringify(key));
    assert.equal(event.defaultPrevented, true);
  }
  assert.deepEqual(at(p), [1, 2]);
  // The buttons that go elsewhere, or keep the focus with the list, are left alone.
  press($('.pr-fold'), 1);
  assert.equal(window.document.activeElement, $('.pr-rail [data-pr="outline"]'), 'folding keeps the focus with the list');
});

test('the slides window leaves out the print button and Clear the answers, and keeps the room they take', async () => {
  const { p, window } = await presenterPage();
  const frame = (that, i) => {
    const div = window.document.createElement('div');
    div.innerHTML = p.slideMarkup.call(that, i);
    return div.firstElementChild;
  };
  const deck = window.eval('DECKS')[DECK];
  const cases = [
    ['the presenter', { deck }, true],
    ['the slides window', { deck, audience: true }, false],
  ];
  for (const [name, that, teacher] of cases) {
    const quiz = frame(that, 3);
    assert.equal(!!quiz.querySelector('[data-print], .print-btn'), teacher, `${name}: print button`);
    assert.equal(!!quiz.querySelector('.qz-reset'), teacher, `${name}: Clear the answers`);
    assert.ok(quiz.classList.contains('sl-tools'), `${name}: the slide's foot stays free`);
    assert.ok(quiz.querySelector('.quiz'), `${name}: the quick check itself shows`);
    assert.equal(frame(that, 1).classList.contains('sl-tools'), false, `${name}: a slide without them`);
  }
});

test('showing a slide scrolls only the slide list, never the section or the page around it', async () => {
  const { p, window, $ } = await presenterPage({ width: 1600 });
  const scrolled = [];
  window.HTMLElement.prototype.scrollIntoView = function scrollIntoView() { scrolled.push(this.className); };
  p.open(DECK, 4);
  p.toggleOutline();
  p.toggleOutline();
  assert.equal(window.document.activeElement, $('.pr-item.is-current'));
  assert.deepEqual(scrolled, []);
});
