/* Questions of FBO Term 2, Week 3, Session 2: taking orders. */
registerItems({
  subject: 'fbo', unit: 'fbo-t2w3s2', quiz: 'Quick quiz',
  items: [
    { idea: 'host-last', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'Whose order is taken last?', choices: ['The eldest', 'The host', 'The ladies', 'The child'], key: 'B', why: 'Ladies and elders first, the host last.' },
      { stem: 'From which side do you take a guest\'s order?', choices: ['The guest\'s right', 'The guest\'s left', 'Across the table', 'From the side station'], key: 'A', why: 'Stand at the guest\'s right.' },
    ] },
    { idea: 'order-total', type: 'mc', level: 'apply', versions: [
      { seen: true, stem: 'Table 6 orders 2 pancit canton at ₱220 and 2 calamansi juice at ₱65. The total is…', choices: ['₱285', '₱505', '₱570', '₱640'], key: 'C', why: '₱440 + ₱130 = ₱570.' },
      { stem: '2 chicken adobo at ₱245 and 2 rice at ₱35. The total is…', choices: ['₱280', '₱525', '₱560', '₱490'], key: 'C', why: '₱490 + ₱70 = ₱560.' },
      { stem: '1 kare-kare at ₱385 and 3 rice at ₱35. The total is…', choices: ['₱420', '₱490', '₱455', '₱385'], key: 'B', why: '₱385 + ₱105 = ₱490.' },
      { stem: '3 halo-halo at ₱120 and 1 leche flan at ₱95. The total is…', choices: ['₱215', '₱455', '₱360', '₱475'], key: 'B', why: '₱360 + ₱95 = ₱455.' },
    ] },
    { idea: 'suggestive-selling', type: 'mc', level: 'evaluate', versions: [
      { seen: true, stem: 'A guest orders pancit canton. Which suggestion is honest and fitting?', choices: ['"Our best seller is the kare-kare; you should order it too."', '"Would you like another order of pancit?"', '"Anything else, Ma\'am?"', '"Would you like calamansi juice with your pancit?"'], key: 'D', why: 'It suits the order and does not push.' },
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
