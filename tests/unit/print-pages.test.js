'use strict';
// The page side of printing: the page list, the keep-units rule, and laying
// documents out in the print root with the paper's page rules.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, importModule, appFile } = require('./helpers/page');
const { SLIDES_GLOBALS, declaredNames } = require('./helpers/lesson-globals');

const PRINT_NAMES = declaredNames(appFile('js/print-pages.js'));
const PRINT_JOB_NAMES = declaredNames(appFile('js/print-jobs.js'));

async function printPage(kept = {}) {
  const window = openWindow();
  for (const [key, value] of Object.entries(kept)) window.localStorage.setItem(key, JSON.stringify(value));
  await loadScripts(window, {
    'js/icons.js': ['ICONS', 'icon'],
    'js/util.js': ['store', 'escapeHtml', 'hostInvoke'],
    'js/slides.js': SLIDES_GLOBALS,
    'js/deped-seal.js': ['DEPED_SEAL_PNG'],
    'js/paper.js': ['* as Paper'],
    'js/school.js': declaredNames(appFile('js/school.js')),
    'js/print-jobs.js': PRINT_JOB_NAMES,
    'js/print-pages.js': PRINT_NAMES,
  });
  return { window, document: window.document, g: (name) => window.eval(name) };
}

const doc = (id, fields = {}) => ({ id, title: id, label: id, landscape: false, plan: false,
  render: () => `<p>${id}</p>`, ...fields });

test('print-pages.js and print-jobs.js offer the names other pages print through', async () => {
  const offered = [
    [PRINT_NAMES, ['printHandouts', 'prepareHandoutPrint', 'endHandoutPrint', 'handoutKeepUnits']],
    [PRINT_JOB_NAMES, ['DOC_PAPERS', 'PAPER_CHECK_NAMES', 'PRINT_CHECKS', 'PrintJobs', 'printPageList']],
  ];
  for (const [declared, names] of offered) {
    for (const name of names) assert.ok(declared.includes(name), name);
  }
});

test('a page list gives the pages it names within the document, or null when it is not one', async () => {
  const { g } = await printPage();
  const list = g('printPageList');
  const cases = [
    ['', 4, [1, 2, 3, 4]],
    ['  ', 2, [1, 2]],
    ['', undefined, []],
    ['1-3, 5', 10, [1, 2, 3, 5]],
    [' 1 - 3 , 5 ', 10, [1, 2, 3, 5]],
    ['5, 1-2, 2', 10, [1, 2, 5]],
    ['3-9', 5, [3, 4, 5]],
    ['7', 5, []],
    ['2', undefined, []],
    ['3-1', 10, null],
    ['0', 10, null],
    ['0-2', 10, null],
    ['1-2-3', 10, null],
    ['a', 10, null],
    ['1,,2', 10, null],
    ['5-', 10, null],
    ['1,', 10, null],
    ['-2', 10, null],
    ['+2', 10, null],
  ];
  for (const [text, n, want] of cases) {
    const got = list(text, n);
    assert.deepEqual(got === null ? null : [...got], want, `${JSON.stringify(text)} within ${n}`);
  }
});

test('a number keeps its unit on the same line', async () => {
  const { g } = await printPage();
  const keep = g('handoutKeepUnits');
  const cases = [
    ['Cook for 15 minutes.', 'Cook for 15&nbsp;minutes.'],
    ['5 min, 10 mm, 2 cm and 3 m', '5&nbsp;min, 10&nbsp;mm, 2&nbsp;cm and 3&nbsp;m'],
    ['1 kg of rice, 50 g salt', '1&nbsp;kg of rice, 50&nbsp;g salt'],
    ['250 ml or 1 L', '250&nbsp;ml or 1&nbsp;L'],
    ['Seats 40 pax.', 'Seats 40&nbsp;pax.'],
    ['Hold at 74 \u00b0C', 'Hold at 74&nbsp;\u00b0C'],
    ['Table 3 menu', 'Table 3 menu'],
    ['2 mangoes', '2 mangoes'],
    ['3 m_x', '3 m_x'],
    ['4 Lemons', '4 Lemons'],
    ['10 g<br>', '10&nbsp;g<br>'],
    ['x 5 m', 'x 5&nbsp;m'],
  ];
  for (const [html, want] of cases) assert.equal(keep(html), want, html);
});

test('documents are laid out one article each, with the class of their pages, and put back', async () => {
  const { document, g } = await printPage();
  document.body.innerHTML = '<main id="app">the page</main>';
  const docs = [
    doc('sheet'),
    doc('pacing', { landscape: true }),
    doc('log', { landscape: true, plan: true }),
    doc('plan', { plan: true, render: () => '<p>Cook 15 minutes</p>' }),
  ];
  await g('prepareHandoutPrint')(docs, 'short', {});
  const root = document.getElementById('print-root');
  assert.equal(root.parentElement, document.body);
  assert.deepEqual([...root.children].map((a) => [a.tagName, a.className]), [
    ['ARTICLE', 'ho-doc'],
    ['ARTICLE', 'ho-doc ho-landscape'],
    ['ARTICLE', 'ho-doc ho-landscape ho-plan-doc'],
    ['ARTICLE', 'ho-doc ho-plan-doc-portrait'],
  ]);
  assert.equal(root.children[3].textContent, 'Cook 15\u00a0minutes');
  assert.ok(document.body.classList.contains('printing'));
  const rules = document.getElementById('print-page');
  assert.equal(rules.parentElement, document.head);
  assert.match(rules.textContent, /@page \{ size: 8\.5in 11in; margin: 14mm 14mm 16mm;/);
  assert.match(rules.textContent, /@page landscape \{ size: 11in 8\.5in; margin: 10mm 10mm 12mm;/);

  g('endHandoutPrint')();
  assert.ok(!document.body.classList.contains('printing'));
  assert.equal(root.innerHTML, '');
  assert.equal(document.getElementById('app').textContent, 'the page');

  // Laid out again, the same root and rules are used, not new ones.
  await g('prepareHandoutPrint')([doc('again')], 'a4', {});
  assert.equal(document.querySelectorAll('#print-root').length, 1);
  assert.equal(document.querySelectorAll('#print-page').length, 1);
});

test('the page rules follow the paper, and the school line goes on plan pages only', async () => {
  const { document, g } = await printPage();
  const prepare = g('prepareHandoutPrint');
  const rules = () => document.getElementById('print-page').textContent;
  const pageRule = (name) => {
    const m = new RegExp('@page' + (name ? ' ' + name : '') + ' \\{ size: ([^;]+); margin: ([^;]+);([^\\n]*)').exec(rules());
    return m && { size: m[1], margin: m[2], rest: m[3] };
  };

  const sizes = [
    ['a4', 'A4', 'A4 landscape'],
    ['long', '8.5in 13in', '13in 8.5in'],
    ['legal', '8.5in 11in', '11in 8.5in'],
    [{ page: '215.9mm 330.2mm', landscape: '330.2mm 215.9mm' }, '215.9mm 330.2mm', '330.2mm 215.9mm'],
    [{ page: 'A4; } body { color: red', landscape: 'x' }, '8.5in 11in', '11in 8.5in'],
  ];
  for (const [paper, page, turned] of sizes) {
    await prepare([doc('x')], paper, {});
    assert.equal(pageRule('').size, page, JSON.stringify(paper));
    assert.equal(pageRule('landscape').size, turned, JSON.stringify(paper));
    assert.equal(pageRule('plan').size, turned, JSON.stringify(paper));
    assert.equal(pageRule('plan-portrait').size, page, JSON.stringify(paper));
  }

  const school = { name: 'San Isidro NHS', address: 'Poblacion, Lemery', contact: '(043) 123 "4"', schoolId: '301\\9', email: '' };
  await prepare([doc('x')], 'a4', { school });
  assert.equal(pageRule('plan').margin, '10mm 10mm 13mm');
  assert.equal(pageRule('plan-portrait').margin, '14mm 14mm 18mm');
  const line = '@bottom-center { content: "Poblacion, Lemery | (043) 123 \\"4\\" | School ID: 301\\\\9";';
  assert.ok(pageRule('plan').rest.includes(line), pageRule('plan').rest);
  assert.ok(pageRule('plan-portrait').rest.includes(line));
  assert.ok(!pageRule('').rest.includes('@bottom-center'));
  assert.ok(!pageRule('landscape').rest.includes('@bottom-center'));
  for (const name of ['', 'landscape', 'plan', 'plan-portrait']) {
    assert.ok(pageRule(name).rest.includes('@bottom-right { content: "Page " counter(page) " of " counter(pages);'), name);
  }

  // A school without contacts has no footer line, and the plan margins close up.
  await prepare([doc('x')], 'a4', { school: { name: 'X', address: 'Y', contact: '', schoolId: '', email: '' } });
  assert.equal(pageRule('plan').margin, '10mm 10mm 12mm');
  assert.equal(pageRule('plan-portrait').margin, '14mm 14mm 16mm');
  assert.ok(!rules().includes('@bottom-center'));

  // No school in the context: the stored school's footer.
  await prepare([doc('x')], 'a4', {});
  assert.match(rules(), /@bottom-center \{ content: "[^"]*School ID: /);
});

test('a document that throws leaves the page as it was and fails the layout', async () => {
  const { document, g } = await printPage();
  await g('prepareHandoutPrint')([doc('first')], 'a4', {});
  g('endHandoutPrint')();
  const broken = doc('broken', { render: () => { throw new Error('no lesson'); } });
  await assert.rejects(g('prepareHandoutPrint')([doc('fine'), broken], 'a4', {}), /no lesson/);
  assert.ok(!document.body.classList.contains('printing'));
  assert.equal(document.getElementById('print-root').innerHTML, '');
});

test('the layout waits for every picture to decode, and a picture that fails does not stop it', async () => {
  const { window, document, g } = await printPage();
  const waiting = [];
  window.HTMLImageElement.prototype.decode = function decode() {
    return new Promise((resolve, reject) => waiting.push({ img: this, resolve, reject }));
  };
  let done = false;
  const laid = g('prepareHandoutPrint')([doc('pics', { render: () => '<img src="a.png"><img src="b.png">' })], 'a4', {})
    .then(() => { done = true; });
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(waiting.length, 2);
  waiting[0].resolve();
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(done, false);
  waiting[1].reject(new Error('broken picture'));
  await laid;
  assert.equal(done, true);
  assert.equal(document.querySelectorAll('#print-root img').length, 2);
});

test('printHandouts opens the panel with a known paper, and does nothing for no documents', async () => {
  const { window, g } = await printPage();
  const opened = [];
  // print-pages.js holds the real panel, the same object the panel module exports.
  const { PrintPanel } = await importModule(window, 'js/print-panel.js');
  PrintPanel.open = (options) => opened.push(options);
  const print = g('printHandouts');
  print([], 'a4', {});
  print(null, 'a4', {});
  const docs = [doc('a')];
  const ctx = { teacher: 'Ana' };
  print(docs, 'long', ctx);
  print(docs, 'legal', ctx);
  print(docs, 'toString', ctx);
  assert.deepEqual(opened.map((o) => o.paper), ['long', 'short', 'short']);
  assert.equal(opened[0].docs, docs);
  assert.equal(opened[0].ctx, ctx);
});
