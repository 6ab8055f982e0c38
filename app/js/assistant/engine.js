// Quibo's conversation: it takes a teacher's typed words, finds through the
// matcher the topic, quick answer, lookup source, session or document they are
// about, and answers with a turn the page draws. Everything runs here in the
// page; nothing is logged, kept or sent.
import {
  ASSISTANT_FOLLOW, ASSISTANT_FUTURE, ASSISTANT_INTENTS, ASSISTANT_NUMBER_WORDS, ASSISTANT_ORDINALS,
  ASSISTANT_ORDINAL_FILLER, ASSISTANT_PRODUCT, ASSISTANT_SHOW, ASSISTANT_WHAT_IF, assistantHasWord,
} from './words.js';
import { AssistantMatcher } from './matcher.js';

/** The replies that recur everywhere. */
export const ASSISTANT_CHAT = { label: 'Chat with the developer', value: 'topic:chat' };
export const ASSISTANT_OTHER = { label: 'Something else', value: 'other' };
export const ASSISTANT_BACK = { label: 'Back', value: 'back' };

export const ASSISTANT_NOT_YET = 'That has not been announced yet. I can only tell you about what is already in Lumevo. ' +
  'If you would like to know more, the developer can answer you in the chat.';
export const ASSISTANT_UNSURE = "I'm not sure I understood. Is it about one of these? Or say it another way, or ask the developer in the chat.";
export const ASSISTANT_FEW = 'I found a few that might fit. Which one do you mean?';
/** Two answers are offered together from this score up, when this close, and this far above a third. */
export const ASSISTANT_PAIR_FLOOR = 0.5;
export const ASSISTANT_PAIR_CLOSE = 0.15;
export const ASSISTANT_PAIR_GAP = 0.1;
/** Candidates this close to the first count when asking whether they all live in one place. */
export const ASSISTANT_PLACE_CLOSE = 0.15;
/** The places Quibo may take the teacher to when it is sure of the place but not of the task, as she knows them. */
export const ASSISTANT_PLACE_NAMES = { handouts: 'All documents', docs: 'All documents', assess: 'Assessments',
  library: 'the library', lessons: 'your lessons' };
/** Among a few that might fit, the first is named from this score up when this far ahead. */
export const ASSISTANT_AHEAD_FLOOR = 0.5;
export const ASSISTANT_AHEAD_LEAD = 0.1;

/**
 * Special questions, tested in order on the lower-cased text; each answers
 * plainly instead of guessing at a topic that shares a word with it.
 */
export const ASSISTANT_SPECIAL = [
  { id: 'phone', re: /\b(?:phone|telephone|contact|mobile|cellphone|cp|hotline)\s*(?:number|no|num|#)|\b(?:numero|number) ng (?:support|developer|telepono)|\bcall (?:support|the developer)\b/ },
  { id: 'product', test: (t) => ASSISTANT_PRODUCT.test(t) && ASSISTANT_FUTURE.test(t),
    say: ASSISTANT_NOT_YET, replies: [{ label: "What can't Lumevo do?", value: 'topic:limits' }] },
  { id: 'release', re: /\b(?:kailan|when)\b.*\b(?:lalabas|release|released|available|darating|ready|launch|coming|labas)\b|\brelease date\b|\bpetsa ng labas\b|\bwhat date\b/,
    say: ASSISTANT_NOT_YET, replies: [{ label: 'Why do some lessons say Slides to come?', value: 'topic:to-come' }] },
  { id: 'office', re: /\b(?:office (?:address|hours)|opisina|office located|where is (?:the|your) office|business hours|oras ng opisina)\b/,
    say: "I don't have an office address or office hours to give. The Terms name the support contacts, and the developer can answer you in the chat.",
    replies: [{ label: 'Read the Terms', value: 'topic:terms' }] },
  { id: 'numbers', re: /\b(?:how many|ilan(?:g)?|number of)\b.*\b(?:teachers|users|schools|downloads|people|gumagamit|guro)\b/,
    say: "I don't have numbers about other teachers or schools. The developer can answer you in the chat." },
  { id: 'legal', re: /\b(?:sue|lawsuit|liable|liability|damages|kasuhan|demanda|idemanda|court|abogado|lawyer)\b/,
    say: "I can't speak for Orvanta on legal matters. The Terms say what you get and what is limited, and the developer can answer you in the chat.",
    replies: [{ label: 'Read the Terms', value: 'topic:terms' }] },
  { id: 'office-decides', re: /\b(?:principal|school head|division|deped|district|region(?:al)? office|supervisor|master teacher)\b.*\b(?:approve|accept|allow|require|papayag|tatanggap|payagan|tanggapin)|\b(?:approve|accept|allow|require|papayag|tatanggapin|payagan|tanggapin)\b.*\b(?:principal|school head|division|deped|district|supervisor)\b/,
    say: "I can't know what your school or any office will decide. I can tell you what Lumevo does today.",
    replies: [{ label: 'What is Lumevo?', value: 'topic:what-is' }] },
  { id: 'personal', re: /\b(?:owner|developer|orvanta|creator|gumawa)\b.*\b(?:name|age|edad|address|salary|sweldo|wife|husband|girlfriend|boyfriend|tirahan)\b|\b(?:how old are you|ilang taon ka|your (?:age|birthday|favorite|favourite)|kaarawan mo|birthday mo|paborito mo)\b/,
    say: "I don't have personal details to share about anyone. The developer can answer you in the chat." },
  { id: 'compare', re: /\b(?:better than|versus|vs|compared to|kaysa|mas maganda ba)\b|\binstead of (?:using )?(?:an?other |the )?(?:app|apps|application|software|program)\b|\b(?:canva|powerpoint or|google slides|kahoot|quizizz|google forms|prezi|mentimeter)\b/,
    say: "I can't compare Lumevo with other apps. I can tell you what Lumevo does today.",
    replies: [{ label: 'What is Lumevo?', value: 'topic:what-is' }] },
  { id: 'promise', re: /\b(?:guarantee|guaranteed|promise|pangako|sigurado ba|sure ba)\b/,
    say: "I can't promise that. I can only tell you what Lumevo does today, and the Terms say what you get.",
    replies: [{ label: 'Read the Terms', value: 'topic:terms' }] },
];

/**
 * Stems that only say "take me there": a question of a numbered week or session and
 * these alone asks for the place itself.
 */
export const ASSISTANT_PLACE_WORDS = new Set(['slide', 'lesson', 'open', 'go', 'punta', 'pumunta', 'puntahan', 'take',
  'bring', 'dalhin', 'jump', 'find', 'see', 'show', 'pakita', 'ipakita', 'tingnan', 'visit', 'teach', 'full_screen',
  'week', 'session', 'term', 'sa', 'lessons', 'turo', 'ituro', 'ituturo']);

// ---- The engine ------------------------------------------------------------------

export class AssistantEngine extends AssistantMatcher {
  /**
   * @param {object[]} topics
   * @param {string[]} groups
   * @param {object} guides steps by topic id
   * @param {object} paths steps by path name
   * @param {object} [sources] the lookup sources
   */
  constructor(topics, groups, guides, paths, sources) {
    super(topics, guides, sources);
    this.groups = Array.isArray(groups) ? groups : [];
    this.paths = paths || {};
    this.reset();
  }

  /** Forgets the conversation. */
  reset() {
    this.current = null;
    this.fix = 0;
    this.solved = new Set();
    this.wantsGuide = false;
    this.guided = false;
    this.memory = [];
    this.listed = [];
    this.offered = [];
  }

  // ---- Turns ------------------------------------------------------------------------

  turn(fields) {
    return Object.assign({ say: '', steps: [], choices: [], action: null, guide: null, mood: 'listen', end: false, input: false }, fields);
  }

  /** The topics that fit best now, as replies. */
  suggestions(context, limit = 5, skip = []) {
    const place = context && context.place;
    const state = (context && context.state) || {};
    const launch = place === 'launch';
    const scored = [];
    this.topics.forEach((t, order) => {
      if (skip.includes(t.id)) return;
      const places = t.places || [];
      if (launch && !places.includes('launch') && !['support', 'offline', 'update'].includes(t.id)) return;
      if (!launch && places.length && places.every((p) => p === 'launch')) return;
      let s = t.priority || 0;
      if (place && places.includes(place)) s += 3;
      if ((t.when || []).some((flag) => state[flag])) s += 8;
      if (this.current && (this.current.related || []).includes(t.id)) s += 2;
      if (this.solved.has(t.id)) s -= 6;
      scored.push({ t, s, order });
    });
    scored.sort((a, b) => b.s - a.s || a.order - b.order);
    return scored.slice(0, limit).map(({ t }) => ({ label: t.label, value: 'topic:' + t.id }));
  }

  menuChoices(context, no = 'No, thanks') {
    const choices = this.suggestions(context);
    this.listed = choices.slice();
    return choices.concat([ASSISTANT_OTHER, { label: no, value: 'done' }]);
  }

  /** @returns {object} the first turn of a new conversation */
  start(context) {
    this.reset();
    return this.turn({ say: 'Good day! What can I help you with? Type a word or two, or pick one below.',
      choices: this.menuChoices(context), mood: 'greet', input: true });
  }

  /** A list of items offered, ending with the chat and "Something else". */
  listTurn(say, entries) {
    const choices = entries.map((e) => ({ label: e.item.label, value: e.item.value }));
    this.listed = choices.slice();
    return this.turn({ say, choices: this.withTail(choices), mood: 'think', input: true });
  }

  /** The replies, then the chat (unless it is one of them already) and "Something else". */
  withTail(choices) {
    const chat = choices.some((c) => c.value === ASSISTANT_CHAT.value) ? [] : [ASSISTANT_CHAT];
    return choices.concat(chat, [ASSISTANT_OTHER]);
  }

  plainTurn(say, replies = []) {
    return this.turn({ say, choices: replies.concat([ASSISTANT_CHAT, ASSISTANT_OTHER]), mood: 'think', input: true });
  }

  /** The position a pointing reply ("the second one po") picks, or -1. */
  ordinal(text) {
    if (!this.listed.length) return -1;
    const words = text.toLowerCase().replace(/[^a-z0-9# ]/g, '').split(/\s+/).filter(Boolean);
    let pick = -1;
    const numbered = words.some((w) => ASSISTANT_NUMBER_WORDS.has(w));
    for (const word of words) {
      const set = ASSISTANT_ORDINALS.findIndex((s) => s.includes(word));
      const digit = /^#?([1-9])$/.exec(word);
      if (set >= 0) pick = set === ASSISTANT_ORDINALS.length - 1 ? Infinity : set;
      else if (digit && (word.startsWith('#') || numbered)) pick = Number(digit[1]) - 1;
      else if (!ASSISTANT_ORDINAL_FILLER.has(word)) return -1;
    }
    if (pick < 0) return -1;
    return Math.min(pick, this.listed.length - 1);
  }

  /** The answer of a special question, or null. */
  special(plain, context) {
    for (const s of ASSISTANT_SPECIAL) {
      const hit = s.test ? s.test(plain) : s.re.test(plain);
      if (!hit) continue;
      if (s.id === 'phone') {
        const fact = this.factById.get('support-phone');
        if (fact) return this.quick(fact);
        continue;
      }
      return this.plainTurn(s.say, s.replies || []);
    }
    return null;
  }

  /**
   * The turn for a typed word or phrase.
   * @param {string} text
   * @param {object} context
   */
  ask(text, context = {}) {
    const plain = String(text || '').toLowerCase().replace(/\s+/g, ' ').trim();
    this.wantsGuide = assistantHasWord(plain, ASSISTANT_SHOW);
    const intent = ASSISTANT_INTENTS.find((i) => i.re.test(plain));
    if (intent) {
      // "Where am I?" asks for words, not for a walk to the path.
      this.wantsGuide = false;
      if (intent.intent === 'where') return this.open(this.topic('where-am-i'), context);
      if (intent.intent === 'who') return this.open(this.topic('about-quibo'), context);
      if (intent.intent === 'what') return this.open(this.topic('what-is'), context);
      if (intent.intent === 'hello') {
        return this.turn({ say: 'Hello! Good to see you. What can I help you with? Type a word or two, or pick one below.',
          choices: this.menuChoices(context), mood: 'greet', input: true });
      }
      if (intent.intent === 'thanks') {
        return this.turn({ say: "You're welcome! Anything else I can help with?",
          choices: this.menuChoices(context, "No, that's all"), mood: 'happy', input: true });
      }
      return this.choose('done', context);
    }
    const before = this.memory.length ? this.memory[this.memory.length - 1] : null;
    this.memory.push(text);
    if (this.memory.length > 3) this.memory.shift();
    const pointed = this.ordinal(plain);
    if (pointed >= 0) return this.choose(this.listed[pointed].value, context);
    const special = this.special(plain, context);
    if (special) return special;

    const current = this.current;
    const prep = this.lookup(context);
    const own = this.question(text, prep);
    const place = this.numberedPlace(own, context);
    if (place) return this.go(place, context);
    const followUp = !!current && (ASSISTANT_FOLLOW.pointing.test(plain) || ASSISTANT_FOLLOW.starts.test(plain) ||
      own.stems.length <= 2);
    const ctx = Object.assign({}, context, { current, followUp });
    let result = this.match(text, ctx);
    const ownBest = result.list.length ? result.list[0].score : 0;
    if (before && (own.stems.length <= 3 || followUp) && ownBest < 0.55 && (result.list.length || followUp)) {
      const joined = this.match(before + ' ' + text, ctx);
      if (joined.list.length && joined.list[0].score >= 0.55 && joined.list[0].score > ownBest + 0.05) result = joined;
    }
    const q = result.question;
    let list = result.list;
    if (list.length && list[0].item.kind === 'source' && list[0].item.source.kind === 'coming' &&
      list[0].item.approved !== true && list[0].score >= 0.42) {
      return this.sourceTurn(list[0].item.source);
    }
    list = list.filter((e) => !(e.item.kind === 'source' && e.item.source.kind === 'coming' && e.item.approved !== true));
    const prefix = result.shortened ? 'I took it as: \u201c' + result.words.join(' ').replace(/_/g, ' ') + '\u201d. ' : '';

    if (!list.length || list[0].score < 0.42) {
      if (!list.length && current) {
        const related = (current.related || []).map((id) => this.topic(id)).filter(Boolean);
        if (ASSISTANT_WHAT_IF.test(plain)) {
          related.sort((a, b) => (b.kind === 'problem') - (a.kind === 'problem'));
          const picks = related.slice(0, 3).map((t) => ({ label: t.label, value: 'topic:' + t.id }));
          this.listed = picks.slice();
          return this.turn({ say: "Here's what could happen next, or type more of your question:",
            choices: picks.concat([{ label: 'Say that again', value: 'topic:' + current.id }, ASSISTANT_CHAT, ASSISTANT_OTHER]),
            mood: 'think', input: true });
        }
        const picks = related.slice(0, 3).map((t) => ({ label: t.label, value: 'topic:' + t.id }));
        this.listed = picks.slice();
        return this.turn({ say: "Which part should I explain? Here's what's related, or type the words you want me to explain:",
          choices: [{ label: 'Say that again', value: 'topic:' + current.id }].concat(picks, [ASSISTANT_CHAT, ASSISTANT_OTHER]),
          mood: 'think', input: true });
      }
      const offers = [];
      const seen = new Set();
      const offer = (item) => {
        if (offers.length < 4 && !seen.has(item.value)) {
          seen.add(item.value);
          offers.push({ item });
        }
      };
      if (current) for (const id of current.related || []) {
        const item = prep.items.find((i) => i.value === 'topic:' + id);
        if (item) offer(item);
      }
      for (const e of list) if (e.score >= 0.3) offer(e.item);
      if (offers.length) return this.listTurn(ASSISTANT_UNSURE, offers);
      this.listed = [];
      return this.plainTurn("Sorry, I didn't catch that. Could you say it another way? Or the developer can answer you in the chat.");
    }

    const first = list[0];
    // A quick answer and the topic it tells more about are one answer: the runner-up is the next other answer.
    const second = this.rival(list);
    if (q.yesNo && first.item.kind !== 'fact' && !result.shortened) {
      const moved = list.slice(1, 4).find((e) => e.item.kind === 'fact' && first.score - e.score <= 0.22 &&
        'topic:' + e.item.more === first.item.value);
      if (moved) list = [moved].concat(list.filter((e) => e !== moved));
    }
    const best = list[0];
    const shares = (item) => q.stems.some((s) => item.keys.has(s) || item.examples.some((ex) => ex.has(s)));
    if (!this.solid(best, q, result, ctx)) {
      // "next" alone is how teachers ask for the next slide, not about what comes later.
      if (ASSISTANT_FUTURE.test(plain.replace(/\bnext\b/g, ''))) return this.plainTurn(ASSISTANT_NOT_YET);
      const sharing = list.filter((e) => shares(e.item));
      const pair = this.pairOf(list, q);
      if (pair && pair.some((e) => this.solid(e, q, result, ctx))) return this.pairTurn(prefix, pair, list);
      if (sharing.length) return this.listTurn(prefix + ASSISTANT_UNSURE, sharing.slice(0, 4));
      return this.listTurn(ASSISTANT_UNSURE, list.slice(0, 3));
    }
    const rival = this.rival([first].concat(list.slice(1)));
    const lead = rival ? first.score - rival.score : first.score;
    const item = first.item;
    const isTopic = item.topic !== undefined;
    if (isTopic) {
      const acts = q.stems.some((s) => this.actions.has(s));
      const rareInTitle = q.stems.some((s) => (prep.baseIdf.get(s) || 0) > 1 && item.title.has(s));
      const inKeys = q.stems.filter((s) => item.keys.has(s) || item.examples.some((ex) => ex.has(s))).length;
      if ((item.keys.size > 20 && lead < 0.3) ||
        (q.stems.length === 1 && !result.shortened && !item.title.has(q.stems[0]) && lead < 0.3) ||
        (!result.shortened && lead < 0.12 && first.score < 0.5 && q.stems.length > 2 && !acts && !rareInTitle && inKeys < 2)) {
        return this.fewTurn(prefix, list, q);
      }
    }
    if (result.shortened && result.rung === 'word') return this.fewTurn(prefix, list, q);
    if (best.item.kind === 'fact' && best.score >= 0.55 && !result.shortened) {
      const close = list.slice(1).some((e) => e.item.value !== 'topic:' + best.item.more && best.score - e.score < 0.06);
      if (!close) return this.quick(this.factById.get(best.item.id));
    }
    const bar = result.shortened ? 0.6 : 0.55;
    const leads = (by) => !second || first.score - second.score >= by;
    if (item.kind === 'source' && item.source.kind === 'terms' && first.score >= bar && leads(0.1)) {
      return this.sourceTurn(item.source);
    }
    if (first.score >= bar && leads(0.15)) {
      if (this.wantsGuide && isTopic && this.guideOf(item.topic)) {
        this.current = item.topic;
        return this.showHow(item.topic, prefix ? prefix + 'Let me show you, step by step. Follow the gold ring.' : undefined);
      }
      this.offered = list.slice(1, 5);
      return this.confirmTurn(prefix, list[0], []);
    }
    const pair = this.pairOf(list, q);
    if (pair) return this.pairTurn(prefix, pair, list);
    if (!result.shortened && first.score >= 0.7 && leads(0.05)) {
      this.offered = list.slice(3, 7);
      const more = list.slice(1, 3).filter((e) => e.score >= 0.5);
      return this.confirmTurn('', list[0], more);
    }
    return this.fewTurn(prefix, list, q);
  }

  /** Between two answers, both by name; among more, the few that might fit. */
  fewTurn(prefix, list, q) {
    const pair = this.pairOf(list, q);
    if (pair) return this.pairTurn(prefix, pair, list);
    // One well ahead is named first, with the next ones beside it, rather than lost in a flat list.
    const rival = this.rival(list);
    if (list[0].score >= ASSISTANT_AHEAD_FLOOR && (!rival || list[0].score - rival.score >= ASSISTANT_AHEAD_LEAD)) {
      this.offered = list.slice(3, 7);
      return this.confirmTurn(prefix, list[0], list.slice(1, 3).filter((e) => e.score >= 0.5));
    }
    const few = list.slice(0, 4);
    const place = this.sharedPlace(few);
    if (place) {
      // Sure where, not what: she goes there, and the close ones stay as replies.
      const close = few.filter((e) => e.score >= few[0].score - ASSISTANT_PLACE_CLOSE);
      const turn = this.listTurn(prefix + 'These are all in ' + ASSISTANT_PLACE_NAMES[place] + ", so I'll take you there. " +
        'Which one do you need?', close);
      turn.action = { place, args: {}, highlight: null };
      turn.mood = 'point';
      return turn;
    }
    return this.listTurn(prefix + ASSISTANT_FEW, few);
  }

  /** The one place every close candidate's topic takes the teacher to, or null. */
  sharedPlace(entries) {
    const close = entries.filter((e) => e.score >= entries[0].score - ASSISTANT_PLACE_CLOSE);
    if (close.length < 2) return null;
    // A topic's place is where its answer takes her, else the one place it is suggested at.
    const placeOf = (topic) => (!topic ? null : topic.action ? topic.action.place :
      (topic.places || []).length === 1 ? topic.places[0] : null);
    const places = new Set(close.map((e) => placeOf(e.item.topic)));
    const [place] = places;
    return places.size === 1 && place && ASSISTANT_PLACE_NAMES[place] ? place : null;
  }

  /**
   * The two answers a question sits between, when they stand well above the rest
   * and both share its words; null otherwise.
   */
  pairOf(list, q) {
    if (list.length < 2) return null;
    const first = list[0];
    const second = this.rival(list);
    if (!second || first.score < ASSISTANT_PAIR_FLOOR || second.score < ASSISTANT_PAIR_FLOOR) return null;
    if (first.score - second.score >= ASSISTANT_PAIR_CLOSE) return null;
    const keys = [this.answerKey(first.item), this.answerKey(second.item)];
    const third = list.find((e) => !keys.includes(this.answerKey(e.item)));
    if (third && second.score - third.score < ASSISTANT_PAIR_GAP) return null;
    const shares = (item) => q.stems.some((s) => !this.generic.has(s) &&
      (item.keys.has(s) || item.examples.some((ex) => ex.has(s))));
    if (!shares(first.item) || !shares(second.item)) return null;
    return [first, second];
  }

  /** "Do you mean A or B?": both answers by name, and "No, something else". */
  pairTurn(prefix, pair, list) {
    const name = (e) => '\u201c' + e.item.label.replace(/[.?]$/, '') + '\u201d';
    const choices = pair.map((e) => ({ label: e.item.label, value: e.item.value }));
    this.listed = choices.slice();
    this.offered = list.filter((e) => !pair.includes(e)).slice(0, 4);
    return this.turn({ say: prefix + 'Do you mean ' + name(pair[0]) + ' or ' + name(pair[1]) + '?',
      choices: this.withTail(choices.concat([{ label: 'No, something else', value: 'not' }])), mood: 'think', input: true });
  }

  /** "Do you mean ...?" with the item, perhaps others, and "No, something else". */
  confirmTurn(prefix, entry, more) {
    const label = entry.item.label.replace(/[.?]$/, '');
    const choices = [{ label: "Yes, that's it", value: entry.item.value }]
      .concat(more.map((e) => ({ label: e.item.label, value: e.item.value })));
    this.listed = choices.slice();
    return this.turn({ say: prefix + 'Do you mean \u201c' + label + '\u201d?' + (more.length ? ' Or maybe one of these:' : ''),
      choices: this.withTail(choices.concat([{ label: 'No, something else', value: 'not' }])),
      mood: 'think', input: true });
  }

  /**
   * The turn after a reply is chosen.
   * @param {string} value a reply value
   * @param {object} context
   */
  choose(value, context = {}) {
    const v = String(value || '');
    const colon = v.indexOf(':');
    const kind = colon < 0 ? v : v.slice(0, colon);
    const rest = colon < 0 ? '' : v.slice(colon + 1);
    const current = this.current;
    if (kind === 'topic' && this.topic(rest)) return this.open(this.topic(rest), context);
    if (kind === 'guide' && this.topic(rest)) return this.showHow(this.topic(rest));
    if (kind === 'fact' && this.factById.get(rest)) return this.quick(this.factById.get(rest));
    if (kind === 'src' && this.sourceById.get(rest)) return this.sourceTurn(this.sourceById.get(rest));
    if (kind === 'pick') {
      const at = rest.indexOf(':');
      const topic = this.topic(at < 0 ? rest : rest.slice(0, at));
      if (topic) {
        const opts = this.optionsOf(topic, context, at < 0 ? '' : rest.slice(at + 1));
        if (opts) {
          this.current = topic;
          this.listed = opts.choices.slice();
          return this.turn({ say: opts.say, choices: opts.choices.concat([ASSISTANT_BACK]), mood: 'think' });
        }
        return this.assist(topic, context);
      }
    }
    if (kind === 'go') return this.go(rest, context);
    if (kind === 'group' && this.groups.includes(rest)) {
      const choices = this.topics.filter((t) => t.group === rest).map((t) => ({ label: t.label, value: 'topic:' + t.id }));
      this.listed = choices.slice();
      return this.turn({ say: rest + ': which one do you need?', choices: choices.concat([{ label: 'Back', value: 'other' }]), mood: 'think' });
    }
    if (v === 'not') {
      if (this.offered.length) {
        return this.listTurn('Then maybe one of these?', this.offered.slice(0, 4));
      }
      return this.turn({ say: 'Could you say it another way? Or look through everything I can help with.',
        choices: [ASSISTANT_CHAT, ASSISTANT_OTHER], mood: 'listen', input: true });
    }
    if (v === 'other') {
      const choices = this.groups.map((g) => ({ label: g, value: 'group:' + g }));
      this.listed = choices.slice();
      return this.turn({ say: "Here's everything I can help with. Which area?", choices: choices.concat([ASSISTANT_BACK]), mood: 'think' });
    }
    if ((v === 'again' || v === 'guide') && current) {
      if (this.guideOf(current)) return this.showHow(current);
      const t = this.assist(current, context);
      t.say = 'Here it is again. ' + t.say;
      return t;
    }
    if (v === 'guided') {
      return this.turn({ say: "That's how it's done! Did that help?", mood: 'happy',
        choices: [{ label: 'Yes, thanks!', value: 'solved' }, { label: 'Show me again', value: 'guide' },
          { label: 'I still need help', value: 'still' }] });
    }
    if (v === 'stopped') {
      return this.turn({ say: 'Okay, I stopped. What would you like to do now?', mood: 'listen',
        choices: [{ label: 'Show me again', value: 'guide' },
          { label: 'Tell me in words', value: current ? 'topic:' + current.id : 'back' }, ASSISTANT_OTHER] });
    }
    if (v === 'solved') {
      if (current) this.solved.add(current.id);
      return this.turn({ say: 'Great, glad that helped! Anything else I can help with?', choices: this.menuChoices(context),
        mood: 'happy', input: true });
    }
    if (v === 'still' && current) return this.still(current);
    if (v === 'done') {
      this.reset();
      return this.turn({ say: 'Have a good day! Click me anytime you need help.', mood: 'happy', end: true });
    }
    return this.turn({ say: 'What else can I help you with?', choices: this.menuChoices(context), mood: 'listen' });
  }

  /** One more way to help when the answer did not. */
  still(topic) {
    const fixes = topic.fixes || [];
    if (this.fix < fixes.length) {
      const fix = fixes[this.fix++];
      return this.turn({ say: "Let's try this: " + fix, mood: 'think',
        choices: [{ label: 'That fixed it', value: 'solved' }, { label: 'Still not working', value: 'still' }] });
    }
    const support = { label: 'Contact support', value: 'topic:support' };
    if (this.guideOf(topic) && !this.guided) {
      return this.turn({ say: "Let me show you on the screen instead. I'll point at each step.", mood: 'point',
        choices: [{ label: 'Show me how', value: 'guide' }, support, ASSISTANT_OTHER] });
    }
    const related = (topic.related || []).map((id) => this.topic(id)).filter(Boolean)
      .map((t) => ({ label: t.label, value: 'topic:' + t.id }));
    if (topic.kind !== 'problem' && !fixes.length) {
      return this.turn({ say: 'Sure, ask me anything about it: type your question below. Or one of these may help:',
        choices: related.concat([support, ASSISTANT_OTHER]), mood: 'listen', input: true });
    }
    return this.turn({ say: "Sorry it's still not working. One of these may help, or our support team can look into it with you.",
      choices: related.concat([support, ASSISTANT_OTHER]), mood: 'sorry' });
  }

  /** The topic's choices to make first, or null. */
  optionsOf(topic, context, arg) {
    if (typeof topic.options !== 'function') return null;
    try {
      const opts = topic.options(context || {}, arg);
      return opts && Array.isArray(opts.choices) && opts.choices.length ? opts : null;
    } catch (err) {
      return null;
    }
  }

  /** A topic opened: its choices first when it has some, else its answer. */
  open(topic, context = {}) {
    if (!topic) return this.choose('back', context);
    if (this.wantsGuide && this.guideOf(topic)) return this.assist(topic, context);
    const opts = this.optionsOf(topic, context, '');
    if (opts) {
      this.current = topic;
      this.listed = opts.choices.slice();
      return this.turn({ say: opts.say, choices: opts.choices.concat([ASSISTANT_BACK]), mood: 'think' });
    }
    return this.assist(topic, context);
  }

  /** A topic's answer. */
  assist(topic, context = {}) {
    this.current = topic;
    this.fix = 0;
    if (this.wantsGuide && this.guideOf(topic)) {
      this.wantsGuide = false;
      return this.showHow(topic);
    }
    this.guided = false;
    const steps = (topic.live === 'where' && context.where ? [context.where] : []).concat(topic.answer || []);
    const guide = this.guideOf(topic);
    const plainTopic = topic.kind !== 'problem' && !(topic.fixes || []).length && !guide;
    const choices = (guide ? [{ label: 'Show me how', value: 'guide' }] : [])
      .concat([{ label: 'That helped', value: 'solved' },
        plainTopic ? { label: 'I have another question', value: 'still' } : { label: 'I still need help', value: 'still' }]);
    this.listed = choices.slice();
    if (topic.action) {
      return this.turn({ say: "Sure! I'll take you there. Here's how:", steps, choices, mood: 'point',
        action: { place: topic.action.place, args: topic.action.args || {}, highlight: topic.action.highlight || null } });
    }
    return this.turn({ say: "Here's what to know:", steps, choices, mood: 'listen' });
  }

  /** A session's slides or a document, chosen by value ("deck:<id>" or "doc:<id>"). */
  go(rest, context = {}) {
    const [what, ...idParts] = rest.split(':');
    const id = idParts.join(':');
    if (what === 'deck') {
      const d = ((context && context.decks) || []).find((x) => x.id === id);
      if (!d) return this.choose('back', context);
      return this.assist({ id: 'deck:' + id, group: 'Teaching with slides', label: 'Slides: ' + d.title,
        answer: ['Here are the slides for Week ' + d.week + ', Session ' + d.session + ': ' + d.title + '.',
          'Press F to present full screen, or P to send them to a projector.'],
        action: { place: 'deck', args: { deck: id }, highlight: 'present' }, related: ['projector', 'present'] }, context);
    }
    if (what === 'week') {
      const [term, week] = idParts.map(Number);
      const has = ((context && context.decks) || []).some((d) => d.term === term && d.week === week);
      if (!has) return this.choose('back', context);
      return this.assist({ id: 'week:' + term + ':' + week, group: 'Teaching with slides', label: 'Week ' + week,
        answer: ['Here is Week ' + week + ' of Term ' + term + '.', 'Open a session, then press Start to teach from its slides.'],
        action: { place: 'week', args: { term, week } }, related: ['open-slides', 'pin'] }, context);
    }
    if (what === 'doc') {
      const d = ((context && context.docs) || []).find((x) => x.id === id);
      if (!d) return this.choose('back', context);
      return this.assist({ id: 'doc:' + id, group: 'Documents and printing', label: d.label,
        answer: ["Here's " + d.label + ', open in All documents.',
          'Press Print to print it, or check other documents to print them all together.'],
        action: { place: 'handouts', args: { doc: id }, highlight: 'print' }, related: ['print', 'paper'] }, context);
    }
    return this.choose('back', context);
  }

  /**
   * The week or the session's slides a question names by number and nothing more
   * ("week 2", "ikalawang session ng unang linggo"), as a value for go(), or null.
   */
  numberedPlace(q, context = {}) {
    const number = (unit) => {
      const s = q.stems.find((x) => new RegExp('^' + unit + '\\d+$').test(x));
      return s ? Number(s.slice(unit.length)) : null;
    };
    const week = number('week');
    if (week === null || !q.stems.every((s) => /^(?:week|session|term)\d+$/.test(s) || ASSISTANT_PLACE_WORDS.has(s))) {
      return null;
    }
    const term = number('term');
    const session = number('session');
    const decks = ((context && context.decks) || []).filter((d) => d.week === week && (term === null || d.term === term));
    if (session !== null) {
      const found = decks.filter((d) => d.session === session);
      return found.length === 1 ? 'deck:' + found[0].id : null;
    }
    const terms = [...new Set(decks.map((d) => d.term))].sort((a, b) => a - b);
    return terms.length ? 'week:' + terms[0] + ':' + week : null;
  }

  /** The guided steps of a topic, its paths spelled out; null without any. */
  guideOf(topic) {
    if (!topic) return null;
    const expand = (steps, depth) => {
      const out = [];
      for (const step of steps || []) {
        if (step.path) {
          if (depth < 6) out.push(...expand(this.paths[step.path], depth + 1));
        } else out.push(step);
      }
      return out;
    };
    const own = this.guides[topic.id];
    if (own) {
      const steps = expand(own, 0);
      return steps.length ? steps : null;
    }
    if (topic.action && topic.action.highlight) {
      return [{ place: topic.action.place, args: topic.action.args || {}, mark: topic.action.highlight,
        say: (topic.answer && topic.answer[0]) || topic.label }];
    }
    return null;
  }

  /** The turn that walks the teacher through a topic on the screen. */
  showHow(topic, lead) {
    this.current = topic;
    this.guided = true;
    this.wantsGuide = false;
    return this.turn({ say: lead || 'Let me show you, step by step. Follow the gold ring.', guide: this.guideOf(topic),
      mood: 'point' });
  }

  /** A quick answer given at once. */
  quick(fact) {
    const topic = this.topic(fact.more);
    this.current = topic;
    this.fix = 0;
    this.guided = false;
    this.wantsGuide = false;
    const choices = (topic ? [{ label: 'Tell me more', value: 'topic:' + topic.id }] : [])
      .concat([{ label: 'That helped', value: 'solved' }, { label: 'I have another question', value: 'still' }]);
    this.listed = choices.slice();
    return this.turn({ say: fact.a, choices, mood: /^No\b/.test(fact.a) ? 'sorry' : 'happy' });
  }

  /** What a lookup source says; an unannounced thing is never described. */
  sourceTurn(entry) {
    if (entry.kind === 'coming' && entry.approved !== true) return this.plainTurn(ASSISTANT_NOT_YET);
    let body = entry.body || [];
    if (entry.kind === 'terms-heading') {
      body = [];
      for (const e of this.sources.entries) if (e.kind === 'terms' && e.label === entry.label) body.push(...(e.body || []));
    }
    const terms = entry.kind === 'terms' || entry.kind === 'terms-heading';
    const choices = [{ label: 'That helped', value: 'solved' }, { label: 'I have another question', value: 'still' }, ASSISTANT_CHAT];
    this.listed = [];
    return this.turn({ say: terms ? 'The Terms say, in ' + entry.label.replace(/^Terms, /, '') + ':' : 'Here is what I know:',
      steps: body.slice(), choices, mood: 'listen' });
  }
}
