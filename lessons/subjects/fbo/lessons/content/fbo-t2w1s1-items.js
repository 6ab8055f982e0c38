/* Questions of FBO Term 2, Week 1, Session 1: mise en place. */
registerItems({
  subject: 'fbo', unit: 'fbo-t2w1s1', quiz: 'Quick quiz',
  items: [
    { idea: 'mise-en-place-meaning', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'What does <i>mise en place</i> mean in the dining room?', choices: ['Everything in its place before service', 'The menu of the day', 'Clearing the table after service', 'The waiter\'s uniform'], key: 'A', why: 'It is all the work done before the guests arrive.' },
      { stem: 'The staff of a hotel coffee shop wipe tables, lay cloths and polish glasses at 6:00 a.m. What is this work called?', choices: ['Room service', 'Mise en place', 'Table d\'hôte', 'Clearing'], key: 'B', why: 'Getting ready before service is mise en place.' },
      { stem: 'Which of these is <b>not</b> part of dining-room mise en place?', choices: ['Filling the cruet sets', 'Stocking the side station', 'Presenting the bill', 'Polishing glasses'], key: 'C', why: 'The bill comes at the end of service, not before it.' },
    ] },
    { idea: 'mise-en-place-order', type: 'mc', level: 'understand', versions: [
      { seen: true, stem: 'Why is the dining room cleaned <b>before</b> the tablecloths are laid?', choices: ['Cloths are expensive', 'Dust falls on what is already set', 'The manager says so', 'Cloths dry faster'], key: 'B', why: 'Work top to bottom and dirty to clean.' },
      { stem: 'A new attendant polishes the glasses, then sweeps the floor. What will go wrong?', choices: ['Nothing', 'The glasses get dusty again', 'The floor gets wet', 'The side station is empty'], key: 'B', why: 'Sweeping raises dust that settles on the polished glasses.' },
    ] },
    { idea: 'glass-handling', type: 'mc', level: 'apply', versions: [
      { seen: true, stem: 'You are polishing a wine glass. Where do you hold it?', choices: ['By the rim', 'By the bowl', 'By the stem or base', 'With two fingers inside'], key: 'C', why: 'Holding the stem leaves no fingermarks on the bowl.' },
      { stem: 'A glass has a small chip on the rim. What do you do?', choices: ['Turn the chip to the back', 'Take it out of service', 'Polish it harder', 'Use it for the staff\'s meals'], key: 'B', why: 'A chipped glass cuts lips; it goes to the breakage box.' },
    ] },
    { idea: 'side-station-items', type: 'short', level: 'remember', lines: 3, versions: [
      { seen: true, stem: 'Name four things kept at a side station.', guide: 'Any four: spare cutlery, B&amp;B plates, napkins, menu cards, order pads, water pitcher, condiments, trays, service cloth, first-aid kit. One point for two correct.' },
      { stem: 'Your side station serves five tables. List what you stock before service, heaviest first.', guide: 'Plates and trays below; then cutlery, napkins, pads and pitcher on top. Full points for the right order and at least five items.' },
    ] },
    { idea: 'mise-en-place-sequence', type: 'task', level: 'create', points: 5, versions: [
      { seen: true, stem: 'Write the mise en place checklist for a carinderia that opens at 10:30 a.m., in order, with the time each task starts.', rubric: [['Order', 2, 'Cleaning first, final check last'], ['Completeness', 2, 'At least six tasks'], ['Times', 1, 'Realistic times before 10:30 a.m.']] },
      { stem: 'Your school canteen serves lunch at 11:30 a.m. Make its mise en place checklist with a name beside each task for a team of four.', rubric: [['Order', 2, 'Dirty to clean, top to bottom'], ['Completeness', 2, 'At least six tasks'], ['Team', 1, 'Every member has a fair share']] },
    ] },
  ],
});
