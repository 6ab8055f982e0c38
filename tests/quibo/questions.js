'use strict';
// Asks Quibo's engine the wide question sets and sorts every answer into right,
// wrong topic, "not sure" and a wrong "Do you mean", with the engine's own
// answer time. Shared by the page test that guards the figures and by
// tests/quibo/measure.js, which prints them.
const { QUIBO_CONTEXT, engineWindow } = require('../unit/helpers/assistant-globals');

/** A new engine on the knowledge base the pages load. */
async function quiboEngine() {
  return (await engineWindow()).engine();
}

/** What a reply value stands for, in the wants' terms. */
function wantOf(value) {
  return String(value).replace(/^(topic|go):/, '');
}

/**
 * What a turn reached: { got, offered } where got is what the teacher is taken to or
 * answered about (null when nothing), and offered says a "Do you mean" named it.
 */
function reachedBy(engine, turn) {
  const say = turn.say.replace(/^I took it as: \u201c[^\u201d]*\u201d\. /, '');
  if (/^Do you mean \u201c[^\u201d]*\u201d or \u201c/.test(say)) {
    return { got: turn.choices.slice(0, 2).map((c) => wantOf(c.value)), offered: true };
  }
  if (/^Do you mean/.test(say)) return { got: [wantOf(turn.choices[0].value)], offered: true };
  if (/not sure|didn't catch|not been announced|I found a few|Which part should I|can't|don't have/.test(say)) {
    return { got: null, offered: false };
  }
  return { got: engine.current ? [engine.current.id] : null, offered: false };
}

/** Sorts one answer: 'right', 'wrong' (another topic or place), 'unsure', or 'wrongMean'. */
function outcome(engine, turn, want) {
  const { got, offered } = reachedBy(engine, turn);
  if (want === null) return got === null ? 'right' : offered ? 'wrongMean' : 'wrong';
  if (got === null) return 'unsure';
  const wants = Array.isArray(want) ? want : [want];
  if (got.some((g) => wants.includes(g))) return 'right';
  return offered ? 'wrongMean' : 'wrong';
}

/** Asks every question of a set in a fresh conversation; counts, misses and each answer's time in ms. */
function askAll(engine, questions, context = QUIBO_CONTEXT) {
  const counts = { right: 0, wrong: 0, unsure: 0, wrongMean: 0, pair: 0, outOfScope: 0, outOfScopeRight: 0 };
  const misses = [];
  const times = [];
  engine.start(context);
  engine.ask('warm up', context);
  for (const [question, want] of questions) {
    engine.start(context);
    const began = process.hrtime.bigint();
    const turn = engine.ask(question, context);
    times.push(Number(process.hrtime.bigint() - began) / 1e6);
    const kind = outcome(engine, turn, want);
    counts[kind]++;
    if (want === null) {
      counts.outOfScope++;
      if (kind === 'right') counts.outOfScopeRight++;
    }
    if (kind === 'right' && / or \u201c/.test(turn.say)) counts.pair++;
    if (kind !== 'right') misses.push({ question, want, kind, say: turn.say, got: reachedBy(engine, turn).got });
  }
  times.sort((a, b) => a - b);
  return { counts, share: counts.right / questions.length, misses, median: times[Math.floor(times.length / 2)],
    worst: times[times.length - 1] };
}

module.exports = { QUIBO_CONTEXT, quiboEngine, reachedBy, outcome, askAll };
