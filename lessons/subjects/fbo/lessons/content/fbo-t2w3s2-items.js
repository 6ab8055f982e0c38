/* Questions of FBO Term 2, Week 3, Session 2: taking orders. */
registerItems({
  subject: 'fbo', unit: 'fbo-t2w3s2', quiz: 'Quick quiz',
  items: [
    { idea: 'host-last', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'Whose order is taken last?', choices: ['The eldest', 'The host', 'The ladies', 'The child'], key: 'B', why: 'Ladies and elders first, the host last.' },
      { stem: 'From which side do you take a guest\'s order?', choices: ['The guest\'s left', 'Across the table', 'The guest\'s right', 'From the side station'], key: 'C', why: 'Stand at the guest\'s right.' },
    ] },
    { idea: 'order-total', type: 'mc', level: 'apply', versions: [
      { seen: true, stem: 'Table 6 orders 2 pancit canton at ₱220 and 2 calamansi juice at ₱65. The total is…', choices: ['₱285', '₱505', '₱570', '₱640'], key: 'C', why: '₱440 + ₱130 = ₱570.' },
      { stem: 'Seat 1 orders a chicken adobo at ₱245, seat 2 a pancit canton at ₱220, and both order a calamansi juice at ₱65. What is on the slip\'s total line?', choices: ['₱530', '₱465', '₱660', '₱595'], key: 'D', why: '₱245 + ₱220 + 2 × ₱65 = ₱595.' },
      { stem: '1 kare-kare at ₱385 and 3 rice at ₱35. The total is…', choices: ['₱490', '₱420', '₱455', '₱385'], key: 'A', why: '₱385 + ₱105 = ₱490.' },
      { stem: '3 halo-halo at ₱120 and 1 leche flan at ₱95. The total is…', choices: ['₱215', '₱455', '₱360', '₱475'], key: 'B', why: '₱360 + ₱95 = ₱455.' },
    ] },
    { idea: 'suggestive-selling', type: 'mc', level: 'evaluate', versions: [
      { seen: true, stem: 'A guest orders pancit canton. Which suggestion is honest and fitting?', choices: ['"Would you like calamansi juice with your pancit?"', '"Our best seller is the kare-kare; you should order it too."', '"Would you like another order of pancit?"', '"Anything else, Ma\'am?"'], key: 'A', why: 'It suits the order and does not push.' },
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
