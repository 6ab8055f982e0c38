#!/usr/bin/env node
'use strict';
// Makes js/assistant/sources.js, what Quibo can look up besides its topics: the
// Terms (tools/sources/fixed.js), the curriculum's tracks, clusters and subjects
// (app/js/curriculum.js), and from the lessons folder every subject, week,
// session with its key terms, and document. The lessons are scripts, so they
// run here the way the main page runs them, in a sandbox with the lesson model
// and nothing else: no require, no file, no network, and a time limit per file.
// Lesson text is markup by contract; what Quibo says is plain text, so tags and
// entities are taken out and every text is kept to a sensible length.
//
//   node tools/make-sources.js OUT_DIR    (the build passes <build>/generated/app)
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { runTool } = require('./generated');
const { TERMS_VERSION, TERMS, COMING } = require('./sources/fixed');

const ROOT = path.resolve(__dirname, '..');
const LESSONS = path.join(ROOT, 'lessons');
const APP_JS = path.join(ROOT, 'app', 'js');

/** The page scripts a lesson file may call while it loads, in the page's order. */
const MODEL_SCRIPTS = ['util.js', 'slides.js'];
/** Lesson keys the app loads; any other is left out by the app, so here too. */
const SOURCES_KEY = /^subjects\/[A-Za-z0-9._/-]+$/;
/** A lesson file that runs longer than this is stuck, not slow. */
const SOURCES_SCRIPT_MS = 5000;
/** A key longer than this is a sentence, not a term a teacher types. */
const SOURCES_KEY_CHARS = 80;
/** Quibo reads a body line out whole: longer ones are cut at a word. */
const SOURCES_BODY_CHARS = 400;
/** Key terms taken from one session; a deck with more lists the rest nowhere. */
const SOURCES_TERMS_MAX = 40;
/** The most entries the page carries; a lessons folder beyond this is cut, not refused. */
const SOURCES_ENTRIES_MAX = 4000;

const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: ' ', middot: '\u00b7', ndash: '\u2013',
  mdash: '\u2014', rsquo: '\u2019', lsquo: '\u2018', rdquo: '\u201d', ldquo: '\u201c', hellip: '\u2026' };

/**
 * Lesson markup as plain text on one line: tags out, entities read, spaces joined.
 * Anything but a text or a number gives "".
 */
function plainText(value) {
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  if (typeof value !== 'string') return '';
  return value
    .replace(/<[^>]*>/g, ' ')
    .replace(/&(#x[0-9a-f]{1,6}|#[0-9]{1,7}|[a-z]{2,8});/gi, (whole, name) => {
      if (name[0] === '#') {
        const code = name[1] === 'x' || name[1] === 'X' ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
        return code > 0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff) ? String.fromCodePoint(code) : ' ';
      }
      return ENTITIES[name.toLowerCase()] || ' ';
    })
    .replace(/[<>]/g, ' ')
    // Control characters and the two line separators a script cannot hold in a plain string.
    .replace(/[\u0000-\u001f\u007f\u2028\u2029]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
}

/** Plain text cut to at most max characters, at a word when there is one, marked with an ellipsis. */
function clip(text, max) {
  if (text.length <= max) return text;
  const cut = text.slice(0, max - 1);
  const space = cut.lastIndexOf(' ');
  return (space > max / 2 ? cut.slice(0, space) : cut).replace(/[\s,;:.]+$/, '') + '\u2026';
}

/** Keys as plain texts: empty ones and repeats dropped, long ones left out (a sentence is no key). */
function keyList(values) {
  const seen = new Set();
  const keys = [];
  for (const value of values) {
    const text = plainText(value);
    if (!text || text.length > SOURCES_KEY_CHARS || seen.has(text.toLowerCase())) continue;
    seen.add(text.toLowerCase());
    keys.push(text);
  }
  return keys;
}

/** Body lines as plain texts, each cut to a length Quibo can say. */
function bodyList(values) {
  return values.map(plainText).filter(Boolean).map((t) => clip(t, SOURCES_BODY_CHARS));
}

/** A file of the lessons folder by its key, never outside the folder. */
function lessonFile(lessonsDir, key) {
  if (!SOURCES_KEY.test(key) || key.split('/').some((part) => part === '..' || part === '.' || part === '')) return null;
  const file = path.join(lessonsDir, ...key.split('/'));
  try {
    const real = fs.realpathSync(file);
    const root = fs.realpathSync(lessonsDir);
    if (!real.startsWith(root + path.sep) || !fs.statSync(real).isFile()) return null;
    return real;
  } catch (err) {
    return null;
  }
}

/**
 * Runs the lesson model and every script of the manifest's main-page list in a
 * sandbox, and reads back what they registered, with each deck's key terms.
 * A lesson file that fails is reported and left out, as the page would.
 * @returns {{ subjects: object[], decks: object[], terms: Map<string, Array>, curriculum: object, warnings: string[] }}
 */
function loadLessons(lessonsDir) {
  const warnings = [];
  // Nothing of this realm goes in (a function of ours would lead a script back to require and process).
  const sandbox = vm.createContext({});
  const run = (source, filename) => new vm.Script(source, { filename }).runInContext(sandbox, { timeout: SOURCES_SCRIPT_MS });
  // The icon sprite is made from an npm package and only draws pictures: a stand-in draws none.
  run('globalThis.console = { log() {}, info() {}, warn() {}, error() {} }; globalThis.icon = () => "";', 'stand-ins');
  for (const name of MODEL_SCRIPTS) run(fs.readFileSync(path.join(APP_JS, name), 'utf8'), `app/js/${name}`);

  let manifest = null;
  try {
    manifest = JSON.parse(fs.readFileSync(path.join(lessonsDir, 'manifest.json'), 'utf8'));
  } catch (err) {
    warnings.push(`manifest.json: ${err.message}`);
  }
  const list = manifest && manifest.load && Array.isArray(manifest.load.index) ? manifest.load.index : [];
  for (const entry of list) {
    if (!entry || typeof entry.path !== 'string' || entry.kind === 'style') continue;
    const file = lessonFile(lessonsDir, entry.path);
    if (!file) {
      warnings.push(`${entry.path}: not a lesson file of the folder`);
      continue;
    }
    try {
      run(fs.readFileSync(file, 'utf8'), entry.path);
    } catch (err) {
      warnings.push(`${entry.path}: ${err && err.message ? err.message : String(err)}`);
    }
  }

  // Key terms are whatever the slides hand to the key-term blocks when drawn.
  const read = run(`(() => {
    const seen = {};
    let deck = '';
    const keep = (terms) => {
      if (!deck || !Array.isArray(terms)) return;
      const list = seen[deck] || (seen[deck] = []);
      for (const row of terms) if (Array.isArray(row)) list.push([row[0], row[1], row[2]]);
    };
    const term = typeof slideTerm === 'function' ? slideTerm : null;
    const all = typeof slideTermsAll === 'function' ? slideTermsAll : null;
    if (term) slideTerm = function (terms, ...rest) { keep(terms); return term(terms, ...rest); };
    if (all) slideTermsAll = function (terms, ...rest) { keep(terms); return all(terms, ...rest); };
    const failed = [];
    const decks = typeof DECKS === 'object' && DECKS ? DECKS : {};
    for (const id of Object.keys(decks)) {
      deck = id;
      const slides = decks[id] && Array.isArray(decks[id].slides) ? decks[id].slides : [];
      for (const slide of slides) {
        try { if (slide && typeof slide.html === 'function') slide.html(); } catch (err) { failed.push(id); }
      }
    }
    const subjects = typeof SUBJECTS === 'object' && SUBJECTS ? SUBJECTS : {};
    const docs = {};
    for (const id of Object.keys(subjects)) {
      try { docs[id] = typeof subjects[id].docs === 'function' ? subjects[id].docs() : []; } catch (err) { failed.push(id); docs[id] = []; }
    }
    return { subjects, decks, docs, terms: seen, failed: [...new Set(failed)] };
  })()`, 'read-lessons');
  for (const id of read.failed) warnings.push(`${id}: a slide or its documents could not be drawn`);
  // The curriculum is a module of the page's own, not something lessons call.
  return { ...read, curriculum: require(path.join(APP_JS, 'curriculum.js')).CURRICULUM, warnings };
}

const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const arrayOf = (v) => (Array.isArray(v) ? v : []);
const wholeNumber = (v) => (Number.isInteger(v) && v >= 0 && v < 1000 ? v : null);

/** The Terms as a heading entry per section and an entry per clause. */
function termsEntries() {
  const entries = [];
  TERMS.forEach((section, i) => {
    const n = i + 1;
    const label = `Terms, section ${n}: ${section.title}`;
    entries.push({ id: `terms:${n}`, kind: 'terms-heading', label, keys: keyList(section.keys), body: [] });
    section.clauses.forEach((clause, j) => {
      entries.push({ id: `terms:${n}.${j + 1}`, kind: 'terms', section: n, label, keys: keyList(clause.keys), body: bodyList([clause.text]) });
    });
  });
  return entries;
}

/** The curriculum's tracks and clusters (`course`) and its subjects (`subject`), each here or not. */
function curriculumEntries(curriculum, subjects) {
  if (!isRecord(curriculum)) curriculum = {};
  const entries = [];
  const rows = arrayOf(curriculum.subjects).filter((r) => Array.isArray(r) && typeof r[0] === 'string');
  const names = (pick) => rows.filter(pick).map((r) => plainText(r[1])).filter(Boolean);
  for (const track of arrayOf(curriculum.tracks)) {
    if (!isRecord(track) || typeof track.id !== 'string') continue;
    const name = plainText(track.name);
    const inTrack = names((r) => r[2] === track.id && !r[3]);
    entries.push({ id: `course:${track.id}`, kind: 'course', label: name, keys: keyList([name]),
      body: bodyList([track.blurb, inTrack.length ? `Its subjects: ${inTrack.join(', ')}.` : '']) });
  }
  for (const cluster of arrayOf(curriculum.clusters)) {
    if (!isRecord(cluster) || typeof cluster.id !== 'string') continue;
    const name = plainText(cluster.name);
    const inCluster = names((r) => r[3] === cluster.id);
    entries.push({ id: `course:${cluster.id}`, kind: 'course', label: `${name} cluster`, keys: keyList([name, `${name} cluster`]),
      body: bodyList([`${name} is a cluster of the TechPro electives.`, inCluster.length ? `Its subjects: ${inCluster.join(', ')}.` : '']) });
  }
  const linked = new Set();
  for (const row of rows) {
    const [id, rawName, track, clusterId, grades, , appIds] = row;
    const name = plainText(rawName);
    const ids = isRecord(appIds) ? Object.values(appIds).filter((v) => typeof v === 'string' && v) : [];
    const lessons = ids.map((a) => (Object.prototype.hasOwnProperty.call(subjects, a) ? subjects[a] : null)).filter(isRecord);
    const here = lessons.length > 0;
    for (const a of ids) linked.add(a);
    const cluster = arrayOf(curriculum.clusters).find((c) => isRecord(c) && c.id === clusterId);
    const where = cluster ? `the ${plainText(cluster.name)} cluster` : (arrayOf(curriculum.tracks).find((t) => isRecord(t) && t.id === track) || {}).name;
    const gradeList = arrayOf(grades).filter((g) => wholeNumber(g) !== null);
    entries.push({ id: `subject:${id}`, kind: 'subject', label: name,
      keys: keyList([name, ...lessons.flatMap((s) => [s.name, s.short])]),
      body: bodyList([`${name} is a subject of ${plainText(where) || 'the curriculum'} for Grade ${gradeList.join(' and ')}.`,
        here ? 'Its lessons are in Lumevo: open it in the library.' : 'Its lessons are not in Lumevo yet.']),
      here, grades: gradeList });
  }
  // Lessons of a subject the curriculum table does not name are still lessons on this computer.
  for (const [id, subject] of Object.entries(subjects)) {
    if (linked.has(id) || !isRecord(subject)) continue;
    const name = plainText(subject.name) || id;
    const grade = /\d+/.exec(plainText(subject.grade));
    entries.push({ id: `subject:${id}`, kind: 'subject', label: name, keys: keyList([name, subject.short]),
      body: bodyList([`${name}${grade ? ` is a Grade ${grade[0]} subject. Its` : ': its'} lessons are in Lumevo: open it in the library.`]),
      here: true, grades: grade ? [Number(grade[0])] : [] });
  }
  return entries;
}

/** A subject's weeks, sessions (with their key terms) and documents. */
function lessonEntries(subject, decks, terms, docs) {
  const entries = [];
  const id = typeof subject.id === 'string' ? subject.id : '';
  if (!id) return entries;
  const name = plainText(subject.name) || id;
  const period = plainText(subject.period) || 'Term';
  for (const p of arrayOf(subject.terms)) {
    const t = isRecord(p) ? wholeNumber(p.term) : null;
    if (t === null) continue;
    for (const wk of arrayOf(p.weeks)) {
      const w = isRecord(wk) ? wholeNumber(wk.week) : null;
      if (w === null) continue;
      const title = plainText(wk.title);
      const sessions = arrayOf(wk.sessions).filter(isRecord);
      const competencies = arrayOf(wk.competencies).map(plainText).filter(Boolean);
      entries.push({ id: `week:${id}-t${t}w${w}`, kind: 'week', label: `${name}: ${period} ${t}, Week ${w}${title ? `: ${title}` : ''}`,
        keys: keyList([title, ...competencies]),
        body: bodyList([`${period} ${t}, Week ${w} of ${name}${title ? `: ${title}` : ''}.`,
          competencies.length ? `Competencies: ${competencies.join('; ')}.` : '',
          sessions.length ? `Sessions: ${sessions.map((s) => `${wholeNumber(s.n) ?? ''} ${plainText(s.title)}`.trim()).join('; ')}.`
            : 'Its lessons are still to come.']) });
      for (const s of sessions) {
        const n = wholeNumber(s.n);
        if (n === null) continue;
        const unit = typeof s.unit === 'string' && s.unit ? s.unit : `${id}-t${t}w${w}s${n}`;
        const deckId = typeof s.deck === 'string' ? s.deck : '';
        const hasDeck = !!deckId && Object.prototype.hasOwnProperty.call(decks, deckId);
        const title = plainText(s.title);
        const words = (terms[deckId] || []).map((row) => [plainText(row[0]), plainText(row[1])]).filter(([word]) => word);
        const unique = [];
        for (const row of words) if (!unique.some(([word]) => word.toLowerCase() === row[0].toLowerCase())) unique.push(row);
        const kept = unique.slice(0, SOURCES_TERMS_MAX);
        entries.push({ id: `session:${unit}`, kind: 'session',
          label: `${name}: ${period} ${t}, Week ${w}, Session ${n}${title ? `: ${title}` : ''}`,
          keys: keyList([title, ...kept.map(([word]) => word)]),
          body: bodyList([plainText(s.focus) || (isRecord(s.planned) ? plainText(s.planned.teach) : ''),
            kept.length ? `Key terms: ${kept.map(([word]) => word).join(', ')}.` : '',
            ...kept.filter(([, meaning]) => meaning).map(([word, meaning]) => `${word}: ${meaning}`),
            hasDeck ? 'Its slides are in Lumevo: press Start on the session.' : 'Its slides are still to come.']),
          deck: hasDeck });
      }
    }
  }
  for (const doc of arrayOf(docs)) {
    if (!isRecord(doc) || typeof doc.id !== 'string' || !doc.id) continue;
    const label = plainText(doc.label);
    const title = plainText(doc.title) || label;
    const week = plainText(doc.week).replace(/ \u00b7 /g, ', ');
    const named = title.startsWith(name) ? title : `${name}: ${title}`;
    const weekText = week && !title.includes(plainText(doc.week)) ? ` (${week})` : '';
    entries.push({ id: `doc:${id}:${doc.id}`, kind: 'document', label: named, keys: keyList([title, label]),
      body: bodyList([`${named}${weekText}: open it in All documents to print it.`]) });
  }
  return entries;
}

/** Things not in Lumevo: recognised by their keys; an unapproved one carries no text that could be told. */
function comingEntries() {
  return COMING.map((c) => (c.approved === true
    ? { id: c.id, kind: 'coming', label: plainText(c.label), keys: keyList(c.keys), body: bodyList([c.draft]), approved: true,
      shows: plainText(c.shows), draft: plainText(c.draft) }
    : { id: c.id, kind: 'coming', label: plainText(c.label), keys: keyList(c.keys), body: [], approved: false, shows: '', draft: '' }));
}

/**
 * The lookup sources for a lessons folder.
 * @param {string} [lessonsDir] the folder with manifest.json and subjects/
 * @returns {{ sources: object, warnings: string[] }}
 */
function makeSources(lessonsDir = LESSONS) {
  const lessons = loadLessons(lessonsDir);
  const subjects = isRecord(lessons.subjects) ? lessons.subjects : {};
  const decks = isRecord(lessons.decks) ? lessons.decks : {};
  const entries = [...termsEntries(), ...curriculumEntries(lessons.curriculum, subjects)];
  for (const id of Object.keys(subjects)) {
    if (!isRecord(subjects[id])) continue;
    entries.push(...lessonEntries(subjects[id], decks, lessons.terms || {}, (lessons.docs || {})[id]));
  }
  entries.push(...comingEntries());
  // Ids are reply values: the first of a repeated id stands, the rest would only shadow it.
  const seen = new Set();
  const unique = entries.filter((e) => e.keys.length && !seen.has(e.id) && seen.add(e.id));
  const warnings = [...lessons.warnings];
  if (unique.length > SOURCES_ENTRIES_MAX) warnings.push(`${unique.length} entries, only the first ${SOURCES_ENTRIES_MAX} kept`);
  return { sources: { terms: { version: TERMS_VERSION }, entries: unique.slice(0, SOURCES_ENTRIES_MAX) }, warnings };
}

/** The page module: one export, its data as JSON with every character that could end a script escaped. */
function sourcesScript(sources) {
  const json = JSON.stringify(sources, null, 1)
    .replace(/</g, '\\u003c')
    .replace(/\u2028/g, '\\u2028')
    .replace(/\u2029/g, '\\u2029');
  return `// Made by tools/make-sources.js from the Terms, the curriculum and the lessons
// folder when Lumevo is built: what Quibo can look up besides its topics.

export const ASSISTANT_SOURCES = ${json};
`;
}

/**
 * The files this tool makes, by their path under app/.
 * @param {string} [lessonsDir]
 * @returns {Map<string, Buffer>}
 */
function files(lessonsDir = LESSONS) {
  const { sources, warnings } = makeSources(lessonsDir);
  for (const w of warnings) process.stderr.write(`make-sources: ${w}\n`);
  return new Map([['js/assistant/sources.js', Buffer.from(sourcesScript(sources), 'utf8')]]);
}

module.exports = { files, makeSources, sourcesScript, plainText, MODEL_SCRIPTS };

if (require.main === module) runTool('make-sources', files);
