'use strict';
// The sample lessons, loaded the way the main page loads them: the page
// helpers, the lesson model, figures and school details, then every lesson
// file of the manifest's index list in order. Every slide and document is
// drawn, and every name a lesson uses must lead to something that exists.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { JSDOM, VirtualConsole } = require('jsdom');
const { generatedFile } = require('../../tools/generated');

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

/** A window with the page scripts and every lesson file run in order; errors are collected. */
function loadLessons() {
  const errors = [];
  const virtualConsole = new VirtualConsole();
  virtualConsole.on('jsdomError', (e) => errors.push(e.message));
  const dom = new JSDOM('<!doctype html><html><head></head><body></body></html>', {
    url: 'http://lumevo.test/index.html', runScripts: 'dangerously', virtualConsole,
  });
  const { window } = dom;
  window.addEventListener('error', (e) => errors.push(`${e.message}`));
  const runText = (text, name) => {
    const script = window.document.createElement('script');
    script.textContent = `${text}\n//# sourceURL=${name}`;
    window.document.body.appendChild(script);
  };
  const run = (file) => runText(fs.readFileSync(file, 'utf8'), path.basename(file));
  for (const name of PAGE_SCRIPTS) {
    const text = pageScript(name);
    if (text !== null) runText(text, name);
  }
  for (const entry of MANIFEST.load.index) {
    if (entry.kind !== 'style') run(path.join(LESSONS, ...entry.path.split('/')));
  }
  return { window, errors, g: (expr) => window.eval(expr) };
}

test('every manifest path exists, and every lesson file is listed', () => {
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
  const { errors, g } = loadLessons();
  assert.deepEqual(errors, [], 'a lesson file failed while loading');
  const subjects = g('Object.values(SUBJECTS)');
  const decks = g('Object.values(DECKS)');
  const pictures = g('PICTURES');
  const covers = g('typeof COVERS === "undefined" ? {} : COVERS');
  await t.test('the sample holds three subjects and their decks', () => {
    assert.ok(subjects.length >= 3, `${subjects.length} subjects`);
    assert.ok(decks.length >= 9, `${decks.length} decks`);
  });

  await t.test('each period word is used', () => {
    const words = subjects.map((s) => g(`periodWord(SUBJECTS[${JSON.stringify(s.id)}])`));
    for (const word of ['Term', 'Quarter', 'Grade']) assert.ok(words.includes(word), `no ${word} subject`);
  });

  await t.test('every picture and cover is on disk', () => {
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
    await t.test(`${subject.id}: every document renders, with its week and figures`, () => {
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

  await t.test('every deck draws, and names only what exists', () => {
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

  await t.test('every question idea is well formed', () => {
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
