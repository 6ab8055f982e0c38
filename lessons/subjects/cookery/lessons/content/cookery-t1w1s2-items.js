/* Questions of Cookery Quarter 1, Week 1, Session 2: cooking eggs. */
registerItems({
  subject: 'cookery', unit: 'cookery-t1w1s2', quiz: 'Exit ticket',
  items: [
    { idea: 'green-ring', type: 'mc', level: 'analyze', versions: [
      { seen: true, stem: 'A boiled yolk has a green ring. What went wrong?', choices: ['Too little salt', 'It cooked too long', 'The egg was fresh', 'The water was cold'], key: 'B', why: 'Overcooking turns the outside of the yolk green.' },
      { stem: 'Scrambled eggs came out dry and watery. What went wrong?', choices: ['The heat was too high', 'Too little salt', 'The eggs were fresh', 'The pan was clean'], key: 'A', why: 'High heat toughens the egg and squeezes out water.' },
    ] },
    { idea: 'scramble-heat', type: 'short', level: 'understand', versions: [
      { seen: true, stem: 'Why are scrambled eggs cooked on low heat?', guide: 'So they set gently and stay soft and moist.' },
    ] },
    { idea: 'three-eggs-task', type: 'task', level: 'apply', points: 15, lines: 0, versions: [
      { stem: 'Cook a hard-boiled, a fried and a scrambled egg to standard.', rubric: [['Doneness', 6, 'Each to its standard'], ['Appearance', 4, 'Neat, no burnt edges'], ['Safety and sanitation', 5, 'Handles in; station clean']] },
    ] },
  ],
});
