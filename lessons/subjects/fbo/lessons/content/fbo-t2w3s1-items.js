/* Questions of FBO Term 2, Week 3, Session 1: welcoming and seating guests. */
registerItems({
  subject: 'fbo', unit: 'fbo-t2w3s1', quiz: 'Quick quiz',
  items: [
    { idea: 'menu-side', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'Mr. and Mrs. Santos are seated, and you hold two open menus. How do you present them?', choices: ['From each guest\'s left, Mr. Santos first', 'Both menus to Mr. Santos, who invited her', 'Closed, on the table between them, so they open it when ready', 'From each guest\'s right, Mrs. Santos first'], key: 'D', why: 'Menus are presented open, from the right, ladies first.' },
      { stem: 'How soon should arriving guests be greeted?', choices: ['After 5 minutes', 'Within 30 seconds', 'When they call', 'When they sit'], key: 'B', why: 'Within 30 seconds of their arrival.' },
    ] },
    { idea: 'seat-first', type: 'mc', level: 'apply', versions: [
      { seen: true, stem: 'Lola, a mother, a boy and the father arrive. Whom do you seat first?', choices: ['The boy', 'Lola', 'The father', 'Whoever is nearest'], key: 'B', why: 'Elders first, then the ladies.' },
      { stem: 'A couple arrives without a reservation. Which table do you give?', choices: ['A table for eight', 'The reserved table', 'The kitchen counter', 'A table for two'], key: 'D', why: 'Give a table that fits the party.' },
    ] },
    { idea: 'seat-access', type: 'mc', level: 'apply', versions: [
      { seen: true, stem: 'Mrs. Cruz arrives in a wheelchair with her daughter. Which table do you give them?', choices: ['The free table beside the kitchen door, the nearest one', 'The window table up two steps, for the view of the garden', 'A table on a level, clear way, with one chair taken away', 'A corner table behind the side station, out of sight'], key: 'C', why: 'A level, clear route and room at the table, away from the busy paths.' },
      { stem: 'A guest on crutches arrives with a friend. How do you seat them?', choices: ['Lead them slowly to a table off the busy aisle, with room for the crutches', 'Point to a free table and let them find their own way', 'Seat the guest at the bar, where the crutches can lean on the long counter', 'Seat the friend first, then go back to the door'], key: 'A', why: 'A clear way at the guest\'s pace, and room for the crutches away from the traffic.' },
    ] },
    { idea: 'walk-in', type: 'short', level: 'remember', versions: [
      { seen: true, stem: 'What is a walk-in guest, and what do you ask a walk-in first?', guide: 'A guest who comes without a reservation; ask how many persons are in the party.' },
      { stem: 'A walk-in family of five arrives and every table is taken. What do you say?', guide: 'Greet them, say how long the wait is, and offer a place to wait or to take their name and number.' },
    ] },
    { idea: 'welcome-roleplay', type: 'task', level: 'apply', points: 15, lines: 0, versions: [
      { stem: 'Welcome and seat a party of four with a reservation, present the menu and pour the water.', rubric: [['Greeting', 3, 'Within 30 seconds, smiling'], ['Escorting and seating', 4, 'Ahead at their pace; elders first'], ['Menu and water', 3, 'Open, from the right'], ['Manner', 5, 'Warm, clear, polite throughout']] },
    ] },
    { idea: 'greeting-parts', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'Which three things make a proper greeting at the door?', choices: ['A smile, eye contact and a warm greeting', 'A menu, a pen and a tray', 'The bill, the change and a receipt', 'A nod from the kitchen'], key: 'A', why: 'Smile, eye contact, a warm greeting.' },
      { stem: 'When you greet arriving guests, what should they see?', choices: ['Your back as you finish a task', 'Only the menu', 'A smile and eye contact', 'Your order pad'], key: 'C', why: 'Guests feel welcome when you face them and smile.' },
    ] },
    { idea: 'escort-why', type: 'mc', level: 'understand', versions: [
      { stem: 'Why does the attendant walk a little ahead of the guests, at their pace, when escorting them?', choices: ['To get to the table first and leave', 'To lead the way without rushing them or leaving them behind', 'To reach the table first and pull out every chair before they arrive', 'To reach the kitchen sooner'], key: 'B', why: 'Leading at the guests\' pace shows care.' },
      { stem: 'Lola walks slowly with a cane. Why do you slow down as you lead her to the table?', choices: ['So other guests can pass', 'Because the table is not ready', 'So she is not rushed or left behind', 'So the table can be wiped before she reaches it'], key: 'C', why: 'The guest sets the pace, not the attendant.' },
    ] },
    { idea: 'menu-presenting', type: 'mc', level: 'understand', versions: [
      { stem: 'Why is the menu handed to each guest already open?', choices: ['Because closed menus are dirty', 'To hide the prices', 'So the guest sees the prices before the attendant leaves', 'So the guest can start reading at once'], key: 'D', why: 'An open menu is ready to read.' },
      { stem: 'Why do you mention today\'s special as you hand out the menus?', choices: ['So the guests know what is fresh and recommended before they choose', 'To make them order faster', 'Because the menu is wrong', 'To make them choose the special before reading the rest of the menu at all'], key: 'A', why: 'A special is news the menu does not tell.' },
    ] },
    { idea: 'seat-help', type: 'mc', level: 'apply', versions: [
      { stem: 'A couple arrives and the lady is carrying a bag. What do you do at the table?', choices: ['Take the bag to the kitchen', 'Pull out her chair, seat her, and offer a place for the bag', 'Seat the man first', 'Wait for them to sit, then take the bag to the cloakroom for them'], key: 'B', why: 'Seat the lady first and help with her things.' },
      { stem: 'A mother arrives with a baby and her husband. What do you offer at the table?', choices: ['A table beside the kitchen door, to be served faster', 'The bar stools, since the family is small', 'Nothing yet: wait until they ask for a high chair or a place for the bag', 'A high chair for the baby, set where no one walks behind it'], key: 'D', why: 'A high chair, safe from the traffic, before they have to ask.' },
    ] },
  ],
});
