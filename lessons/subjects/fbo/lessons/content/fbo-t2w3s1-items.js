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
    { idea: 'greeting-parts', type: 'mc', level: 'remember', versions: [
      { stem: 'Which three things make a proper greeting at the door?', choices: ['A smile, eye contact and a warm greeting', 'A menu, a pen and a tray', 'The bill, the change and a receipt', 'A nod from the kitchen'], key: 'A', why: 'Smile, eye contact, a warm greeting.' },
      { stem: 'When you greet arriving guests, what should they see?', choices: ['A smile and eye contact', 'Your back as you finish a task', 'Only the menu', 'Your order pad'], key: 'A', why: 'Guests feel welcome when you face them and smile.' },
    ] },
    { idea: 'escort-why', type: 'mc', level: 'understand', versions: [
      { stem: 'Why does the attendant walk a little ahead of the guests, at their pace, when escorting them?', choices: ['To get to the table first and leave', 'To lead the way without rushing them or leaving them behind', 'Because guests do not know how to walk', 'To reach the kitchen sooner'], key: 'B', why: 'Leading at the guests\' pace shows care.' },
      { stem: 'Lola walks slowly with a cane. Why do you slow down as you lead her to the table?', choices: ['So she is not rushed or left behind', 'So other guests can pass', 'Because the table is not ready', 'To have time to read the menu'], key: 'A', why: 'The guest sets the pace, not the attendant.' },
    ] },
    { idea: 'menu-presenting', type: 'mc', level: 'understand', versions: [
      { stem: 'Why is the menu handed to each guest already open?', choices: ['So the guest can start reading at once', 'Because closed menus are dirty', 'To hide the prices', 'So it does not fall'], key: 'A', why: 'An open menu is ready to read.' },
      { stem: 'Why do you mention today\'s special as you hand out the menus?', choices: ['So the guests know what is fresh and recommended before they choose', 'To make them order faster', 'Because the menu is wrong', 'To fill the silence'], key: 'A', why: 'A special is news the menu does not tell.' },
    ] },
    { idea: 'seat-help', type: 'mc', level: 'apply', versions: [
      { stem: 'A couple arrives and the lady is carrying a bag. What do you do at the table?', choices: ['Take the bag to the kitchen', 'Pull out her chair, seat her, and offer a place for the bag', 'Seat the man first', 'Wait for them to sit'], key: 'B', why: 'Seat the lady first and help with her things.' },
      { stem: 'A guest on crutches arrives with a friend. How do you seat them?', choices: ['Let them find their own way', 'Choose a table near the door with room for the crutches, pull out the chair and help him sit', 'Seat him at the bar', 'Seat the friend first and leave'], key: 'B', why: 'An easy table to reach, room for the crutches, and a hand to sit.' },
    ] },
  ],
});
