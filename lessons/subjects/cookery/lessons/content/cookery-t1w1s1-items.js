/* Questions of Cookery Quarter 1, Week 1, Session 1: egg freshness. */
registerItems({
  subject: 'cookery', unit: 'cookery-t1w1s1', quiz: 'Exit ticket',
  items: [
    { idea: 'egg-float', type: 'mc', level: 'understand', versions: [
      { seen: true, stem: 'An egg floats in water. It is…', choices: ['very fresh', 'a few days old', 'stale: throw it away', 'hard-boiled'], key: 'C', why: 'A large air cell makes a stale egg float.' },
      { stem: 'An egg sinks and lies flat on its side. It is…', choices: ['fresh', 'stale', 'cooked', 'cracked'], key: 'A', why: 'A fresh egg has a small air cell and sinks flat.' },
    ] },
    { idea: 'egg-parts', type: 'short', level: 'remember', versions: [
      { seen: true, stem: 'Name four parts of an egg.', guide: 'Any four: shell, air cell, white (albumen), yolk, chalazae.' },
      { stem: 'What holds the yolk in the centre of the egg?', guide: 'The chalazae, cords of thick white.' },
    ] },
    { idea: 'egg-test-task', type: 'task', level: 'apply', points: 10, lines: 0, versions: [
      { stem: 'Test three eggs with the water test and the break test and record the results.', rubric: [['Testing', 4, 'Both tests done correctly'], ['Recording', 4, 'Every egg recorded'], ['Safety', 2, 'Hands washed; table clean']] },
    ] },
  ],
});
