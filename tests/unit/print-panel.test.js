'use strict';
// The print panel against a stand-in host: the papers a printer offers, runs by
// orientation, the jobs each run sends, both sides by hand, the preview's marks
// and the texts the teacher reads.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, appFile, installClock, settle } = require('./helpers/page');
const { SLIDES_GLOBALS, declaredNames } = require('./helpers/lesson-globals');

async function panelPage() {
  const window = openWindow();
  await loadScripts(window, {
    'js/util.js': ['store', 'escapeHtml', 'hostInvoke'],
    'js/icons.js': declaredNames(appFile('js/icons.js')),
    'js/slides.js': SLIDES_GLOBALS,
    'js/deped-seal.js': ['DEPED_SEAL_PNG'],
    'js/paper.js': ['* as Paper'],
    'js/school.js': declaredNames(appFile('js/school.js')),
    'js/print-jobs.js': declaredNames(appFile('js/print-jobs.js')),
    'js/print-pages.js': declaredNames(appFile('js/print-pages.js')),
    'js/print-panel.js': declaredNames(appFile('js/print-panel.js')),
  });
  const clock = installClock(window);
  return { window, document: window.document, g: (name) => window.eval(name), clock };
}

const plain = (value) => JSON.parse(JSON.stringify(value));

/** A printer record as printers_list gives it, with what a test needs over a plain one. */
function printer(name, fields = {}) {
  return {
    name, ready: true, state: 'Ready', warning: null, default: false, test: false, color: true, duplex: true,
    collate: true, landscape: true,
    papers: [{ id: 9, name: 'A4', width: 2100, height: 2970 }, { id: 1, name: 'Letter', width: 2159, height: 2794 }],
    custom: false, customMin: [0, 0], customMax: [0, 0], sources: [], media: [], quality: false, resolutions: [],
    ...fields,
  };
}

const doc = (id, landscape = false) => ({ id, title: 'Title ' + id, label: 'Label ' + id, landscape, plan: false,
  render: () => `<p>${id}</p>` });

test('the paper list offers the document papers a printer has or can take, then its other big sheets', async () => {
  const { g } = await panelPage();
  const papers = (p) => plain(g('PrintJobs').papers(p)).map((c) => [c.value, c.label, c.w, c.h]);
  const cases = [
    ['Letter given as 2160 x 2790 is the short bond',
      printer('p', { papers: [{ id: 1, name: 'Letter', width: 2160, height: 2790 }] }),
      [['id:1', 'Short bond, Letter (8.5 \u00d7 11 in)', 2159, 2794]]],
    ['no long bond, but custom sizes up to 2159 x 3556',
      printer('p', { custom: true, customMin: [762, 1270], customMax: [2159, 3556] }),
      [['id:9', 'A4 (210 \u00d7 297 mm)', 2100, 2970], ['id:1', 'Short bond, Letter (8.5 \u00d7 11 in)', 2159, 2794],
        ['custom:long', 'Long bond (8.5 \u00d7 13 in), custom size', 2159, 3302]]],
    ['custom sizes too short for long bond offer nothing for it',
      printer('p', { custom: true, customMax: [2159, 3000] }),
      [['id:9', 'A4 (210 \u00d7 297 mm)', 2100, 2970], ['id:1', 'Short bond, Letter (8.5 \u00d7 11 in)', 2159, 2794]]],
    ['a printer without papers takes every document paper as a custom size',
      printer('p', { papers: [] }),
      [['custom:a4', 'A4 (210 \u00d7 297 mm), custom size', 2100, 2970],
        ['custom:short', 'Short bond, Letter (8.5 \u00d7 11 in), custom size', 2159, 2794],
        ['custom:long', 'Long bond (8.5 \u00d7 13 in), custom size', 2159, 3302]]],
    ['a landscape-listed sheet still matches; scaled, small and repeated sheets are left out',
      printer('p', { papers: [
        { id: 14, name: '8.5 x 13', width: 3302, height: 2159 },
        { id: 5, name: 'Legal', width: 2159, height: 3556 },
        { id: 70, name: 'A4 scaled to fit', width: 2100, height: 2970 },
        { id: 11, name: 'A5', width: 1480, height: 2100 },
        { id: 20, name: 'Postcard', width: 1000, height: 1480 },
        { id: 21, name: '', width: 1820, height: 2570 },
      ] }),
      [['id:70', 'A4 (210 \u00d7 297 mm)', 2100, 2970], ['id:14', 'Long bond (8.5 \u00d7 13 in)', 2159, 3302],
        ['id:5', 'Legal', 2159, 3556], ['id:11', 'A5', 1480, 2100], ['id:21', '182 \u00d7 257 mm', 1820, 2570]]],
  ];
  for (const [what, p, want] of cases) assert.deepEqual(papers(p), want, what);
});

test('documents make runs of one orientation, in the order given', async () => {
  const { g } = await panelPage();
  const runs = (flags) => plain(g('PrintJobs').runs(flags.map((f, i) => doc(String(i), f))))
    .map((r) => [r.landscape, r.docs.map((d) => d.id)]);
  const cases = [
    [[false], [[false, ['0']]]],
    [[false, true, false], [[false, ['0']], [true, ['1']], [false, ['2']]]],
    [[false, false, true], [[false, ['0', '1']], [true, ['2']]]],
    [[true, true], [[true, ['0', '1']]]],
  ];
  for (const [flags, want] of cases) assert.deepEqual(runs(flags), want, JSON.stringify(flags));
});

test('by hand, the fronts are every other page and the backs go in page or reverse order', async () => {
  const { g } = await panelPage();
  const P = g('PrintJobs');
  const cases = [
    [[1, 2, 3, 4, 5], [1, 3, 5], [2, 4], ['2,4'], ['4', '2']],
    [[1, 2, 3, 4], [1, 3], [2, 4], ['2,4'], ['4', '2']],
    [[2, 5, 7], [2, 7], [5], ['5'], ['5']],
    [[1], [1], [], [''], []],
  ];
  for (const [pages, fronts, backs, inOrder, reversed] of cases) {
    const sides = plain(P.sides(pages));
    assert.deepEqual(sides, { fronts, backs }, JSON.stringify(pages));
    assert.deepEqual(plain(P.backJobs(backs, false)), inOrder);
    assert.deepEqual(plain(P.backJobs(backs, true)), reversed);
  }
});

test('the summary counts pages, sheets and copies', async () => {
  const { g } = await panelPage();
  const summary = g('PrintJobs').summary;
  const cases = [
    [[5], 3, true, '5 pages on 3 sheets of paper; 3 copies: 9 sheets'],
    [[5], 1, false, '5 pages on 5 sheets of paper'],
    [[1], 1, true, '1 page on 1 sheet of paper'],
    [[3, 3], 2, true, '6 pages on 4 sheets of paper; 2 copies: 8 sheets'],
    [[0], 4, false, 'No pages'],
  ];
  for (const [counts, copies, two, want] of cases) assert.equal(summary(counts, copies, two), want);
});

/** A stand-in host: answers by command, and keeps every call. */
function standInHost(window, answers) {
  const calls = [];
  window.__lumevo__ = {
    invoke(command, args) {
      const copy = JSON.parse(JSON.stringify(args));
      if (command === 'print_preview' || command === 'print_document' || command === 'print_page_count') {
        const root = window.document.getElementById('print-root');
        copy.laidOut = [...root.querySelectorAll('article')].map((a) => a.textContent);
        copy.printing = window.document.body.classList.contains('printing');
      }
      calls.push([command, copy]);
      const answer = answers[command];
      try {
        return Promise.resolve(typeof answer === 'function' ? answer(copy) : answer);
      } catch (err) {
        return Promise.reject(err);
      }
    },
  };
  return calls;
}

async function openToPrint(env, docs, paper = 'a4', onSent = undefined) {
  const { g, document, clock } = env;
  g('printHandouts')(docs, paper, {}, onSent);
  const root = document.querySelector('.print-dialog');
  assert.ok(root, 'the panel opens');
  for (const box of root.querySelectorAll('[data-pp-check]')) {
    box.checked = true;
    box.dispatchEvent(new env.window.Event('change', { bubbles: true }));
  }
  root.querySelector('[data-pp="continue"]').click();
  await clock.advance(100);
  return root;
}

const PREVIEW = { pages: 5, width: 595.3, height: 841.9 };

test('the check comes first, and Continue waits for all three ticks', async () => {
  const env = await panelPage();
  const { document, g, clock } = env;
  standInHost(env.window, { printers_list: { printers: [printer('Zeta')] }, print_preview: PREVIEW });
  const opener = document.createElement('button');
  document.body.appendChild(opener);
  opener.focus();
  g('printHandouts')([doc('a'), doc('b'), doc('c'), doc('d')], 'long', {});
  const root = document.querySelector('.print-dialog');
  assert.equal(root.getAttribute('role'), 'dialog');
  assert.equal(root.querySelector('.pp-what').textContent, '4 documents: Label a, Label b, Label c, \u2026');
  assert.match(root.querySelector('[data-view="check"]').textContent, /Long \(8\.5 × 13 in\) bond paper, enough/);
  await clock.advance(40);
  assert.equal(document.activeElement, root.querySelector('[data-pp-check="0"]'));
  const go = root.querySelector('[data-pp="continue"]');
  const boxes = [...root.querySelectorAll('[data-pp-check]')];
  for (const [i, box] of boxes.entries()) {
    assert.equal(go.disabled, true, `after ${i} ticks`);
    box.checked = true;
    box.dispatchEvent(new env.window.Event('change', { bubbles: true }));
  }
  assert.equal(go.disabled, false);
  boxes[1].checked = false;
  boxes[1].dispatchEvent(new env.window.Event('change', { bubbles: true }));
  assert.equal(go.disabled, true);

  // Escape closes, the host's preview store is cleared, and the focus goes back.
  root.dispatchEvent(new env.window.KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  assert.equal(document.querySelector('.print-dialog'), null);
  assert.equal(document.activeElement, opener);
});

test('without the host, the panel only says where lessons print', async () => {
  const env = await panelPage();
  env.g('printHandouts')([doc('a')], 'a4', {});
  const root = env.document.querySelector('.print-dialog');
  const plainView = root.querySelector('[data-view="plain"]');
  assert.equal(plainView.hidden, false);
  assert.match(plainView.textContent, /^Lessons print from the Lumevo app on a Windows computer, on paper, to a printer connected to it\.Close$/);
  assert.equal(root.querySelector('[data-view="check"]').hidden, true);
});

test('portrait, landscape, portrait print as three jobs, each laid out alone, and the sent screen says where', async () => {
  const env = await panelPage();
  const calls = standInHost(env.window, {
    printers_list: { printers: [printer('alpha', { ready: false, state: 'Offline' }), printer('Zeta', { default: true })] },
    print_preview: (args) => ({ ...PREVIEW, width: args.job.landscape ? 841.9 : 595.3 }),
    print_preview_page: 'data:image/png;base64,AAAA',
    print_document: (args) => ({ ok: true, printer: args.job.printer, pdf: null }),
  });
  const docs = [doc('p1'), doc('l1', true), doc('p2')];
  const root = await openToPrint(env, docs, 'short');
  assert.equal(root.querySelector('.pp-printer-name').textContent, 'Zeta default');
  assert.equal(root.querySelector('[data-pp-field="paper"]').value, 'id:1');
  assert.equal(root.querySelector('[data-pp-field="pages"]'), null);
  assert.match(root.querySelector('.pp-options').textContent, /All the pages of the 3 documents/);
  const heads = [...root.querySelectorAll('.pp-run-head')].map((h) => h.firstChild.textContent.trim());
  assert.deepEqual(heads, ['Portrait documents', 'Landscape documents', 'Portrait documents']);
  assert.equal(root.querySelector('.pp-summary').textContent, '15 pages on 15 sheets of paper');

  const previews = calls.filter(([c]) => c === 'print_preview').map(([, a]) => [a.run, a.key, a.job.landscape, a.laidOut]);
  assert.deepEqual(previews, [[0, '2159x2794', false, ['p1']], [1, '2159x2794', true, ['l1']], [2, '2159x2794', false, ['p2']]]);

  root.querySelector('[data-pp-field="copies"]').value = '2';
  root.querySelector('[data-pp-field="copies"]').dispatchEvent(new env.window.Event('input', { bubbles: true }));
  assert.equal(root.querySelector('.pp-collate').hidden, false);
  assert.equal(root.querySelector('.pp-summary').textContent, '15 pages on 15 sheets of paper; 2 copies: 30 sheets');
  const laidBefore = calls.filter(([c]) => c === 'print_preview').length;

  root.querySelector('[data-pp="print"]').click();
  await env.clock.advance(100);
  const jobs = calls.filter(([c]) => c === 'print_document').map(([, a]) => a);
  assert.deepEqual(jobs.map((a) => [a.job.landscape, a.laidOut, a.job.copies, a.job.pages]),
    [[false, ['p1'], 2, ''], [true, ['l1'], 2, ''], [false, ['p2'], 2, '']]);
  assert.deepEqual(jobs[0].job.paper, { id: 1, width: 2159, height: 2794 });
  assert.equal(calls.filter(([c]) => c === 'print_preview').length, laidBefore, 'copies never lay out again');
  assert.ok(jobs.every((a) => a.printing));
  assert.equal(env.document.body.classList.contains('printing'), false);
  const sent = root.querySelector('[data-view="sent"]');
  assert.equal(sent.hidden, false);
  assert.equal(sent.querySelector('h3').textContent, 'Sent to Zeta');
  assert.equal(sent.querySelector('p').textContent,
    '2 copies on Short bond, Letter (8.5 \u00d7 11 in) paper. Collect your pages from the printer.');
  assert.equal(root.querySelector('.pp-steps').hidden, true);
});

test('a run that fails in the middle says which, and what went before it', async () => {
  const env = await panelPage();
  let n = 0;
  standInHost(env.window, {
    printers_list: { printers: [printer('Zeta')] },
    print_preview: PREVIEW,
    print_preview_page: 'data:image/png;base64,AAAA',
    print_document: () => {
      if (++n === 2) throw new Error('The printer did not answer.');
      return { ok: true };
    },
  });
  const root = await openToPrint(env, [doc('p1'), doc('l1', true), doc('p2')]);
  root.querySelector('[data-pp="print"]').click();
  await env.clock.advance(100);
  assert.equal(root.querySelector('[data-view="print"]').hidden, false);
  assert.equal(root.querySelector('.pp-message').textContent,
    'The printer did not answer. The landscape documents (2 of 3) were not printed; part 1 was sent before them.');
  assert.equal(n, 2, 'nothing is sent after the failed run');
  assert.equal(root.querySelector('[data-pp="print"]').disabled, false);
});

test('a page list is checked before anything is sent', async () => {
  const env = await panelPage();
  const calls = standInHost(env.window, {
    printers_list: { printers: [printer('Zeta')] },
    print_preview: { pages: 3, width: 595.3, height: 841.9 },
    print_preview_page: 'data:image/png;base64,AAAA',
    print_document: { ok: true },
  });
  const root = await openToPrint(env, [doc('one')]);
  const box = root.querySelector('[data-pp-field="pages"]');
  const type = (text) => {
    box.value = text;
    box.dispatchEvent(new env.window.Event('input', { bubbles: true }));
  };
  type('3-1');
  assert.equal(root.querySelector('[data-pp-field="pages-only"]').checked, true);
  root.querySelector('[data-pp="print"]').click();
  await env.clock.advance(50);
  assert.equal(root.querySelector('.pp-message').textContent,
    'Write the pages as numbers and ranges, for example 1-3, 5 (from the smaller number to the larger).');
  assert.equal(env.document.activeElement, box);
  type('7-9');
  assert.equal(root.querySelector('.pp-message').textContent, '');
  root.querySelector('[data-pp="print"]').click();
  await env.clock.advance(50);
  assert.equal(root.querySelector('.pp-message').textContent, 'Those pages are not in the document: it has 3 pages.');
  assert.equal(calls.filter(([c]) => c === 'print_document').length, 0);

  type('2-3');
  const captions = [...root.querySelectorAll('.pp-sheet figcaption')].map((c) => c.textContent);
  assert.deepEqual(captions, ['Page 1: not printed', 'Page 2', 'Page 3']);
  root.querySelector('[data-pp-field="duplex"]').value = 'long';
  root.querySelector('[data-pp-field="duplex"]').dispatchEvent(new env.window.Event('change', { bubbles: true }));
  assert.deepEqual([...root.querySelectorAll('.pp-sheet figcaption')].map((c) => c.textContent),
    ['Page 1: not printed', 'Page 2: sheet 1, front', 'Page 3: sheet 1, back']);
  type('');
  assert.equal(root.querySelector('[data-pp-field="pages-all"]').checked, true);
  root.querySelector('[data-pp="print"]').click();
  await env.clock.advance(50);
  const [job] = calls.filter(([c]) => c === 'print_document').map(([, a]) => a.job);
  assert.equal(job.pages, '');
  assert.equal(job.duplex, 'long');
  // Both sides by the printer is on both sides too.
  assert.equal(root.querySelector('[data-view="sent"] p').textContent,
    'One copy on A4 (210 \u00d7 297 mm) paper, on both sides. Collect your pages from the printer.');
});

test('a printer that is not ready still takes the job, and the sent screen says it waits in the queue', async () => {
  const env = await panelPage();
  const calls = standInHost(env.window, {
    printers_list: { printers: [printer('Sleepy', { ready: false, state: 'Offline' })] },
    print_preview: PREVIEW,
    print_preview_page: 'data:image/png;base64,AAAA',
    print_document: { ok: true },
  });
  const root = await openToPrint(env, [doc('a')]);
  assert.match(root.querySelector('.pp-card-printer').textContent,
    /It is not ready: the pages wait in its queue, and print when it is connected and switched on\./);
  assert.equal(root.querySelector('.pp-card-printer [data-pp="look"]'), null, 'Look again sits in the problem box');
  root.querySelector('[data-pp="print"]').click();
  await env.clock.advance(100);
  assert.equal(calls.filter(([c]) => c === 'print_document').length, 1);
  assert.equal(root.querySelector('[data-view="sent"] p').textContent,
    'The pages wait in the printer\'s queue: they print when the printer is connected and switched on.');
});

test('both sides by hand: fronts, the turn-over, then the backs in the order the printer needs', async () => {
  for (const reverse of [false, true]) {
    const env = await panelPage();
    if (reverse) env.window.localStorage.setItem('lumevo.print.reverse.Zeta', JSON.stringify('1'));
    const calls = standInHost(env.window, {
      printers_list: { printers: [printer('Zeta')] },
      print_preview: PREVIEW,
      print_preview_page: 'data:image/png;base64,AAAA',
      print_page_count: 5,
      print_document: { ok: true },
    });
    const root = await openToPrint(env, [doc('five')]);
    const duplex = root.querySelector('[data-pp-field="duplex"]');
    duplex.value = 'manual';
    duplex.dispatchEvent(new env.window.Event('change', { bubbles: true }));
    root.querySelector('[data-pp="print"]').click();
    await env.clock.advance(100);
    const sentPages = () => calls.filter(([c]) => c === 'print_document').map(([, a]) => a.job.pages);
    assert.deepEqual(sentPages(), ['1,3,5']);
    const turn = root.querySelector('[data-view="turn"]');
    assert.equal(turn.hidden, false);
    assert.deepEqual([...turn.querySelectorAll('.pp-turn-steps li')].map((li) => li.textContent), [
      'Wait until the front pages (pages 1, 3, 5) have all printed.',
      'Take the printed sheets out, keeping them in the same order.',
      'Set aside the sheet with page 5 on it: it has no back.',
      'Turn the stack over, keeping the same edge at the top, and put it back in the paper tray the way you load blank paper, so the blank sides are printed on.',
    ]);
    assert.equal(turn.querySelector('[data-pp-field="reverse"]').checked, reverse);
    assert.equal(env.document.activeElement, turn.querySelector('[data-pp="backs"]'));
    turn.querySelector('[data-pp="backs"]').click();
    await env.clock.advance(100);
    assert.deepEqual(sentPages(), reverse ? ['1,3,5', '4', '2'] : ['1,3,5', '2,4']);
    const jobs = calls.filter(([c]) => c === 'print_document').map(([, a]) => a.job);
    assert.ok(jobs.every((j) => j.duplex === 'none' && j.collate === false));
    assert.equal(env.window.localStorage.getItem('lumevo.print.reverse.Zeta'), JSON.stringify(reverse ? '1' : '0'));
    assert.equal(root.querySelector('[data-view="sent"] p').textContent,
      'One copy on A4 (210 \u00d7 297 mm) paper, on both sides. Collect your pages from the printer.');
  }
});

test('closing at the turn-over prints no backs, and Stop here says what was printed', async () => {
  for (const how of ['close', 'stop']) {
    const env = await panelPage();
    const calls = standInHost(env.window, {
      printers_list: { printers: [printer('Zeta')] },
      print_preview: PREVIEW,
      print_preview_page: 'data:image/png;base64,AAAA',
      print_page_count: 4,
      print_document: { ok: true },
    });
    const root = await openToPrint(env, [doc('four')]);
    const duplex = root.querySelector('[data-pp-field="duplex"]');
    duplex.value = 'manual';
    duplex.dispatchEvent(new env.window.Event('change', { bubbles: true }));
    root.querySelector('[data-pp="print"]').click();
    await env.clock.advance(100);
    root.querySelector(how === 'close' ? '.sd-close' : '[data-pp="stop"]').click();
    await env.clock.advance(100);
    assert.deepEqual(calls.filter(([c]) => c === 'print_document').map(([, a]) => a.job.pages), ['1,3'], how);
    if (how === 'close') {
      assert.equal(env.document.querySelector('.print-dialog'), null);
      assert.ok(calls.some(([c]) => c === 'print_preview_clear'));
    } else {
      assert.equal(root.querySelector('.pp-message').textContent,
        'Stopped. The pages printed so far are in the printer\'s tray.');
    }
  }
});

test('printers that cannot be read, none at all, or none ready each say so with Look again', async () => {
  const cases = [
    [() => { throw new Error('The print service did not answer.'); },
      'The printers could not be read.The print service did not answer.Look again Save as PDF', true],
    [{ printers: [] }, 'No printer was found.Connect the printer to this computer and switch it on ' +
      '(install it in Windows first if it is new), then look again. Or save the pages as a PDF, to print at a shop ' +
      'or from another computer.Look again Save as PDF', true],
    [{ printers: [printer('Sleepy', { ready: false, state: 'Paused' })] },
      'No printer is ready.Check that the printer is connected and switched on, then look again.Look again', false],
  ];
  for (const [answer, text, disabled] of cases) {
    const env = await panelPage();
    standInHost(env.window, { printers_list: answer, print_preview: PREVIEW, print_preview_page: 'data:,' });
    const root = await openToPrint(env, [doc('a')]);
    assert.equal(root.querySelector('.pp-status').textContent, text);
    assert.equal(root.querySelector('[data-pp="print"]').disabled, disabled);
    if (!disabled) assert.equal(root.querySelector('[data-pp="print"]').textContent, 'Print anyway');
  }
});

test('choosing a document paper tells All documents and lays the preview out again; another size only lays out', async () => {
  const env = await panelPage();
  const calls = standInHost(env.window, {
    printers_list: { printers: [printer('Zeta', { papers: [{ id: 9, name: 'A4', width: 2100, height: 2970 },
      { id: 1, name: 'Letter', width: 2159, height: 2794 }, { id: 5, name: 'Legal', width: 2159, height: 3556 }] })] },
    print_preview: PREVIEW,
    print_preview_page: 'data:image/png;base64,AAAA',
  });
  const heard = [];
  env.document.addEventListener('lumevo:paper', (event) => heard.push(event.detail));
  const root = await openToPrint(env, [doc('a')]);
  const paper = root.querySelector('[data-pp-field="paper"]');
  for (const value of ['id:1', 'id:5', 'id:9']) {
    paper.value = value;
    paper.dispatchEvent(new env.window.Event('change', { bubbles: true }));
    await env.clock.advance(50);
  }
  assert.deepEqual(heard, ['short', 'a4']);
  assert.deepEqual(calls.filter(([c]) => c === 'print_preview').map(([, a]) => a.key),
    ['2100x2970', '2159x2794', '2159x3556', '2100x2970']);
  const pictures = calls.filter(([c]) => c === 'print_preview_page').map(([, a]) => a.key);
  assert.ok(pictures.length > 0);
  // Back on A4, the pictures drawn for A4 at the same width come from the cache.
  const a4 = calls.filter(([c, a]) => c === 'print_preview_page' && a.key === '2100x2970');
  assert.equal(a4.length, 5, 'each A4 page drawn once');
});

test('by hand sends uncollated jobs even to a printer without a collate setting', async () => {
  const env = await panelPage();
  const calls = standInHost(env.window, {
    printers_list: { printers: [printer('Plain', { collate: false, duplex: false, color: false })] },
    print_preview: PREVIEW,
    print_preview_page: 'data:image/png;base64,AAAA',
    print_page_count: 2,
    print_document: { ok: true },
  });
  const root = await openToPrint(env, [doc('two')]);
  assert.equal(root.querySelector('.pp-collate'), null);
  assert.match(root.querySelector('.pp-options').textContent, /Black and white \(this printer has no colour\)/);
  assert.deepEqual([...root.querySelectorAll('[data-pp-field="duplex"] option')].map((o) => o.value), ['none', 'manual']);
  const duplex = root.querySelector('[data-pp-field="duplex"]');
  duplex.value = 'manual';
  duplex.dispatchEvent(new env.window.Event('change', { bubbles: true }));
  root.querySelector('[data-pp="print"]').click();
  await env.clock.advance(100);
  root.querySelector('[data-pp="backs"]').click();
  await env.clock.advance(100);
  const jobs = calls.filter(([c]) => c === 'print_document').map(([, a]) => a.job);
  assert.deepEqual(jobs.map((j) => [j.pages, j.collate, j.color]), [['1', false, false], ['2', false, false]]);
});

test('a picture the host no longer holds lays the preview out again, and one it cannot draw says so on its sheet', async () => {
  const env = await panelPage();
  let pictures = 0;
  const calls = standInHost(env.window, {
    printers_list: { printers: [printer('Zeta')] },
    print_preview: { pages: 2, width: 595.3, height: 841.9 },
    print_preview_page: (args) => {
      pictures++;
      if (pictures === 1) throw new Error('stale');
      if (args.page === 2) throw new Error('The page could not be drawn: broken');
      return 'data:image/png;base64,AAAA';
    },
  });
  const root = await openToPrint(env, [doc('two')]);
  await env.clock.advance(100);
  assert.equal(calls.filter(([c]) => c === 'print_preview').length, 2, 'laid out again once');
  const sheets = [...root.querySelectorAll('.pp-sheet')];
  assert.equal(sheets[0].querySelector('img').getAttribute('alt'), 'Page 1');
  assert.equal(sheets[0].querySelector('img').draggable, false);
  assert.ok(sheets[1].classList.contains('is-failed'));
  assert.equal(sheets[1].textContent, 'This page could not be drawn.Page 2');
  assert.ok(pictures < 10, `${pictures} pictures asked`);
});

test('while the sample school or teacher would print, the check step says so and opens the dialog that fills it in', async (t) => {
  const schoolDoc = { id: 'plan', title: 'Plan', label: 'Plan', landscape: false, plan: true,
    render: (ctx) => `<p>${ctx.school.name} / ${ctx.teacher || 'no teacher'}</p>` };
  const note = (root) => root.querySelector('[data-view="check"] .pp-school-note');
  const buttons = (root) => [...note(root).querySelectorAll('[data-open-settings]')].map((b) => b.dataset.openSettings);

  await t.test('nothing saved: the note, with a way to each dialog', async () => {
    const env = await panelPage();
    standInHost(env.window, { printers_list: { printers: [printer('Zeta')] }, print_preview: PREVIEW });
    env.g('printHandouts')([schoolDoc], 'a4', {});
    const root = env.document.querySelector('.print-dialog');
    assert.equal(note(root).hidden, false);
    assert.equal(note(root).querySelector('p').textContent,
      'Your school\u2019s details are not filled in yet: the sample school would print.');
    assert.deepEqual(buttons(root), ['school', 'teacher']);
  });

  await t.test('both saved: no note', async () => {
    const env = await panelPage();
    env.window.localStorage.setItem('lumevo.school', JSON.stringify({ name: 'Daraga NHS' }));
    env.window.localStorage.setItem('lumevo.teacher', JSON.stringify({ teacher: 'Ana Reyes' }));
    standInHost(env.window, { printers_list: { printers: [printer('Zeta')] }, print_preview: PREVIEW });
    env.g('printHandouts')([schoolDoc], 'a4', {});
    const root = env.document.querySelector('.print-dialog');
    assert.equal(note(root).hidden, true);
    assert.equal(note(root).textContent, '');
  });

  await t.test('School info saved from the note: the panel stays, the note follows, the pages carry the school', async () => {
    const env = await panelPage();
    env.window.localStorage.setItem('lumevo.teacher', JSON.stringify({ teacher: 'Ana Reyes' }));
    const calls = standInHost(env.window, { printers_list: { printers: [printer('Zeta')] }, print_preview: PREVIEW });
    env.g('printHandouts')([schoolDoc], 'a4', { teacher: 'Ana Reyes', school: env.g('schoolInfo')() });
    const root = env.document.querySelector('.print-dialog');
    assert.deepEqual(buttons(root), ['school']);
    note(root).querySelector('[data-open-settings="school"]').click();
    const dialog = env.document.querySelector('.sd-school-dialog');
    assert.ok(dialog, 'School info opens over the panel');
    dialog.querySelector('[data-field="name"]').value = 'Daraga National High School';
    dialog.querySelector('form').requestSubmit();
    assert.equal(env.document.querySelector('.sd-school-dialog'), null);
    assert.equal(env.document.querySelector('.print-dialog'), root, 'the panel is still open');
    assert.equal(note(root).hidden, true);
    assert.equal(env.document.activeElement, root.querySelector('[data-pp-check="0"]'), 'the focus stays in the panel');
    assert.match(env.document.querySelector('.sd-saved').textContent, /^Saved$/);
    for (const box of root.querySelectorAll('[data-pp-check]')) {
      box.checked = true;
      box.dispatchEvent(new env.window.Event('change', { bubbles: true }));
    }
    root.querySelector('[data-pp="continue"]').click();
    await env.clock.advance(100);
    await settle();
    const preview = calls.find(([command]) => command === 'print_preview');
    assert.ok(preview, 'the preview is laid out');
    assert.match(preview[1].laidOut.join(' '), /DARAGA NATIONAL HIGH SCHOOL|Daraga National High School/);
  });
});

test('the panel reports the documents that went out, and nothing when nothing did', async () => {
  // Each case: the host's print answers, what the teacher does, and the ids the opener hears of.
  const failSecond = () => {
    let n = 0;
    return () => {
      if (++n === 2) throw new Error('The printer did not answer.');
      return { ok: true };
    };
  };
  const cases = [
    ['every run sent', { print_document: { ok: true } }, 'print', [['p1', 'l1', 'p2']]],
    ['the second run fails: the first was sent', { print_document: failSecond() }, 'print', [['p1']]],
    ['the first run fails', { print_document: () => { throw new Error('Out of paper.'); } }, 'print', []],
    ['cancelled at the check', { print_document: { ok: true } }, 'cancel', []],
    ['closed before printing', { print_document: { ok: true } }, 'close', []],
    ['no printer found', { printers_list: { printers: [] }, print_document: { ok: true } }, 'print', []],
  ];
  for (const [what, answers, act, want] of cases) {
    const env = await panelPage();
    standInHost(env.window, { printers_list: { printers: [printer('Zeta')] }, print_preview: PREVIEW,
      print_preview_page: 'data:image/png;base64,AAAA', ...answers });
    const heard = [];
    const onSent = (docs) => heard.push(docs.map((d) => d.id));
    if (act === 'cancel') {
      env.g('printHandouts')([doc('p1'), doc('l1', true), doc('p2')], 'a4', {}, onSent);
      env.document.querySelector('.print-dialog [data-view="check"] [data-pp="close"]').click();
    } else {
      const root = await openToPrint(env, [doc('p1'), doc('l1', true), doc('p2')], 'a4', onSent);
      if (act === 'close') root.querySelector('.sd-close').click();
      else root.querySelector('[data-pp="print"]').click();
    }
    await env.clock.advance(100);
    assert.deepEqual(plain(heard), want, what);
  }
});

test('both sides by hand stopped at the turn-over reports the run whose fronts went out', async () => {
  const env = await panelPage();
  standInHost(env.window, { printers_list: { printers: [printer('Zeta')] }, print_preview: PREVIEW,
    print_preview_page: 'data:image/png;base64,AAAA', print_page_count: 4, print_document: { ok: true } });
  const heard = [];
  const root = await openToPrint(env, [doc('four')], 'a4', (sent) => heard.push(sent.map((d) => d.id)));
  const duplex = root.querySelector('[data-pp-field="duplex"]');
  duplex.value = 'manual';
  duplex.dispatchEvent(new env.window.Event('change', { bubbles: true }));
  root.querySelector('[data-pp="print"]').click();
  await env.clock.advance(100);
  assert.deepEqual(plain(heard), [], 'nothing is reported while the teacher turns the pages');
  root.querySelector('.sd-close').click();
  await env.clock.advance(100);
  assert.deepEqual(plain(heard), [['four']]);
});

test('with no printer, the pages can be saved as a PDF on the panel\'s paper, and the two-sided choices still show', async () => {
  // [what the save dialog answers, the line the teacher reads, whether the opener hears of a print]
  const cases = [
    [{ ok: true, path: '/home/ana/Quiz.pdf' }, 'Saved as a PDF/home/ana/Quiz.pdf: print it at a shop or from another computer, on ' +
      'Short bond (Letter), 8.5 \u00d7 11 in paper.Done', true],
    [{ ok: false, cancelled: true }, 'Not saved.', false],
    [() => { throw new Error('The disk is full.'); }, 'The PDF could not be saved: The disk is full.', false],
  ];
  for (const [answer, said, heard] of cases) {
    const env = await panelPage();
    const calls = standInHost(env.window, { printers_list: { printers: [] }, print_preview: PREVIEW,
      print_preview_page: 'data:,', save_notes_pdf: answer });
    const sent = [];
    // No paper named: the default, short bond.
    const root = await openToPrint(env, [doc('quiz'), doc('log', true)], null, (docs) => sent.push(docs.length));
    const duplex = root.querySelector('.pp-options [data-pp-field="duplex"]');
    assert.deepEqual(plain([...duplex.options].map((o) => o.value)), ['none', 'long', 'short', 'manual']);
    duplex.value = 'manual';
    duplex.dispatchEvent(new env.window.Event('change', { bubbles: true }));
    assert.equal(env.g('PrintPanel').kept.duplex, 'manual', 'kept for the printer she will use');
    root.querySelector('[data-pp="pdf"]').click();
    await env.clock.advance(100);
    const [[, args]] = calls.filter(([c]) => c === 'save_notes_pdf');
    assert.equal(args.name, 'Title quiz.pdf');
    assert.deepEqual(args.paper, { id: null, width: 2159, height: 2794 });
    const shown = root.querySelector('[data-view="sent"]').hidden ? root.querySelector('.pp-message').textContent
      : root.querySelector('[data-view="sent"]').textContent;
    assert.equal(shown, said);
    assert.deepEqual(sent, heard ? [2] : [], 'a saved PDF counts as printed');
  }
});

test('after Continue the focus stays in the panel, so Esc still closes it', async () => {
  const env = await panelPage();
  // The printer is still being looked for: Print is disabled and cannot take the focus.
  standInHost(env.window, { printers_list: new Promise(() => {}), print_preview: new Promise(() => {}) });
  env.g('printHandouts')([doc('a')], 'a4', {});
  const root = env.document.querySelector('.print-dialog');
  for (const box of root.querySelectorAll('[data-pp-check]')) {
    box.checked = true;
    box.dispatchEvent(new env.window.Event('change', { bubbles: true }));
  }
  const go = root.querySelector('[data-pp="continue"]');
  go.focus();
  go.click();
  await env.clock.advance(100);
  const at = env.document.activeElement;
  assert.ok(root.contains(at) && !at.closest('[hidden]'), 'the focus is on something shown in the panel');
  at.dispatchEvent(new env.window.KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  assert.equal(env.document.querySelector('.print-dialog'), null);
});
