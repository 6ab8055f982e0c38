/* Questions of Cookery Quarter 1, Week 1, Session 1: egg freshness. */
registerItems({
  subject: 'cookery', unit: 'cookery-t1w1s1', quiz: 'Exit ticket',
  items: [
    { idea: 'egg-float', type: 'mc', level: 'understand', versions: [
      { seen: true, stem: 'In the water test, one of your group\'s eggs stands on its end at the bottom of the glass. What does it tell you?', choices: ['It is stale: throw it away', 'It is very fresh', 'It is older: cook it first', 'It is cracked'], key: 'C', why: 'Its air cell has grown, but it has not floated: use it soon.' },
      { stem: 'You buy a dozen eggs at the palengke and test them at home: one rises and floats at the top of the glass. What do you do with it?', choices: ['Cook it first, before the others', 'Keep it for baking only', 'Put it back in the tray', 'Throw it away: it is stale'], key: 'D', why: 'A large air cell makes a stale egg float: it is not used.' },
      { stem: 'An egg sinks and lies flat on its side. It is…', choices: ['fresh', 'stale', 'cooked', 'cracked'], key: 'A', why: 'A fresh egg has a small air cell and sinks flat.' },
    ] },
    { idea: 'egg-break-test', type: 'mc', level: 'understand', versions: [
      { seen: true, stem: 'You break an egg on a plate. The yolk is flat and the white spreads thin and wide. The egg is…', choices: ['old', 'fresh', 'newly laid', 'a duck egg'], key: 'A', why: 'A fresh egg has a high, round yolk and a thick white.' },
    ] },
    { idea: 'washed-eggs', type: 'mc', level: 'apply', versions: [
      { seen: true, stem: 'Your group put six eggs in water for the test. What do you do with the good ones?', choices: ['Put them back in the tray with the others', 'Keep them wet in the refrigerator for a week', 'Throw them all away', 'Dry them and cook them within the day'], key: 'D', why: 'Water takes away the shell\'s coating: dried and used soon, they stay safe.' },
    ] },
    { idea: 'egg-parts', type: 'short', level: 'remember', points: 2, versions: [
      { seen: true, stem: 'Name four parts of an egg.', guide: 'Any four: shell, air cell, white (albumen), yolk, chalazae. One point for two correct.' },
      { stem: 'What holds the yolk in the center of the egg?', guide: 'The chalazae, cords of thick white.' },
    ] },
    { idea: 'egg-test-task', type: 'task', level: 'apply', points: 10, lines: 0, versions: [
      { stem: 'Test three eggs with the water test, break one of them for the break test, and record the results.', rubric: [['Testing', 4, 'Both tests done correctly'], ['Recording', 4, 'Every egg recorded'], ['Safety', 2, 'Hands washed; table clean']] },
    ] },
  ],
});
