/* Questions of FBO Term 2, Week 3, Session 1: welcoming guests and complaints. */
registerItems({
  subject: 'fbo', unit: 'fbo-t2w3s1', quiz: 'Quick quiz',
  items: [
    { idea: 'menu-side', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'Mr. and Mrs. Santos are seated, and you hold two open menus. How do you present them?', choices: ['From each guest\'s left, Mr. Santos first', 'From each guest\'s right, Mrs. Santos first', 'Both menus to Mr. Santos, who invited her', 'Closed, on the table between them'], key: 'B', why: 'Menus are presented open, from the right, ladies first.' },
      { stem: 'How soon should arriving guests be greeted?', choices: ['Within 30 seconds', 'After 5 minutes', 'When they call', 'When they sit'], key: 'A', why: 'Within 30 seconds of their arrival.' },
    ] },
    { idea: 'seat-first', type: 'mc', level: 'apply', versions: [
      { seen: true, stem: 'Lola, a mother, a boy and the father arrive. Whom do you seat first?', choices: ['Lola', 'The boy', 'The father', 'Whoever is nearest'], key: 'A', why: 'Elders first, then the ladies.' },
      { stem: 'A couple arrives without a reservation. Which table do you give?', choices: ['A table for eight', 'A table for two', 'The reserved table', 'The kitchen counter'], key: 'B', why: 'Give a table that fits the party.' },
    ] },
    { idea: 'complaint-reply', type: 'mc', level: 'evaluate', versions: [
      { seen: true, stem: 'A guest says: "We have waited 30 minutes!" Which reply is best?', choices: ['"I am sorry, but the kitchen is very busy tonight, so please be patient with us."', '"Sorry po. Your food will come out when it is ready."', '"Everyone is waiting tonight, Sir; it is a busy Friday."', '"I am sorry for the wait. I will check your order now and come back in two minutes."'], key: 'D', why: 'It listens, apologizes, solves and keeps a promise.' },
      { stem: 'A guest says the sinigang is cold. Which reply follows the LAST way?', choices: ['"It was hot when I served it."', '"I am sorry. I will have it heated right away. Thank you for telling us."', '"Eat the rice first."', '"Call the manager yourself."'], key: 'B', why: 'Apologize, solve, thank.' },
    ] },
    { idea: 'last-steps', type: 'short', level: 'remember', versions: [
      { seen: true, stem: 'What do the letters of LAST stand for?', guide: 'Listen, Apologize, Solve, Thank.' },
      { stem: 'Put the LAST steps in order and give one sentence for the "Apologize" step.', guide: 'Listen, Apologize, Solve, Thank; a sincere "I am sorry for…".' },
    ] },
    { idea: 'welcome-roleplay', type: 'task', level: 'apply', points: 15, lines: 0, versions: [
      { stem: 'Welcome and seat a party of four with a reservation, present the menu and pour the water.', rubric: [['Greeting', 3, 'Within 30 seconds, smiling'], ['Escorting and seating', 4, 'Ahead at their pace; elders first'], ['Menu and water', 3, 'Open, from the right'], ['Manner', 5, 'Warm, clear, polite throughout']] },
    ] },
  ],
});
