'use strict';
// The sample lessons, loaded the way the main page loads them: the page
// helpers, the lesson model and figures, then every lesson file of the
// manifest's index list in order, then the school details' modules. Every slide and document is
// drawn, and every name a lesson uses must lead to something that exists.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { generatedFile } = require('../../tools/generated');
const { openWindow, loadScripts, isModule } = require('./helpers/page');
const { declaredNames } = require('./helpers/lesson-globals');

const ROOT = path.join(__dirname, '..', '..');
const LESSONS = path.join(ROOT, 'lessons');
const APP_JS = path.join(ROOT, 'app', 'js');
const MANIFEST = JSON.parse(fs.readFileSync(path.join(LESSONS, 'manifest.json'), 'utf8'));
const PAGE_SCRIPTS = ['icons.js', 'util.js', 'deped-seal.js', 'slides.js', 'figure.js', 'school.js'];
/** A page script's text, made from its npm package when the build generates it; null when absent. */
function pageScript(name) {
  const generated = generatedFile(`js/${name}`);
  if (generated) return generated.toString('utf8');
  const file = path.join(APP_JS, name);
  return fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : null;
}
const MISSING_MODEL = PAGE_SCRIPTS.filter((f) => f !== 'deped-seal.js' && pageScript(f) === null);
const SKIP = MISSING_MODEL.length ? `the lesson model is not in the tree yet (${MISSING_MODEL.join(', ')})` : false;

function filesUnder(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const full = path.join(dir, e.name);
    return e.isDirectory() ? filesUnder(full) : [full];
  });
}

const keyOf = (file) => path.relative(LESSONS, file).split(path.sep).join('/');
const onDisk = (key) => fs.existsSync(path.join(LESSONS, ...key.split('/')));

/**
 * A window with the page scripts and every lesson file run in order, then the
 * modules that give lessons and this test the school's names, as the main page
 * runs its entry module after the lessons; errors are collected.
 */
async function loadLessons() {
  const errors = [];
  const window = openWindow();
  window.addEventListener('error', (e) => errors.push(`${e.message}`));
  const run = async (relPath, names) => {
    try {
      await loadScripts(window, { [relPath]: names });
    } catch (e) {
      errors.push(`${relPath}: ${e.message}`);
    }
  };
  for (const name of PAGE_SCRIPTS) {
    const text = pageScript(name);
    if (text !== null && !isModule(text)) await run(`js/${name}`, declaredNames(text));
  }
  for (const entry of MANIFEST.load.index) {
    if (entry.kind === 'style') continue;
    // A lesson file runs as the page's script tag runs it: a classic script in the window, free to set up shared registries.
    const file = path.join(LESSONS, ...entry.path.split('/'));
    try {
      new vm.Script(fs.readFileSync(file, 'utf8'), { filename: entry.path }).runInContext(window);
    } catch (e) {
      errors.push(`${entry.path}: ${e.message}`);
    }
  }
  // The globals a lesson draws with come from globals.js; lessonContext is the test's own.
  await run('js/globals.js', []);
  await run('js/school.js', ['lessonContext']);
  return { window, errors, g: (expr) => window.eval(expr) };
}

test('every manifest path exists, and every lesson file is listed', async () => {
  const index = MANIFEST.load.index.map((e) => e.path);
  const audience = MANIFEST.load.audience.map((e) => e.path);
  for (const key of [...index, ...audience]) assert.ok(onDisk(key), `${key} is listed but missing`);
  for (const key of audience) assert.ok(index.includes(key), `${key} is loaded by the slides window but not by the main page`);
  assert.equal(new Set(index).size, index.length, 'a file is listed twice');
  const styles = MANIFEST.load.index.filter((e) => e.kind === 'style').length;
  assert.ok(MANIFEST.load.index.slice(0, styles).every((e) => e.kind === 'style'), 'style sheets load first');
  for (const file of filesUnder(path.join(LESSONS, 'subjects'))) {
    const key = keyOf(file);
    if (/\.(js|css)$/.test(key)) assert.ok(index.includes(key), `${key} is not in the index list`);
    else assert.match(key, /\.webp$/, `${key} is neither a lesson file nor a picture`);
  }
});

test('the lessons load, and every slide and document draws', { skip: SKIP }, async (t) => {
  const { errors, g } = await loadLessons();
  assert.deepEqual(errors, [], 'a lesson file failed while loading');
  const subjects = g('Object.values(SUBJECTS)');
  const decks = g('Object.values(DECKS)');
  const pictures = g('PICTURES');
  const covers = g('typeof COVERS === "undefined" ? {} : COVERS');
  await t.test('the sample holds three subjects and their decks', async () => {
    assert.ok(subjects.length >= 3, `${subjects.length} subjects`);
    assert.ok(decks.length >= 9, `${decks.length} decks`);
  });

  await t.test('each period word is used', async () => {
    const words = subjects.map((s) => g(`periodWord(SUBJECTS[${JSON.stringify(s.id)}])`));
    for (const word of ['Term', 'Quarter', 'Grade']) assert.ok(words.includes(word), `no ${word} subject`);
  });

  await t.test('every picture and cover is on disk', async () => {
    for (const [name, address] of Object.entries(pictures)) {
      assert.match(name, /^[a-z0-9-]+$/);
      assert.ok(onDisk(address), `picture ${name}: ${address} missing`);
    }
    for (const [name, address] of Object.entries(covers)) {
      for (const size of ['480', '960']) assert.ok(onDisk(`${address}-${size}.webp`), `cover ${name} at ${size} px missing`);
    }
    const named = new Set([...Object.values(pictures), ...Object.values(covers).flatMap((a) => [`${a}-480.webp`, `${a}-960.webp`])]);
    for (const file of filesUnder(path.join(LESSONS, 'subjects')).filter((f) => f.endsWith('.webp'))) {
      assert.ok(named.has(keyOf(file)), `${keyOf(file)} is neither a registered picture nor a cover`);
    }
  });

  const docIds = {};
  for (const subject of subjects) {
    await t.test(`${subject.id}: every document renders, with its week and figures`, async () => {
      const docs = g(`SUBJECTS[${JSON.stringify(subject.id)}].docs()`);
      const ctx = { ...g(`lessonContext(SUBJECTS[${JSON.stringify(subject.id)}])`), assignment: true };
      docIds[subject.id] = new Set(docs.map((d) => d.id));
      assert.equal(docIds[subject.id].size, docs.length, 'document ids repeat');
      const weeks = new Map();
      for (const period of subject.terms) {
        for (const wk of period.weeks) weeks.set(g(`weekLabel(SUBJECTS[${JSON.stringify(subject.id)}], ${period.term}, ${wk.week})`), wk);
      }
      for (const doc of docs) {
        const html = doc.render(ctx);
        assert.ok(html.length > 200, `${doc.id} is empty`);
        assert.doesNotMatch(html, /Picture to come|Figure \?|\{\{|undefined|NaN/, `${doc.id} has a gap`);
        assert.match(html, /ho-letterhead/, `${doc.id} has no letterhead`);
        if (doc.cover) assert.ok(pictures[doc.cover], `${doc.id} cover ${doc.cover}`);
        if (!doc.week) continue;
        assert.ok(weeks.has(doc.week), `${doc.id}: week "${doc.week}" is no week label of the subject`);
        if (doc.session) assert.ok(weeks.get(doc.week).sessions.some((s) => s.n === doc.session), `${doc.id}: no session ${doc.session}`);
      }
      for (const [label, wk] of weeks) {
        if (!wk.sessions.length) continue;
        const kinds = docs.filter((d) => d.week === label).map((d) => d.kind);
        for (const kind of ['log', 'overview', 'plan', 'notes', 'sheet', 'assessment', 'key']) {
          assert.ok(kinds.includes(kind), `${label} has no ${kind}`);
        }
      }
    });
  }

  await t.test('every deck draws, and names only what exists', async () => {
    const used = new Set();
    for (const deck of decks) {
      const subject = subjects.find((s) => s.id === deck.subject);
      assert.ok(subject, `${deck.id}: no subject ${deck.subject}`);
      const period = subject.terms.find((p) => p.term === deck.term);
      const wk = period && period.weeks.find((w) => w.week === deck.week);
      const session = wk && wk.sessions.find((s) => s.n === deck.session);
      assert.ok(session && session.deck === deck.id, `${deck.id} is not a session's deck`);
      const sections = new Set(deck.sections.map((s) => s.id));
      g(`DECKS[${JSON.stringify(deck.id)}]`).slides.forEach((slide, i) => {
        const where = `${deck.id} slide ${i + 1}`;
        assert.ok(sections.has(slide.section), `${where}: section ${slide.section}`);
        const html = slide.html();
        assert.doesNotMatch(html, /pic-missing|look-none|gallery-none|undefined/, `${where} names a missing picture`);
        for (const m of html.matchAll(/class="([^"]+)"/g)) m[1].split(/\s+/).forEach((c) => used.add(c));
        for (const m of html.matchAll(/data-print="([^"]+)"/g)) assert.ok(docIds[deck.subject].has(m[1]), `${where}: print ${m[1]}`);
        if (slide.print) assert.ok(docIds[deck.subject].has(slide.print.doc), `${where}: print ${slide.print.doc}`);
        if (slide.background) assert.ok(pictures[slide.background], `${where}: background ${slide.background}`);
        if (slide.quiz) assert.match(slide.notes[0], /^Answer: <b>[A-D]<\/b> /, `${where}: quiz without an answer line`);
      });
    }
    for (const cls of ['look', 'caps', 'points', 'cards', 'chips', 'record', 'message', 'callout', 'quiz', 'timer',
      'kt-main', 'kt-all', 'gallery', 'stack', 'beside', 'focus-stack', 'flip', 'path', 'mat', 'panels', 'verdicts',
      'board', 'paper', 'split', 'pic-swap', 'long']) {
      assert.ok(used.has(cls), `no slide uses ${cls}`);
    }
  });

  await t.test('every question idea is well formed', async () => {
    const ideas = Object.values(g('ITEM_IDEAS'));
    const levels = ['remember', 'understand', 'apply', 'analyze', 'evaluate', 'create'];
    for (const type of ['mc', 'short', 'task']) assert.ok(ideas.some((i) => i.type === type), `no ${type} idea`);
    for (const idea of ideas) {
      const where = idea.key;
      assert.ok(['mc', 'short', 'task'].includes(idea.type), `${where}: type`);
      assert.ok(levels.includes(idea.level), `${where}: level`);
      assert.ok(idea.versions.length >= 1, `${where}: no versions`);
      assert.ok(g(`Object.values(DECKS).some((d) => d.subject + '-t' + d.term + 'w' + d.week + 's' + d.session === ${JSON.stringify(idea.topic)})`), `${where}: topic ${idea.topic} has no deck`);
      for (const v of idea.versions) {
        assert.ok(v.stem && v.stem.length > 10, `${v.id}: stem`);
        if (idea.type === 'mc') {
          assert.equal(v.choices.length, 4, `${v.id}: four choices`);
          assert.match(v.key, /^[A-D]$/, `${v.id}: key`);
          assert.equal(new Set(v.choices).size, 4, `${v.id}: choices repeat`);
          assert.ok(v.why, `${v.id}: why`);
        } else if (idea.type === 'short') {
          assert.ok(v.guide, `${v.id}: guide`);
        } else {
          assert.ok(v.rubric.length && v.rubric.every((r) => r.length === 3 && Number.isFinite(r[1])), `${v.id}: rubric`);
          assert.equal(v.rubric.reduce((s, r) => s + r[1], 0), idea.points, `${v.id}: rubric points add up to the idea's`);
        }
      }
    }
    const quizzed = new Set(ideas.flatMap((i) => i.quizzes.map((q) => q.unit)));
    for (const deck of decks) {
      const unit = `${deck.subject}-t${deck.term}w${deck.week}s${deck.session}`;
      assert.ok(quizzed.has(unit), `${unit}: no question of its own quiz`);
    }
  });
});

// What a department head checks before signing the sample's plans, logs and
// quizzes. Each check runs over every document of every subject.
const DLL_ROWS = [
  'A. Reviewing previous lesson or presenting the new lesson',
  'B. Establishing a purpose for the lesson',
  'C. Presenting examples/instances of the new lesson',
  'D. Discussing new concepts and practicing new skills #1',
  'E. Discussing new concepts and practicing new skills #2',
  'F. Developing mastery (leads to Formative Assessment)',
  'G. Finding practical applications of concepts and skills in daily living',
  'H. Making generalizations and abstractions about the lesson',
  'I. Evaluating learning',
  'J. Additional activities for application or remediation',
];
const REFLECTION = [
  'A. No. of learners who earned 80% in the evaluation',
  'B. No. of learners who require additional activities for remediation who scored below 80%',
  'C. Did the remedial lessons work? No. of learners who have caught up with the lesson',
  'D. No. of learners who continue to require remediation',
  'E. Which of my teaching strategies worked well? Why did these work?',
  'F. What difficulties did I encounter which my principal or supervisor can help me solve?',
  'G. What innovation or localized materials did I use/discover which I wish to share with other teachers?',
];
const textOf = (node) => (node ? node.textContent.replace(/\s+/g, ' ').trim() : '');
const NUMBER_WORDS = { one: 1, two: 2, three: 3, four: 4, five: 5, six: 6, seven: 7, eight: 8, nine: 9, ten: 10 };

test('the sample documents pass a department head\'s check', { skip: SKIP }, async (t) => {
  const { window, errors, g } = await loadLessons();
  assert.deepEqual(errors, []);
  const parse = (html) => new window.DOMParser().parseFromString(html, 'text/html');
  const all = [];
  // The documents are read as her own: her names and her class schedule, Mondays and Wednesdays after lunch.
  const ids = g('Object.keys(SUBJECTS)');
  window.localStorage.setItem('lumevo.teacher', JSON.stringify({
    teacher: 'Ana R. Santos', position: 'Teacher III', checker: 'Jose P. Reyes', checkerPosition: 'Head Teacher II',
    approver: 'Lorna C. Garcia', approverPosition: 'Principal I',
  }));
  window.localStorage.setItem('lumevo.schedule', JSON.stringify({
    opening: '2026-06-08',
    classes: ids.map((id) => ({ subject: id, section: 'Grade 11 - Mabini', days: [1, 3], from: '13:00', to: '14:30', room: 'Room 4' })),
    calendar: [],
  }));
  for (const subject of g('Object.values(SUBJECTS)')) {
    const id = JSON.stringify(subject.id);
    const ctx = { ...g(`lessonContext(SUBJECTS[${id}])`), assignment: true };
    for (const doc of g(`SUBJECTS[${id}].docs()`)) all.push({ subject, ctx, doc, html: doc.render(ctx) });
  }
  const lessons = Object.values(g('HT_KIT.lessons'));
  const lessonOf = (subject, doc) => lessons.find((l) => l.subject === subject.id
    && g(`weekLabel(SUBJECTS[${JSON.stringify(subject.id)}], ${l.term}, ${l.week})`) === doc.week && l.n === doc.session);
  const of = (kind) => all.filter((d) => d.doc.kind === kind);

  await t.test('every log is DepEd\'s form, with rows A to J filled and reflection A to G', async () => {
    assert.ok(of('log').length >= 4, 'too few logs to check');
    for (const { doc, html, subject } of of('log')) {
      const page = parse(html);
      assert.equal(textOf(page.querySelector('.ho-dll-title')), 'GRADES 1 to 12 DAILY LESSON LOG', doc.id);
      const info = textOf(page.querySelector('.ho-dll-info'));
      for (const field of ['School:', 'Grade Level:', 'Teacher:', 'Learning Area:', 'Teaching Dates and Time:', 'Section:']) {
        assert.ok(info.includes(field), `${doc.id}: no ${field} field`);
      }
      assert.match(info, /(Quarter|Term|Semester): \S/, `${doc.id}: no quarter field`);
      assert.match(info, /Teaching Dates and Time: \w+ \d{1,2}.*, 1:00 to 2:30 p\.m\./, `${doc.id}: the teaching dates are not her class's`);
      const firstDate = [...page.querySelectorAll('.ho-dll thead th')].map(textOf).filter(Boolean)[0];
      assert.match(firstDate, /^Session \d+\w+ \d{1,2}, 2026$/, `${doc.id}: the first column has no date`);
      const rows = new Map([...page.querySelectorAll('.ho-dll tbody tr')].map((tr) => [textOf(tr.querySelector('th')), tr]));
      for (const label of ['A. Content Standards', 'B. Performance Standards', 'C. Learning Competencies/Objectives',
        'A. References', 'B. Other Learning Resources', ...DLL_ROWS]) {
        const tr = rows.get(label);
        assert.ok(tr, `${doc.id}: no row "${label}"`);
        if (label === 'A. References') continue;
        for (const td of tr.querySelectorAll('td')) assert.ok(textOf(td).length > 3, `${doc.id}: "${label}" has a blank cell`);
      }
      for (const label of REFLECTION) assert.ok(rows.has(label), `${doc.id}: no reflection "${label}"`);
      // Each session's column holds that session's competencies and no other's.
      const week = lessons.filter((l) => l.subject === subject.id
        && g(`weekLabel(SUBJECTS[${JSON.stringify(subject.id)}], ${l.term}, ${l.week})`) === doc.week).sort((a, b) => a.n - b.n);
      const cells = [...rows.get('C. Learning Competencies/Objectives').querySelectorAll('td')].map(textOf);
      assert.equal(cells.length, week.length, `${doc.id}: one column per written session`);
      week.forEach((l, i) => week.forEach((other, j) => {
        for (const c of other.competencies) {
          assert.equal(cells[i].includes(c.text), i === j, `${doc.id}: session ${l.n}'s column and "${c.text}"`);
        }
      }));
      const parts = [...page.querySelectorAll('.ho-dll-part')].map(textOf);
      assert.deepEqual(parts, ['I. Objectives', 'II. Content', 'III. Learning Resources', 'IV. Procedures', 'V. Remarks', 'VI. Reflection'], doc.id);
      const sign = textOf(page.querySelector('.ho-dlp-sign'));
      for (const [label, name] of [['Prepared by:', 'Ana R. Santos'], ['Checked by:', 'Jose P. Reyes'], ['Approved by:', 'Lorna C. Garcia']]) {
        assert.ok(sign.includes(label) && sign.includes(name), `${doc.id}: no "${label} ${name}"`);
      }
    }
  });

  await t.test('with no schedule and no names kept, the dates, time and sign-off print blank to fill in by hand', async () => {
    window.localStorage.clear();
    const samples = g('Object.values(SUBJECTS)').flatMap((subject) => ['teacher', 'checker', 'approver', 'time']
      .map((key) => subject.context[key]).filter((v) => typeof v === 'string' && v.trim()));
    assert.ok(samples.length, 'the sample subjects carry names to leave out');
    for (const subject of g('Object.values(SUBJECTS)')) {
      const ctx = g(`lessonContext(SUBJECTS[${JSON.stringify(subject.id)}])`);
      for (const doc of g(`SUBJECTS[${JSON.stringify(subject.id)}].docs()`).filter((d) => ['log', 'plan'].includes(d.kind))) {
        const page = parse(doc.render(ctx));
        const info = textOf(page.querySelector('.ho-dll-info, .ho-dlp-info'));
        assert.match(info, /Dates? and Time: (Term|Quarter|Semester|Grade|Section|$)/, `${doc.id}: a date or time she never gave`);
        const body = textOf(page.body);
        for (const name of samples) assert.ok(!body.includes(name), `${doc.id} prints the sample's "${name}"`);
        assert.equal(page.querySelectorAll('.ho-sign-line').length, 3, `${doc.id}: three lines to sign`);
      }
    }
  });

  await t.test('every lesson plan is a detailed plan in DepEd\'s order', async () => {
    for (const { doc, html, subject } of of('plan')) {
      const page = parse(html);
      const heads = [...page.querySelectorAll('h2')].map(textOf);
      assert.deepEqual(heads, ['I. Objectives', 'II. Content', 'III. Learning Resources', 'IV. Procedures', 'V. Remarks', 'VI. Reflection'], doc.id);
      const body = textOf(page.body);
      assert.ok(body.indexOf('A. Content Standards') < body.indexOf('C. Learning Competencies/Objectives'), `${doc.id}: standards after objectives`);
      assert.match(textOf(page.querySelector('.ho-dlp-info')), /Date and Time: \w+ \d{1,2}, \d{4}/, `${doc.id}: no date`);
      const flow = page.querySelector('.ho-dlp-activities');
      assert.deepEqual([...flow.querySelectorAll('thead th')].map(textOf), ['Teacher\'s Activity', 'Learners\' Activity'], doc.id);
      const parts = [...flow.querySelectorAll('.ho-dll-part')].map((tr) => textOf(tr).replace(/ \(\d+ minutes\)$/, ''));
      assert.deepEqual(parts, DLL_ROWS, `${doc.id}: procedure parts`);
      assert.match(body, /Preliminary activities/, `${doc.id}: no preliminaries`);
      const lesson = lessonOf(subject, doc);
      for (const f of lesson.flow) assert.ok(f[4] && f[4].length > 10, `${lesson.unit}: step "${f[3]}" has no learners' activity`);
      for (const label of REFLECTION) assert.ok(body.includes(label), `${doc.id}: no reflection "${label}"`);
    }
  });

  await t.test('every session runs A to I in its flow, in time order, and has a date and competencies', async () => {
    const parts = ['Review', 'Purpose', 'Examples', 'Discussion', 'Practice', 'Mastery', 'Application', 'Generalization', 'Evaluation'];
    for (const l of lessons) {
      const used = l.flow.map((f) => f[2]);
      for (const p of parts) assert.ok(used.includes(p), `${l.unit}: no ${p} step`);
      l.flow.forEach((f, i) => {
        assert.ok(f[0] < f[1], `${l.unit}: step ${i + 1} runs backwards`);
        if (i) assert.equal(f[0], l.flow[i - 1][1], `${l.unit}: a gap or overlap before step ${i + 1}`);
        // The text before the first colon is the step's short form: a clock time must not cut it.
        assert.doesNotMatch(f[3].split(':')[0], /\d$/, `${l.unit}: step ${i + 1}'s short form ends inside a time`);
      });
      assert.equal(l.flow[0][0], 0);
      assert.match(l.date || '', /^\d{4}-\d{2}-\d{2}$/, `${l.unit}: no date`);
      const day = new Date(`${l.date}T00:00:00Z`).getUTCDay();
      assert.ok(day >= 1 && day <= 5, `${l.unit}: ${l.date} is not a school day`);
      assert.ok(Array.isArray(l.competencies) && l.competencies.length, `${l.unit}: no competencies`);
      for (const c of l.competencies) {
        assert.ok(c.text && typeof c.code === 'string', `${l.unit}: competency without text or code field`);
      }
    }
  });

  const quickChecks = new Map();
  for (const deck of g('Object.values(DECKS)')) {
    for (const slide of deck.slides.filter((s) => s.quiz)) {
      const question = textOf(parse(slide.html()).querySelector('.qz-q')).toLowerCase();
      quickChecks.set(question, deck.id);
    }
  }

  await t.test('every quiz asks afresh, spreads its keys and does not give the answer away by length', async () => {
    for (const l of lessons) {
      const rows = g(`HT_DOCS.quizItems(HT_KIT.lessons[${JSON.stringify(l.unit)}])`);
      assert.ok(rows.length >= 4, `${l.unit}: only ${rows.length} quiz items`);
      const mc = rows.filter((r) => r.idea.type === 'mc').map((r) => r.version);
      const keys = new Set(mc.map((v) => v.key));
      assert.ok(keys.size >= 3, `${l.unit}: the keys use only ${[...keys].join(', ')}`);
      const longest = mc.filter((v) => {
        const size = (c) => textOf(parse(c).body).length;
        const key = size(v.choices['ABCD'.indexOf(v.key)]);
        return v.choices.every((c, i) => 'ABCD'[i] === v.key || size(c) < key);
      });
      assert.ok(longest.length < mc.length, `${l.unit}: the key is always the longest choice`);
      for (const r of rows) {
        const stem = textOf(parse(r.version.stem).body).toLowerCase();
        assert.ok(!quickChecks.has(stem), `${l.unit}: "${stem}" was the quick check of ${quickChecks.get(stem)}`);
        if (r.idea.type === 'mc') {
          for (const c of r.version.choices) assert.doesNotMatch(c, /\bgive (it|them) to a child\b/i, `${l.unit}: an implausible choice "${c}"`);
        }
      }
    }
  });

  await t.test('no choice of any question is one a learner would laugh at', async () => {
    for (const idea of Object.values(g('ITEM_IDEAS')).filter((i) => i.type === 'mc')) {
      for (const v of idea.versions) {
        for (const c of v.choices) assert.doesNotMatch(c, /\bgive (it|them) to a child\b/i, `${v.id}: an implausible choice "${c}"`);
      }
    }
  });

  await t.test('the plan, the log and the quiz agree on items, points and minutes', async () => {
    for (const { doc, html, subject } of of('assessment')) {
      const lesson = lessonOf(subject, doc);
      const page = parse(html);
      const items = page.querySelectorAll('.ho-questions > li').length;
      const directions = textOf(page.querySelector('.ho-directions'));
      const minutes = Number(/You have (\d+) minutes/.exec(directions)[1]);
      const points = Number(/Total: (\d+) points/.exec(directions)[1]);
      const line = `${lesson.quiz}: ${items} items, ${points} points, ${minutes} minutes`;
      const evaluation = lesson.flow.filter((f) => f[2] === 'Evaluation');
      assert.equal(evaluation.reduce((s, f) => s + f[1] - f[0], 0), minutes, `${lesson.unit}: the evaluation step is not the quiz's ${minutes} minutes`);
      for (const f of lesson.flow) {
        for (const m of f[3].matchAll(/\b(\w+) items\b/g)) {
          const n = NUMBER_WORDS[m[1].toLowerCase()] || Number(m[1]);
          assert.equal(n, items, `${lesson.unit}: the flow says "${m[0]}", the quiz has ${items}`);
        }
      }
      const plan = all.find((d) => d.doc.kind === 'plan' && d.doc.week === doc.week && d.doc.session === doc.session);
      const log = all.find((d) => d.doc.kind === 'log' && d.doc.week === doc.week);
      for (const other of [plan, log]) assert.ok(textOf(parse(other.html).body).includes(line), `${other.doc.id} does not say "${line}"`);
      for (const r of g(`HT_DOCS.quizItems(HT_KIT.lessons[${JSON.stringify(lesson.unit)}])`)) {
        const guide = r.version.guide || '';
        for (const m of guide.matchAll(/\b(\w+) points?\b/gi)) {
          const n = NUMBER_WORDS[m[1].toLowerCase()] || Number(m[1]);
          if (Number.isFinite(n) && !/each/i.test(guide)) assert.ok(n <= r.idea.points, `${r.version.id}: the guide gives ${n} of ${r.idea.points} points`);
        }
        if (/one point each/i.test(guide) && r.idea.type === 'short') {
          assert.ok(r.idea.points >= 2, `${r.version.id}: "one point each" on a one-point item`);
        }
      }
    }
  });

  await t.test('a module keeps its answers at the end, without the teacher\'s notes', async () => {
    for (const { doc, html } of of('module')) {
      const page = parse(html);
      const key = page.querySelector('.ho-mod-key');
      assert.ok(key, `${doc.id}: no answer key`);
      const titles = [...page.querySelectorAll('.ho-mod-lesson-title')];
      assert.ok(titles[titles.length - 1].compareDocumentPosition(key) & window.Node.DOCUMENT_POSITION_FOLLOWING, `${doc.id}: the key is not at the end`);
      assert.doesNotMatch(textOf(key), /\bpoints?\b|Watch for|Say:/i, `${doc.id}: the key carries the teacher's notes`);
    }
  });

  await t.test('the wording is Philippine usage, and no label says a thing twice', async () => {
    for (const { doc, html } of all) {
      const text = textOf(parse(html).body);
      assert.doesNotMatch(text, /(Grade \d+) · \1\b/, `${doc.id}: the grade is said twice`);
    }
    const british = /\b(centre|centred|practis(e|ed|es|ing)|colour\w*|neighbour\w*|favour\w*|behaviour\w*|organis(e|ed|ing)|recognis(e|ed|ing)|quarter sheet|totall(ed|ing)|travell(ed|ing|er)|labell(ed|ing)|cancell(ed|ing)|dearest|whilst|fortnight)\b/i;
    const dayFirst = /\b\d{1,2} (January|February|March|April|May|June|July|August|September|October|November|December)\b/;
    for (const file of filesUnder(path.join(LESSONS, 'subjects')).filter((f) => f.endsWith('.js'))) {
      const source = fs.readFileSync(file, 'utf8');
      assert.doesNotMatch(source, british, `${keyOf(file)} uses British spelling`);
      assert.doesNotMatch(source, dayFirst, `${keyOf(file)} writes a date day first`);
    }
  });
});

/** The words of a question as a learner reads them, for telling near-copies apart. */
const wordsOf = (text) => new Set(text.toLowerCase().replace(/<[^>]*>/g, ' ').replace(/&[a-z]+;/g, ' ')
  .split(/[^\p{L}\p{N}₱]+/u).filter((w) => w && !['the', 'is', 'of', 'a', 'an', 'to', 'in', 'and', 'at', 'it'].includes(w)));
/**
 * How alike two questions read, 0 to 1: the words they share over the words of
 * both (a question and its choices together, so the same fact asked with other
 * choices is not a copy, and the same question reworded still is).
 */
function likeness(a, b) {
  const [x, y] = [wordsOf(a), wordsOf(b)];
  if (!x.size || !y.size) return 0;
  let shared = 0;
  for (const w of x) if (y.has(w)) shared += 1;
  return (2 * shared) / (x.size + y.size);
}
const NEAR_COPY = 0.6;

test('a near-copy is told by likeness, a different question is not', () => {
  const slide = '2 chicken adobo at ₱245 and 2 rice at ₱35. The total is…';
  for (const [other, copy] of [
    ['2 chicken adobo at ₱245 and 2 rice at ₱35. The total is…', true],
    ['Two chicken adobo at ₱245 and 2 plain rice at ₱35: the total is…', true],
    ['Where is the water goblet set?', false],
    ['1 kare-kare at ₱385 and 3 rice at ₱35. The total is…', false],
  ]) assert.equal(likeness(slide, other) >= NEAR_COPY, copy, other);
});

test('the sample lessons pass a trainer\'s check of the teaching and the questions', { skip: SKIP }, async (t) => {
  const { window, errors, g } = await loadLessons();
  assert.deepEqual(errors, []);
  const parse = (html) => new window.DOMParser().parseFromString(html, 'text/html');
  const lessons = Object.values(g('HT_KIT.lessons'));
  const decks = g('Object.values(DECKS)');
  const deckOf = (l) => decks.find((d) => d.id === l.unit);

  await t.test('every flow reaches row J, gives the exit slip its minutes, and its timers fit the activity', async () => {
    for (const l of lessons) {
      const last = l.flow[l.flow.length - 1];
      assert.equal(last[2], 'Assignment', `${l.unit}: the flow never reaches row J`);
      assert.equal(last[1], l.minutes || 90, `${l.unit}: the flow stops at minute ${last[1]}`);
      const slides = deckOf(l).slides;
      if (slides.some((s) => s.title === 'Exit slip')) assert.match(last[3], /exit slip/i, `${l.unit}: the exit slip has no minutes`);
      const mastery = l.flow.filter((f) => f[2] === 'Mastery').reduce((sum, f) => sum + f[1] - f[0], 0);
      for (const slide of slides) {
        for (const m of slide.html().matchAll(/data-timer="(\d+)"/g)) {
          assert.ok(Number(m[1]) <= mastery, `${l.unit}: "${slide.title}" runs ${m[1]} minutes, the plan gives the activity ${mastery}`);
        }
      }
    }
  });

  await t.test('every activity keeps to one grouping, as the plan says it', async () => {
    const sizes = (text) => [...text.matchAll(/\bpairs\b|\bgroups of (?:about )?(\w+)/gi)]
      .map((m) => (m[1] ? NUMBER_WORDS[m[1].toLowerCase()] || Number(m[1]) : 2));
    for (const subject of g('Object.values(SUBJECTS)')) {
      const id = JSON.stringify(subject.id);
      const ctx = g(`lessonContext(SUBJECTS[${id}])`);
      for (const doc of g(`SUBJECTS[${id}].docs()`).filter((d) => d.kind === 'plan')) {
        const guide = textOf(parse(doc.render(ctx)).querySelector('.ho-dlp-guide'));
        const found = new Set(sizes(guide));
        assert.ok(found.size === 1, `${doc.id}: "${guide.slice(0, 160)}" names groupings of ${[...found].join(' and ')}`);
      }
    }
  });

  await t.test('the teacher greets the class in words that fit its time, and objective c is affective', async () => {
    const affective = /^(value|appreciate|show|take pride|respect|care|commit|display|accept|be )/;
    const greeting = { umaga: [0, 12], hapon: [12, 18], gabi: [18, 24] };
    for (const l of lessons) {
      assert.match(l.intentions.affective, affective, `${l.unit}: objective c "${l.intentions.affective}" is not a value or attitude`);
      // "1:00 to 2:30 p.m.": the start takes the first a.m. or p.m. written after it.
      const time = g(`SUBJECTS[${JSON.stringify(l.subject)}].context.time`) || '';
      const m = /^(\d{1,2})(?::\d\d)?.*?([ap])\.m\./.exec(time);
      const startHour = m ? (Number(m[1]) % 12) + (m[2] === 'p' ? 12 : 0) : null;
      for (const slide of deckOf(l).slides) {
        for (const note of slide.notes || []) {
          const said = /^Say: .*Magandang (umaga|hapon|gabi)/i.exec(note);
          if (!said || startHour === null) continue;
          const [from, to] = greeting[said[1].toLowerCase()];
          assert.ok(startHour >= from && startHour < to, `${l.unit}: "${said[0]}" for a class at ${time}`);
        }
      }
    }
  });

  const subjects = g('Object.values(SUBJECTS)');
  const ideas = Object.values(g('ITEM_IDEAS'));
  const plain = (html) => textOf(parse(html).body);

  await t.test('every subject spreads its keys over A to D and does not make the key the longest choice', async () => {
    for (const subject of subjects) {
      const versions = ideas.filter((i) => i.subject === subject.id && i.type === 'mc').flatMap((i) => i.versions);
      if (versions.length < 8) continue;
      const count = { A: 0, B: 0, C: 0, D: 0 };
      for (const v of versions) count[v.key] += 1;
      for (const [letter, n] of Object.entries(count)) {
        assert.ok(n >= versions.length / 8 && n <= versions.length * 3 / 8, `${subject.id}: the key is ${letter} in ${n} of ${versions.length} versions (${JSON.stringify(count)})`);
      }
      // Learners soon learn that the longest, most careful choice is right: a third of the time is already a hint.
      const longest = versions.filter((v) => {
        const key = plain(v.choices['ABCD'.indexOf(v.key)]).length;
        return v.choices.every((c, i) => 'ABCD'[i] === v.key || plain(c).length < key);
      });
      assert.ok(longest.length <= versions.length / 3, `${subject.id}: the key is the longest choice in ${longest.length} of ${versions.length} versions: ${longest.slice(0, 8).map((v) => v.id).join(', ')}`);
    }
  });

  await t.test('no version of a session\'s questions is a near-copy of a quick check the learners saw', async () => {
    const copies = [];
    for (const deck of decks) {
      const checks = deck.slides.filter((s) => s.quiz).map((s) => {
        const page = parse(s.html());
        return [textOf(page.querySelector('.qz-q')), [...page.querySelectorAll('.qz-choice')].map(textOf).join(' ')];
      });
      const unit = `${deck.subject}-t${deck.term}w${deck.week}s${deck.session}`;
      for (const idea of ideas.filter((i) => i.topic === unit)) {
        for (const v of idea.versions) {
          const asked = [v.stem, ...(v.choices || [])].map(plain).join(' ');
          for (const [question, choices] of checks) {
            if (likeness(asked, `${question} ${choices}`) >= NEAR_COPY) copies.push(`${v.id}: "${plain(v.stem)}" is the quick check "${question}" again`);
          }
        }
      }
    }
    assert.deepEqual(copies, []);
  });

  await t.test('a quiz lets a learner miss one point and still reach the 80% line', async () => {
    const short = lessons.map((l) => [l.unit, g(`HT_DOCS.quizFacts(HT_KIT.lessons[${JSON.stringify(l.unit)}])`).points])
      .filter(([, points]) => (points - 1) / points < 0.8).map(([unit, points]) => `${unit}: ${points} points`);
    assert.deepEqual(short, [], 'one slip puts a learner under 80%');
  });

  await t.test('an answer guide that scores by the number correct gives the item its points', async () => {
    for (const idea of ideas.filter((i) => i.type === 'short')) {
      for (const v of idea.versions) {
        const asked = /\bAny (\w+)\b/.exec(v.guide || '');
        const per = /\bOne point for (\w+) correct\b/i.exec(v.guide || '');
        if (!asked || !per) continue;
        const [n, each] = [asked[1], per[1]].map((w) => NUMBER_WORDS[w.toLowerCase()] || Number(w));
        assert.equal(idea.points || 1, n / each, `${v.id}: "${per[0]}" of ${n} answers is ${n / each} points, not ${idea.points || 1}`);
      }
    }
  });
});
