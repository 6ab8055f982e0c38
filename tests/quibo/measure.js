'use strict';
// Prints how Quibo does on the wide question sets: the share right, wrong topic,
// "not sure" and wrong "Do you mean", and the engine's median answer time.
//   node --experimental-vm-modules tests/quibo/measure.js [--misses]
// --misses lists the tuning set's misses only: the held-out set's are never shown,
// so the engine is not fitted to them.
const { quiboEngine, askAll } = require('./questions');
const TUNING = require('./tuning');
const HELD_OUT = require('./held-out');

function line(name, questions, result) {
  const { counts } = result;
  const pct = (n) => (100 * n / questions.length).toFixed(1) + '%';
  return `${name.padEnd(9)} ${counts.right}/${questions.length} right (${pct(counts.right)}; ${counts.pair} of them offered ` +
    `as one of two), wrong topic ${counts.wrong}, not sure ${counts.unsure}, wrong "Do you mean" ${counts.wrongMean}; ` +
    `out of scope kept "not sure" or the menu ${counts.outOfScopeRight}/${counts.outOfScope}; ` +
    `answer median ${result.median.toFixed(3)} ms, worst ${result.worst.toFixed(2)} ms`;
}

async function main() {
  const engine = await quiboEngine();
  const tuning = askAll(engine, TUNING);
  const held = askAll(engine, HELD_OUT);
  if (process.argv.includes('--misses')) {
    for (const m of tuning.misses) {
      console.log(`${m.kind.padEnd(9)} ${JSON.stringify(m.question)} want ${JSON.stringify(m.want)} got ` +
        `${JSON.stringify(m.got)}: ${m.say.slice(0, 60)}`);
    }
  }
  console.log(line('tuning', TUNING, tuning));
  console.log(line('held-out', HELD_OUT, held));
}

main().then(() => process.exit(0), (err) => { console.error(err); process.exit(1); });
