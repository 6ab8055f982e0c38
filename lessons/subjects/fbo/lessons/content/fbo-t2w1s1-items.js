/* Questions of FBO Term 2, Week 1, Session 1: mise en place. */
registerItems({
  subject: 'fbo', unit: 'fbo-t2w1s1', quiz: 'Quick quiz',
  items: [
    { idea: 'mise-en-place-meaning', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'What does <i>mise en place</i> mean in the dining room?', choices: ['The menu of the day', 'Clearing the table after service', 'Everything in its place before service', 'The list of dishes the kitchen serves that day'], key: 'C', why: 'It is all the work done before the guests arrive.' },
      { stem: 'The staff of a hotel coffee shop wipe tables, lay cloths and polish glasses at 6:00 a.m. What is this work called?', choices: ['Room service', 'Table d\'hôte', 'Clearing', 'Mise en place'], key: 'D', why: 'Getting ready before service is mise en place.' },
      { stem: 'Which of these is <b>not</b> part of dining-room mise en place?', choices: ['Presenting the bill', 'Filling the cruet sets', 'Stocking the side station', 'Polishing glasses'], key: 'A', why: 'The bill comes at the end of service, not before it.' },
    ] },
    { idea: 'mise-en-place-order', type: 'mc', level: 'understand', versions: [
      { seen: true, stem: 'Why is the dining room cleaned <b>before</b> the tablecloths are laid?', choices: ['Dust falls on what is already set', 'Cloths laid first keep the tables from getting dusty', 'The manager says so', 'Cloths dry faster'], key: 'A', why: 'Work top to bottom and dirty to clean.' },
      { stem: 'A new attendant polishes the glasses, then sweeps the floor. What will go wrong?', choices: ['Nothing', 'The floor gets wet', 'The glasses get dusty again', 'The side station gets stocked before the floor is clean'], key: 'C', why: 'Sweeping raises dust that settles on the polished glasses.' },
    ] },
    { idea: 'glass-handling', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'You are polishing a wine glass. Where do you hold it?', choices: ['By the rim', 'By the bowl', 'With two fingers inside', 'By the stem or base'], key: 'D', why: 'Holding the stem leaves no fingermarks on the bowl.' },
      { stem: 'A glass has a small chip on the rim. What do you do?', choices: ['Turn the chip to the back', 'Take it out of service', 'Polish it harder', 'Use it for the staff\'s meals'], key: 'B', why: 'A chipped glass cuts lips; it goes to the breakage box.' },
    ] },
    { idea: 'side-station-items', type: 'short', level: 'remember', points: 2, lines: 3, versions: [
      { seen: true, stem: 'Name four things kept at a side station.', guide: 'Any four: spare cutlery, B&amp;B plates, napkins, menu cards, order pads, water pitcher, condiments, trays, service cloth. One point for two correct.' },
      { stem: 'Your side station serves five tables. List what you stock before service, heaviest first.', guide: 'Plates and trays below; then cutlery, napkins, pads and pitcher on top. Full points for the right order and at least five items.' },
    ] },
    { idea: 'mise-en-place-sequence', type: 'task', level: 'create', points: 5, versions: [
      { seen: true, stem: 'Write the mise en place checklist for a carinderia that opens at 10:30 a.m., in order, with the time each task starts.', rubric: [['Order', 2, 'Cleaning first, final check last'], ['Completeness', 2, 'At least six tasks'], ['Times', 1, 'Realistic times before 10:30 a.m.']] },
      { stem: 'Your school canteen serves lunch at 11:30 a.m. Make its mise en place checklist with a name beside each task for a team of four.', rubric: [['Order', 2, 'Dirty to clean, top to bottom'], ['Completeness', 2, 'At least six tasks'], ['Team', 1, 'Every member has a fair share']] },
    ] },
    { idea: 'side-station-name', type: 'mc', level: 'remember', versions: [
      { stem: 'What is the small service table near the guests\' tables that holds spare cutlery, napkins and condiments?', choices: ['Reception stand', 'Bar counter', 'Side station', 'Dish-washing area'], key: 'C', why: 'The side station keeps what the waiter needs close to the tables.' },
      { stem: 'Where does a waiter keep spare cutlery, napkins and the water pitcher during service?', choices: ['In the kitchen', 'Under the guests\' table', 'At the cashier', 'At the side station'], key: 'D', why: 'The side station is stocked during mise en place for this.' },
    ] },
    { idea: 'cruet-meaning', type: 'mc', level: 'remember', versions: [
      { stem: 'What is a cruet set?', choices: ['The salt, pepper and sauce holders set on a table', 'A set of wine glasses', 'The napkins of one table', 'The stack of serving trays and their cloths kept at the side station'], key: 'A', why: 'Cruets are filled and wiped during mise en place.' },
      { stem: 'Filling the salt and pepper shakers before service is preparing the…', choices: ['Order pads', 'Cruet sets', 'Menu covers', 'Bread baskets'], key: 'B', why: 'Salt and pepper shakers belong to the cruet set.' },
    ] },
    { idea: 'mise-en-place-why', type: 'mc', level: 'understand', versions: [
      { stem: 'Why is mise en place finished before the first guests arrive?', choices: ['So the staff can rest during service', 'Because the manager checks it', 'So the kitchen can start cooking every dish before the guests order it', 'So service is quick and nothing is missing when guests sit down'], key: 'D', why: 'Everything ready before service means no running about during it.' },
      { stem: 'During service a waiter runs to the store room three times for napkins. What was skipped?', choices: ['Stocking the side station during mise en place', 'Taking orders', 'Greeting the guests', 'Presenting the bill'], key: 'A', why: 'A stocked side station keeps the waiter on the floor.' },
    ] },
    { idea: 'table-fault', type: 'mc', level: 'apply', versions: [
      { stem: 'While laying the tables you find a small stain on a tablecloth. What do you do?', choices: ['Cover it with a plate', 'Turn the cloth over', 'Replace the cloth with a clean one', 'Leave it: a small stain is hidden once the plates are laid'], key: 'C', why: 'Guests judge the whole meal by a clean table.' },
      { stem: 'A table wobbles while you set it. What do you do?', choices: ['Set it anyway', 'Steady or change the table before laying the cloth', 'Warn the guests to be careful', 'Put the heavy plates on the short leg side so the table stays level'], key: 'B', why: 'Fix the table first; a wobbling table spills drinks.' },
    ] },
    { idea: 'checklist-judge', type: 'mc', level: 'evaluate', versions: [
      { stem: 'Ana checked each table against the mise en place checklist; Ben set his tables quickly from memory. Whose work is more reliable, and why?', choices: ['Ben\'s, because he was faster', 'Both are the same', 'Ana\'s, because the checklist makes sure nothing is missed', 'Ben\'s, because a trained attendant remembers every step without a list'], key: 'C', why: 'A checklist catches what memory forgets on a busy day.' },
      { stem: 'The restaurant opens at 11:30 a.m. for a busy Sunday lunch. Which plan is best?', choices: ['Start mise en place at 11:25 a.m.', 'Do mise en place after the first guests sit', 'Open the doors at 11:30 a.m. and lay the tables while the first guests order', 'Start at 9:30 a.m., follow the checklist, final check at 11:15 a.m.'], key: 'D', why: 'Enough time, a checklist and a final check before opening.' },
    ] },
  ],
});
