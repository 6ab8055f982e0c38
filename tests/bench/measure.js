'use strict';
// What the benchmarks measure with: processor time, so other work on the
// machine does not count, and the median of the rounds.

/** The processor time `fn` takes, user and system, in ms. */
function cpuMs(fn) {
  const start = process.cpuUsage();
  fn();
  const used = process.cpuUsage(start);
  return (used.user + used.system) / 1000;
}

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

module.exports = { cpuMs, median };
