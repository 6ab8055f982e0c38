/* Questions of FBO Term 2, Week 3, Session 2: taking orders. */
registerItems({
  subject: 'fbo', unit: 'fbo-t2w3s2', quiz: 'Quick quiz',
  items: [
    { idea: 'host-last', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'Whose order is taken last?', choices: ['The eldest', 'The ladies', 'The child', 'The host'], key: 'D', why: 'Ladies and elders first, the host last.' },
      { stem: 'From which side do you take a guest\'s order?', choices: ['The guest\'s right', 'The guest\'s left', 'Across the table', 'From the side station'], key: 'A', why: 'Stand at the guest\'s right.' },
    ] },
    { idea: 'order-total', type: 'mc', level: 'apply', versions: [
      { seen: true, stem: 'Table 6 orders 2 pancit canton at ₱220 and 2 calamansi juice at ₱65. The total is…', choices: ['₱285', '₱570', '₱505', '₱640'], key: 'B', why: '₱440 + ₱130 = ₱570.' },
      { stem: 'Seat 1 orders a chicken adobo at ₱245, seat 2 a pancit canton at ₱220, and both order a calamansi juice at ₱65. What is on the slip\'s total line?', choices: ['₱530', '₱465', '₱595', '₱660'], key: 'C', why: '₱245 + ₱220 + 2 × ₱65 = ₱595.' },
      { stem: '1 kare-kare at ₱385 and 3 rice at ₱35. The total is…', choices: ['₱420', '₱490', '₱455', '₱385'], key: 'B', why: '₱385 + ₱105 = ₱490.' },
      { stem: '3 halo-halo at ₱120 and 1 leche flan at ₱95. The total is…', choices: ['₱215', '₱360', '₱455', '₱475'], key: 'C', why: '₱360 + ₱95 = ₱455.' },
    ] },
    { idea: 'suggestive-selling', type: 'mc', level: 'evaluate', versions: [
      { seen: true, stem: 'A guest orders pancit canton. Which suggestion is honest and fitting?', choices: ['"Our best seller is the kare-kare; you should order it too."', '"Would you like another order of pancit?"', '"Would you like calamansi juice with your pancit?"', '"Anything else, Ma\'am?"'], key: 'C', why: 'It suits the order and does not push.' },
    ] },
    { idea: 'order-slips', type: 'mc', level: 'understand', versions: [
      { seen: true, stem: 'A table orders kare-kare, two calamansi juices and a halo-halo. How do the orders leave the table?', choices: ['Kare-kare and halo-halo on the KOT; the juices on the beverage order slip', 'All four on one kitchen order ticket (KOT), so nothing is split up', 'All four on the beverage order slip, since two are drinks and one is cold', 'The kare-kare on the KOT; the juices and the halo-halo told to the cashier'], key: 'A', why: 'Food goes to the kitchen on the KOT; drinks go to the bar on the beverage order slip.' },
      { stem: 'Why does an order slip carry the time and the server\'s name?', choices: ['So the guest can check who served and when the bill began', 'So the cashier can add a service charge by the hour', 'So the manager can count how many slips each server used in a day', 'So the kitchen knows which order came first and whom to call'], key: 'D', why: 'The time keeps the order of service; the name says whom to call when a dish is ready.' },
    ] },
    { idea: 'seat-number', type: 'short', level: 'understand', versions: [
      { seen: true, stem: 'Why is each dish written against a seat number?', guide: 'So the right dish goes to the right guest without asking.' },
      { stem: 'How are the seats of a table numbered?', guide: 'Clockwise from the seat nearest the door.' },
    ] },
    { idea: 'order-roleplay', type: 'task', level: 'create', points: 15, lines: 0, versions: [
      { stem: 'Take the order of a table of three from the menu cards, write the slip with seats and prices, repeat it and total it.', rubric: [['Order of service', 4, 'Right side; ladies, elders, host last'], ['Slip', 5, 'Complete and readable'], ['Total', 4, 'Repeated and correct'], ['Suggestion', 2, 'One honest suggestion']] },
    ] },
  ],
});
