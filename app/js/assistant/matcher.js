// What Quibo can answer, made searchable, and how a question is scored against
// it: the topics, quick answers and lookup sources as sets of stems, a typed
// question read into stems and roots, and the scores that pick an answer.
import { ASSISTANT_FACTS } from './topics.js';
import {
  ASSISTANT_ACTIONS, ASSISTANT_CONDITIONS, ASSISTANT_GENERIC, ASSISTANT_HOW, ASSISTANT_OBJECTS,
  ASSISTANT_SHOW, ASSISTANT_WHY, ASSISTANT_YESNO, assistantDistance, assistantHasWord, assistantRoots,
  assistantStem, assistantStemmedSet, assistantTokens,
} from './words.js';

/** A rung of the ladder wins only from this score up. */
export const ASSISTANT_RUNG_FLOOR = 0.5;
/** A rung must beat a good whole-question answer by this much. */
export const ASSISTANT_RUNG_LEAD = 0.35;
/** The ladder tries at most this many rungs. */
export const ASSISTANT_RUNG_MAX = 40;
/** An item this far ahead of any other answer is named even with one unknown word beside it. */
export const ASSISTANT_CLEAR_SCORE = 0.75;
export const ASSISTANT_CLEAR_LEAD = 0.15;
/**
 * What a question that reads as trouble adds to a topic about something going wrong:
 * enough that "ayaw mag print" finds the printer's trouble before how to print.
 */
export const ASSISTANT_TROUBLE_LIFT = 0.2;
/** A word this long, one letter off, is taken as typed wrong rather than as a different word. */
export const ASSISTANT_SLIP_LENGTH = 5;
/** What asking where adds to a topic that says where a thing is or how to find it. */
export const ASSISTANT_WHERE_LIFT = 0.1;
/** "Where" as teachers write it, in each language and texting. */
export const ASSISTANT_WHERE = ['where', 'wer', 'saan', 'san', 'nasaan', 'nasan', 'asan', 'sain', 'asa', 'hain', 'sadino',
  'ayanna', 'diin', 'find', 'hanapin', 'hanap', 'mahanap', 'makita', 'makikita'];

export class AssistantMatcher {
  /**
   * @param {object[]} topics
   * @param {object} guides steps by topic id
   * @param {object} [sources] the lookup sources
   */
  constructor(topics, guides, sources) {
    this.topics = Array.isArray(topics) ? topics : [];
    this.guides = guides || {};
    this.sources = sources && Array.isArray(sources.entries) ? sources : { terms: {}, entries: [] };
    this.facts = ASSISTANT_FACTS;
    this.byId = new Map(this.topics.map((t) => [t.id, t]));
    this.factById = new Map(this.facts.map((f) => [f.id, f]));
    this.sourceById = new Map(this.sources.entries.map((e) => [e.id, e]));
    this.actions = assistantStemmedSet('actions', ASSISTANT_ACTIONS);
    this.objects = assistantStemmedSet('objects', ASSISTANT_OBJECTS);
    this.conditions = assistantStemmedSet('conditions', ASSISTANT_CONDITIONS);
    this.generic = assistantStemmedSet('generic', [...ASSISTANT_GENERIC]);
    this.base = [];
    for (const t of this.topics) this.base.push(this.topicItem(t));
    for (const f of this.facts) {
      this.base.push(this.index({ id: f.id, value: 'fact:' + f.id, label: f.q, kind: 'fact', places: [],
        keys: [f.q], body: [f.a], examples: f.examples || [], more: f.more }));
    }
    for (const e of this.sources.entries) {
      const coming = e.kind === 'coming';
      const terms = e.kind === 'terms' || e.kind === 'terms-heading';
      this.base.push(this.index({ id: e.id, value: 'src:' + e.id, label: e.label, kind: 'source', places: [],
        keys: [e.label].concat(e.keys || []), body: coming && e.approved !== true ? [] : e.body || [], examples: [],
        source: e, approved: e.approved, weight: coming ? 0.6 : terms ? 0.85 : 0.7, numbered: !terms && !coming }));
    }
    this.prep = null;
  }

  /** @returns {object|null} the topic of that id */
  topic(id) {
    return this.byId.get(id) || null;
  }

  // ---- Indexing ----------------------------------------------------------------

  topicItem(t) {
    return this.index({ id: t.id, value: 'topic:' + t.id, label: t.label, kind: t.kind || 'topic', places: t.places || [],
      keys: [t.label].concat(t.covers || [], t.keywords || []), body: (t.answer || []).concat(t.fixes || []),
      examples: t.examples || [], steps: !!(t.action || this.guides[t.id]), why: /^why/i.test(t.label || ''),
      finds: /^(?:where|how do i (?:find|open))\b/i.test(t.label || ''),
      topic: t });
  }

  /**
   * An item made searchable: its label, keys, body and examples as sets of stems.
   * @param {object} item with texts in label, keys, body and examples
   */
  index(item) {
    const stemsOf = (texts) => {
      const set = new Set();
      for (const text of texts || []) for (const s of assistantTokens(text).stems) set.add(s);
      return set;
    };
    const out = Object.assign({}, item);
    out.title = stemsOf([item.label]);
    out.keys = stemsOf(item.keys);
    out.body = stemsOf(item.body);
    out.examples = (item.examples || []).map((q) => new Set(assistantTokens(q).stems.filter((s) => !/\d/.test(s))))
      .filter((set) => set.size);
    return out;
  }

  /** The items of the subject's sessions with slides and its documents. */
  lessonItems(context) {
    const items = [];
    for (const d of (context && context.decks) || []) {
      items.push(this.index({ id: d.id, value: 'go:deck:' + d.id, kind: 'lesson', places: ['lessons', 'deck'],
        label: 'Slides: Week ' + d.week + ', Session ' + d.session + ', ' + d.title,
        keys: [d.title, 'slide week' + d.week + ' session' + d.session + ' term' + d.term], body: [] }));
    }
    for (const doc of (context && context.docs) || []) {
      const m = /Week (\d+)/.exec(doc.week || '');
      const w = m ? m[1] : '';
      const label = doc.label + (w && doc.session ? ' (Week ' + w + ', Session ' + doc.session + ')' : w ? ' (Week ' + w + ')' : '');
      items.push(this.index({ id: doc.id, value: 'go:doc:' + doc.id, kind: 'document', places: ['handouts'], label,
        keys: [doc.label, 'handout' + (w ? ' week' + w : '') + (doc.session ? ' session' + doc.session : '')], body: [] }));
    }
    return items;
  }

  /**
   * The lookup tables, made again only when the subject's sessions or documents change.
   * @param {object} context
   */
  lookup(context) {
    const decks = (context && context.decks) || [];
    const docs = (context && context.docs) || [];
    const signature = JSON.stringify([decks.map((d) => [d.id, d.title, d.week, d.session, d.term]),
      docs.map((d) => [d.id, d.label, d.week, d.session])]);
    if (this.prep && this.prep.signature === signature) return this.prep;
    const items = this.base.concat(this.lessonItems(context));
    const df = new Map();
    const sdf = new Map();
    const postings = new Map();
    const known = new Set();
    let nItems = 0;
    let nSources = 0;
    items.forEach((item, order) => {
      item.order = order;
      const all = new Set([...item.keys, ...item.body]);
      for (const ex of item.examples) for (const s of ex) all.add(s);
      const counts = item.kind === 'source' ? sdf : df;
      if (item.kind === 'source') nSources++;
      else nItems++;
      for (const s of all) {
        counts.set(s, (counts.get(s) || 0) + 1);
        if (!postings.has(s)) postings.set(s, []);
        postings.get(s).push(item);
      }
      for (const s of item.title) known.add(s);
      for (const s of all) known.add(s);
    });
    const idf = new Map();
    const baseIdf = new Map();
    for (const s of known) {
      if (df.get(s)) {
        const v = Math.log(1 + nItems / df.get(s));
        idf.set(s, v);
        baseIdf.set(s, v);
      } else if (sdf.get(s)) {
        idf.set(s, 0.6 * Math.log(1 + nSources / sdf.get(s)));
      }
    }
    const vocabulary = new Map();
    for (const s of df.keys()) {
      if (/[_\d]/.test(s)) continue;
      if (!vocabulary.has(s[0])) vocabulary.set(s[0], []);
      vocabulary.get(s[0]).push(s);
    }
    this.prep = { signature, items, idf, baseIdf, postings, known, vocabulary };
    return this.prep;
  }

  // ---- Reading a question -----------------------------------------------------------

  /** A stem the index does not know, replaced by the first known root of it (without spelling). */
  rootOf(stem, prep) {
    for (const root of assistantRoots(stem)) {
      if (prep.known.has(root)) return root;
      const again = assistantStem(root);
      if (prep.known.has(again)) return again;
    }
    return null;
  }

  /**
   * A question read: its stems with Tagalog roots and spelling slips mended,
   * the request inside a long question, and its shape.
   * @param {string} text
   * @param {object} prep the lookup tables
   */
  question(text, prep) {
    const plain = String(text || '').toLowerCase().trim();
    const cut = assistantTokens(text);
    const snapped = new Set();
    const unknown = new Set();
    // Snapped across one letter onto a long word: a slip of the keys, read as the word itself.
    const slips = new Set();
    const stems = [];
    for (const stem of cut.stems) {
      let s = stem;
      if (!prep.known.has(s) && !/[_\d]/.test(s)) {
        const root = this.rootOf(s, prep);
        if (root) s = root;
        else if (s.length < 4) unknown.add(s);
        else {
          const max = s.length >= 6 ? 2 : 1;
          let best = null;
          let bestD = max + 1;
          for (const word of prep.vocabulary.get(s[0]) || []) {
            const d = assistantDistance(s, word, max);
            if (d < bestD || (d === bestD && d <= max && (prep.idf.get(word) || 0) > (prep.idf.get(best) || 0))) {
              best = word;
              bestD = d;
            }
          }
          if (best && bestD <= max) {
            s = best;
            snapped.add(s);
            if (bestD === 1 && best.length >= ASSISTANT_SLIP_LENGTH) slips.add(s);
          } else unknown.add(s);
        }
      }
      if (!stems.includes(s)) stems.push(s);
    }
    let request = null;
    const words = plain.split(/\s+/).filter(Boolean);
    if (words.length >= 10) {
      let at = -1;
      for (let i = 0; i < words.length && at < 0; i++) {
        const w = words[i].replace(/[^a-z]/g, '');
        const two = w + ' ' + (words[i + 1] || '').replace(/[^a-z]/g, '');
        if (ASSISTANT_SHOW.includes(w) || ASSISTANT_SHOW.includes(two)) at = i;
      }
      if (at > 0) {
        request = new Set(assistantTokens(words.slice(at).join(' ')).stems.map((s) =>
          (prep.known.has(s) || /[_\d]/.test(s) ? s : this.rootOf(s, prep) || s)));
      }
    }
    return {
      stems, trouble: cut.trouble, plain, snapped, unknown, slips, request,
      how: assistantHasWord(plain, ASSISTANT_HOW),
      why: assistantHasWord(plain, ASSISTANT_WHY),
      // A thing named and nothing else ("lesson plan pls") asks where it is.
      where: assistantHasWord(plain, ASSISTANT_WHERE) || (stems.length > 0 &&
        stems.every((s) => this.objects.has(s)) && !stems.some((s) => this.actions.has(s))),
      yesNo: AssistantMatcher.yesNo(plain),
      numbered: stems.some((s) => /^(?:week|session|term)\d/.test(s)),
    };
  }

  /** Whether a lower-cased text is shaped as a yes-or-no question. */
  static yesNo(plain) {
    const t = plain.replace(/\s+/g, ' ').trim();
    return ASSISTANT_YESNO.starts.test(t) || ASSISTANT_YESNO.mayBa.test(t) || ASSISTANT_YESNO.ends.test(t) ||
      ASSISTANT_YESNO.second.test(t);
  }

  // ---- Scoring ----------------------------------------------------------------------

  /**
   * Every item that shares a stem with the set, scored; those of 0.2 and more, best first.
   * @returns {Array<{item: object, score: number}>}
   */
  score(stems, question, context, prep) {
    const req = question.request;
    const w = (s) => (!req || req.has(s) ? 1 : 0.7);
    let total = 0;
    for (const s of stems) total += (prep.baseIdf.get(s) || 0) * w(s);
    if (total === 0) for (const s of stems) total += (prep.idf.get(s) || 0) * w(s);
    if (total === 0) return [];
    const candidates = new Set();
    for (const s of stems) for (const item of prep.postings.get(s) || []) candidates.add(item);
    const ordered = [...candidates].sort((a, b) => a.order - b.order);
    const things = stems.filter((s) => this.objects.has(s));
    const conds = stems.filter((s) => this.conditions.has(s));
    const acts = stems.filter((s) => this.actions.has(s));
    const current = context && context.current ? context.current : null;
    const place = context && context.place;
    const inExamples = (item, s) => item.examples.some((ex) => ex.has(s));
    const out = [];
    for (const item of ordered) {
      let key = 0;
      let body = 0;
      for (const s of stems) {
        const r = (prep.idf.get(s) || 0) * w(s);
        if (item.keys.has(s)) key += r;
        else if (item.body.has(s)) body += r;
      }
      const keyHit = Math.min(1, key / total);
      const bodyHit = Math.min(1, body / total);
      const spread = item.keys.size > 20 ? Math.sqrt(20 / item.keys.size) : 1;
      let score = (0.8 * keyHit + 0.35 * bodyHit) * spread;
      for (const ex of item.examples) {
        let size = 0;
        let both = 0;
        for (const s of ex) {
          const r = prep.idf.get(s) || 0;
          size += r;
          if (stems.includes(s)) both += r;
        }
        if (size > 0) score = Math.max(score, 0.95 * (0.6 * both / total + 0.4 * both / size));
      }
      const isTopic = item.topic !== undefined;
      const topicOrFact = isTopic || item.kind === 'fact';
      if (question.yesNo && item.kind === 'fact') score += 0.06;
      if (things.length && topicOrFact) {
        if (things.some((s) => item.keys.has(s) || inExamples(item, s))) score += 0.05;
        else if ([...item.keys].some((k) => this.objects.has(k))) score *= 0.85;
      }
      if (conds.length && conds.some((s) => item.keys.has(s) || inExamples(item, s))) score += 0.08;
      if (acts.length && isTopic && !acts.some((s) => item.keys.has(s))) {
        const n = stems.filter((s) => !this.actions.has(s) && item.title.has(s) && (prep.baseIdf.get(s) || 0) > 1).length;
        score += 0.06 * Math.min(2, n);
      }
      if (acts.length && topicOrFact) {
        // Something going wrong is not asked as a how-to: only a topic about trouble gains from the action.
        if (acts.some((s) => item.keys.has(s) || inExamples(item, s))) score *= question.trouble && item.kind !== 'problem' ? 1 : 1.12;
        else score *= keyHit >= 0.3 ? 0.85 : 0.6;
      }
      if (question.how && item.steps) score += 0.04;
      if (question.why && isTopic && (item.kind === 'problem' || item.why)) score += 0.06;
      if (question.trouble && item.kind === 'problem') score += ASSISTANT_TROUBLE_LIFT;
      // Where a thing is, is told by a finder that works where she is, not one bound to another place.
      if (question.where && isTopic && item.finds && (!item.places.length || !place || item.places.includes(place))) {
        score += ASSISTANT_WHERE_LIFT;
      }
      if (place && item.places.includes(place)) score += 0.03;
      if ((item.kind === 'lesson' || item.kind === 'document') && !question.numbered) score *= 0.6;
      if (item.kind === 'source') {
        score *= item.weight;
        if (!question.numbered && item.numbered) score *= 0.6;
      }
      if (current && score > 0) {
        const related = (current.related || []).includes(item.id) && isTopic;
        if (context.followUp) {
          if (related) score += 0.18;
          else if (isTopic && item.topic.group === current.group) score += 0.05;
        } else if (related) score += 0.04;
      }
      if (score >= 0.2) out.push({ item, score });
    }
    return out.sort((a, b) => b.score - a.score || a.item.order - b.item.order);
  }

  /** The answer an item stands for: a quick answer stands for the topic it tells more about. */
  answerKey(item) {
    return item.kind === 'fact' && item.more ? 'topic:' + item.more : item.value;
  }

  /** The first entry after the best that stands for another answer. */
  rival(list) {
    if (!list.length) return null;
    const key = this.answerKey(list[0].item);
    return list.slice(1).find((e) => this.answerKey(e.item) !== key) || null;
  }

  /** The sum of the stems' rarity. */
  weight(stems, prep) {
    return stems.reduce((sum, s) => sum + (prep.idf.get(s) || 0), 0);
  }

  /**
   * The items a question is about, best first, with how they were found.
   * @returns {{list: Array, rung: string, words: string[], shortened: boolean, question: object}}
   */
  match(text, context) {
    const prep = this.lookup(context);
    const q = this.question(text, prep);
    const list = this.score(q.stems, q, context, prep);
    const whole = this.weight(q.stems, prep) || 1;

    const parts = q.plain.split(/[,;?!]| (?:and also|and then|also|at saka|saka|tsaka|tapos|pero|but|plus|and|at) /)
      .map((p) => p.trim()).filter(Boolean);
    if (parts.length >= 2 && parts.length <= 4) {
      parts.forEach((part, i) => {
        const pq = this.question(part, prep);
        if (pq.stems.length < 2 || pq.stems.length >= q.stems.length) return;
        const cover = this.weight(pq.stems, prep) / whole;
        if (cover < 0.4) return;
        const factor = (i === 0 ? 0.97 : 0.93) * (0.85 + 0.15 * Math.min(1, 1.5 * cover));
        for (const found of this.score(pq.stems, q, context, prep)) {
          const value = found.score * factor;
          const have = list.find((e) => e.item === found.item);
          if (have) have.score = Math.max(have.score, value);
          else if (value >= 0.3) list.push({ item: found.item, score: value });
        }
      });
      list.sort((a, b) => b.score - a.score || a.item.order - b.item.order);
    }

    const full = { list, rung: 'full', words: q.stems, shortened: false, question: q };
    const rival = this.rival(list);
    const weak = !list.length || list[0].score < 0.6 || (rival && list[0].score - rival.score < 0.1);
    if (!weak || q.stems.length < 2) return full;

    const rungs = [];
    for (const n of [3, 2]) {
      if (q.stems.length > n) {
        for (let i = 0; i + n <= q.stems.length; i++) rungs.push({ kind: 'phrase', stems: q.stems.slice(i, i + n) });
      }
    }
    let left = q.stems.slice();
    while (left.length > 1 && left.some((s) => !this.actions.has(s))) {
      let drop = -1;
      left.forEach((s, i) => {
        if (this.actions.has(s)) return;
        if (drop < 0 || (prep.idf.get(s) || 0) < (prep.idf.get(left[drop]) || 0)) drop = i;
      });
      left = left.filter((_, i) => i !== drop);
      rungs.push({ kind: left.length === 1 ? 'word' : 'drop', stems: left });
    }
    const acts = q.stems.filter((s) => this.actions.has(s));
    const top3 = new Set(list.slice(0, 3).map((e) => this.answerKey(e.item)));
    const tried = new Set();
    let winner = null;
    for (const rung of rungs.slice(0, ASSISTANT_RUNG_MAX)) {
      const sig = rung.stems.slice().sort().join(' ');
      if (tried.has(sig)) continue;
      tried.add(sig);
      if (acts.length && !rung.stems.some((s) => this.actions.has(s))) continue;
      const cover = this.weight(rung.stems, prep) / whole;
      const factor = (rung.stems.length === 1 ? 0.7 : 0.8) + 0.2 * cover;
      const scored = this.score(rung.stems, q, context, prep).map((e) => ({ item: e.item, score: Math.min(0.95, e.score * factor) }));
      if (!scored.length) continue;
      const best = scored[0].score;
      const other = this.rival(scored);
      const gap = other ? best - other.score : best;
      const worth = best + 0.5 * Math.min(gap, 0.3);
      if (list.length && list[0].score >= 0.42 && !top3.has(this.answerKey(scored[0].item))) continue;
      if (best >= ASSISTANT_RUNG_FLOOR && (!winner || worth > winner.worth)) winner = { rung, list: scored, worth, best };
    }
    const fullBest = list.length ? list[0].score : 0;
    if (!winner || (fullBest >= 0.42 && winner.best < fullBest + ASSISTANT_RUNG_LEAD)) return full;
    const merged = winner.list.slice();
    for (const e of list) if (!merged.some((m) => m.item === e.item)) merged.push(e);
    merged.sort((a, b) => b.score - a.score || a.item.order - b.item.order);
    return { list: merged, rung: winner.rung.kind, words: winner.rung.stems, shortened: true, question: q };
  }

  /**
   * Whether the evidence for a candidate is strong enough to name it with confidence.
   * @param {{item: object}} candidate
   * @param {object} question
   * @param {{words: string[], shortened: boolean}} found
   * @param {object} context
   */
  solid(candidate, question, found, context) {
    const item = candidate.item;
    const current = context && context.current;
    if (context && context.followUp && current && (current.related || []).includes(item.id)) return true;
    const words = found && found.shortened ? found.words : question.stems;
    const hits = words.filter((s) => !this.generic.has(s) &&
      (item.keys.has(s) || item.examples.some((ex) => ex.has(s))));
    if (!hits.some((s) => !question.snapped.has(s) || (question.slips && question.slips.has(s)))) return false;
    const n = hits.length;
    const others = question.stems.filter((s) => !hits.includes(s));
    const u = others.filter((s) => question.unknown.has(s) || question.snapped.has(s)).length;
    // A clear winner may carry one word Quibo does not know: everyday words of the
    // teacher's language ("kaayo", "sabi") are far more than any table holds.
    const list = (found && found.list) || [];
    const rival = list[0] && list[0].item === item ? this.rival(list) : null;
    const clear = candidate.score >= ASSISTANT_CLEAR_SCORE && (!rival || candidate.score - rival.score >= ASSISTANT_CLEAR_LEAD);
    const spare = clear ? 1 : 0;
    if (n >= 4) return u <= 3;
    if (n === 3) return u <= 1 + spare;
    if (n === 2) return u <= spare;
    return u === 0 && others.length <= 1 + spare;
  }

}
