/* Questions of Cookery Quarter 1, Week 1, Session 2: cooking eggs. */
registerItems({
  subject: 'cookery', unit: 'cookery-t1w1s2', quiz: 'Exit ticket',
  items: [
    { idea: 'green-ring', type: 'mc', level: 'analyze', versions: [
      { seen: true, stem: 'Your hard-boiled eggs for the salad have a gray-green ring around the yolks. What do you change next time?', choices: ['Add salt to the water', 'Simmer them 10 to 12 minutes and cool them at once', 'Use older eggs', 'Start them in boiling water'], key: 'B', why: 'Overcooking turns the outside of the yolk green.' },
      { stem: 'Scrambled eggs came out dry and watery. What went wrong?', choices: ['Too little salt', 'The heat was too high', 'The eggs were fresh', 'The pan was clean'], key: 'B', why: 'High heat toughens the egg and squeezes out water.' },
    ] },
    { idea: 'fry-heat', type: 'mc', level: 'analyze', versions: [
      { seen: true, stem: 'A fried egg has a brown, crisp, rubbery edge. What went wrong?', choices: ['The egg was too fresh', 'There was too little salt', 'The heat was too high', 'The pan was too big'], key: 'C', why: 'Medium heat sets the white without browning it.' },
    ] },
    { idea: 'tasting-spoons', type: 'mc', level: 'apply', versions: [
      { seen: true, stem: 'Three members of your group will taste your scrambled egg. How do they taste it?', choices: ['Each with a clean spoon of their own', 'All with the cooking spoon', 'With one spoon, wiped between tasters', 'From the pan, with their fingers'], key: 'A', why: 'A spoon that went into a mouth never goes back into the food or to another taster.' },
    ] },
    { idea: 'scramble-heat', type: 'short', level: 'understand', points: 2, versions: [
      { seen: true, stem: 'Why are scrambled eggs cooked on low heat, and when do you take them off the heat?', guide: 'One point: low heat sets them gently, so they stay soft and moist. One point: off the heat while still moist, just set.' },
    ] },
    { idea: 'three-eggs-task', type: 'task', level: 'apply', points: 15, lines: 0, versions: [
      { stem: 'Cook a hard-boiled, a fried and a scrambled egg to standard.', rubric: [['Doneness', 6, 'Each to its standard'], ['Appearance', 4, 'Neat, no burnt edges'], ['Safety and sanitation', 5, 'Handles in; station clean']] },
    ] },
  ],
});
