/* FBO Term 2, Week 3, Session 2: taking food and beverage orders. */
(() => {
  const lesson = HT_KIT.lesson({
    subject: 'fbo', term: 2, week: 3, n: 2, unit: 'fbo-t2w3s2',
    title: 'Taking food and beverage orders',
    focus: 'Taking a table\'s order on the order slip, suggesting a dish, repeating the order and adding it up in pesos.',
    intentions: {
      cognitive: 'describe the order of taking orders: ladies and elders first, the host last',
      psychomotor: 'write a complete order slip with the table number, pax, time, server\'s name, seat numbers and prices',
      affective: 'value honesty in suggesting dishes, respecting the guest\'s choice and budget',
    },
    flow: [
      [0, 5, 'Review', 'Asks for the five steps of the welcome, from the door to the menu.', 'Expected answer: "Greet, ask for the reservation or the pax, escort, seat the elders and ladies first, present the menu from the right."'],
      [5, 10, 'Purpose', 'Shows a menu with peso prices and asks what their family would order for lunch.', 'Name dishes and drinks from the menu for their family.'],
      [10, 20, 'Examples', 'Shows the key terms with their pictures: order slip, host, suggestive selling, repeating the order, seat number.', 'Say who the host is at a family lunch and number the seats of a drawn table.'],
      [20, 32, 'Discussion', 'Explains taking the order: stand at the guest\'s right, ladies and elders first, the host last; write each dish against its seat number.', 'Say in what order they would take the orders of a lola, a mother, a child and the father who invited them. Expected answer: "Lola, the mother, the child, the father last."'],
      [32, 40, 'Practice', 'Shows how to repeat the order and total it in pesos, with a worked example on the board.', 'Total a sample slip on their paper. Expected answer: "₱385 + ₱590 + ₱105 = ₱1,080."'],
      [40, 65, 'Mastery', 'Runs the order role play: each group takes, repeats and totals a table\'s order; checks the slips with the rubric.', 'Take turns as the attendant; write the slip, suggest one item honestly, repeat the order and total it.'],
      [65, 72, 'Application', 'Asks how they would take their family\'s order at a fast-food counter or a carinderia so that nothing is forgotten.', 'Expected answer: "Ask the elders first, write it down with who ordered what, read it back, and check the total."'],
      [72, 77, 'Generalization', 'Asks why a clear slip matters.', 'Expected answer: "The right dish goes to the right guest, and the bill is right."'],
      [77, 87, 'Evaluation', 'Gives the quick quiz of five items.', 'Answer the quiz alone, then hand in the papers.'],
      [87, 90, 'Assignment', 'Gives the exit slip (3 minutes) and the assignment.', 'Answer the exit slip on a one-fourth sheet of paper, hand it in at the door and copy the assignment.'],
    ],
    date: '2026-11-25',
    competencies: [{ text: 'Take food and beverage orders (TESDA FBS NC II, Core 2, LO 2)', code: '' }],
    difficulty: 'Synthesis of the welcome and the order',
    quiz: 'Quick quiz', quizMinutes: 10,
    terms: [
      ['Order slip', 'The numbered form on which an order is written, with the table, the pax, the time and the server\'s name. Food goes to the kitchen on the kitchen order ticket (KOT); drinks go to the bar on the beverage order slip.', 'Table 4, 3 pax, 12:15 p.m., Ana; seat 1: kare-kare.', 'fbo-order-pad', 'An order slip'],
      ['Host', 'The guest who invited the others and usually pays; ordered for last.', 'The father at a family lunch.', 'fbo-order-taking', 'An attendant taking an order'],
      ['Seat number', 'The number of each seat, counted clockwise from the seat nearest the door, so each dish finds its guest.', 'Seat 1: sinigang, seat 2: adobo.', 'fbo-order-taking', 'Seats numbered round a table'],
      ['Suggestive selling', 'Offering a dish or drink that suits the guest\'s order, honestly.', '"Would you like calamansi juice with your pancit?"', 'fbo-menu-card', 'A menu card'],
      ['Repeating the order', 'Reading the whole order back to the table before sending it.', '"One kare-kare, two sinigang na baboy, three rice."', 'fbo-order-pad', 'The order slip read back'],
    ],
    notes: [
      { head: 'Before you take the order', text: [
        'Give the guests time with the menu. Come back when they close it or look up. Stand at the guest\'s right, the order pad on your left palm, and write the table number, the pax, the date, the time and your name first: the time tells the kitchen which order came first, and your name tells it whom to call.',
      ], pic: ['fbo-order-taking', 'Taking an order from the guest\'s right'] },
      { head: 'Taking and writing the order', text: [
        'Take the order of the ladies and elders first, the host last. Write each dish against its seat number, counted clockwise from the seat nearest the door. Use the short names the kitchen knows and write cooking requests ("no chili", "well done").',
        'Suggest honestly: a drink with the meal, rice with an ulam, a dessert when the plates are cleared. Never push the most expensive dish.',
      ], pic: ['fbo-order-pad', 'An order slip with seat numbers and prices'] },
      { head: 'Repeating and adding up', text: [
        'Read the order back to the table, then total it: for example 1 kare-kare at ₱385, 2 sinigang na baboy at ₱295 each and 3 plain rice at ₱35 each make ₱385 + ₱590 + ₱105 = ₱1,080. Send the food on the kitchen order ticket (KOT) to the kitchen and the drinks on the beverage order slip to the bar, at once.',
      ], pic: ['fbo-menu-card', 'The menu with prices in pesos'] },
    ],
    activity: {
      title: 'Order role play',
      picture: 'fbo-order-pad', caption: 'Your order slip',
      group: 4,
      directions: 'In groups of four, three learners are guests and order from the menu; one is the attendant. Change the attendant after each order.',
      materials: ['the menu card', 'order slips', 'a pen', 'a calculator for checking only'],
      steps: [
        'Write the table number, the pax, the date, the time and your name on the slip.',
        'Take the order from the guest\'s right: ladies and elders first, the host last.',
        'Write each dish against its seat number.',
        'Suggest one drink or side dish honestly.',
        'Repeat the order to the table.',
        'Total the slip in pesos without a calculator, then check it with one.',
      ],
      record: { head: 'Order slip', fields: [['Table', 'short'], ['Pax', 'short'], 'Date', 'Time', 'Server'], cols: ['Seat', 'Qty', 'Item', 'Price (₱)', 'Amount (₱)'], rows: 6 },
      rubric: [
        ['Order of service', 4, 'From the right; ladies and elders first; host last'],
        ['Order slip', 5, 'Table, pax, time, server, seats, items and requests complete and readable'],
        ['Repeating and total', 4, 'Order repeated; total correct'],
        ['Suggestive selling', 2, 'One honest suggestion that suits the order'],
      ],
    },
    cards: {
      title: 'The menu of Kusina ni Lola',
      directions: 'Cut out the menu cards and give one set to each group of guests.',
      items: [
        ['Kare-kare', '₱385'], ['Sinigang na baboy', '₱295'], ['Chicken adobo', '₱245'],
        ['Pancit canton', '₱220'], ['Plain rice', '₱35'], ['Calamansi juice', '₱65'],
        ['Leche flan', '₱95'], ['Halo-halo', '₱120'], ['Bottled water', '₱30'],
      ],
    },
    assignment: 'Take the order of your family at dinner on an order slip you make, with seat numbers, and total it with the prices of the menu cards.',
    resources: ['TESDA Training Regulations, Food and Beverage Services NC II', 'DepEd K to 12 TLE Food and Beverage Services Curriculum Guide'],
  });

  registerDeck({
    id: 'fbo-t2w3s2', subject: 'fbo', term: 2, week: 3, session: 2,
    title: lesson.title, label: 'Term 2 · Week 3 · Session 2',
    sections: [
      { id: 'open', title: 'Getting started', color: '#17484a' },
      { id: 'terms', title: 'Key terms', color: '#2a8fa6' },
      { id: 'learn', title: 'The order', color: '#b0703f' },
      { id: 'check', title: 'Check and practice', color: '#7c5fa8' },
      { id: 'close', title: 'Closing', color: '#4c8b57' },
    ],
    slides: [
      HT_KIT.opening(lesson, { background: 'background-dining-room' }),
      HT_KIT.intentions(lesson),
      {
        section: 'open', title: 'Today\'s menu',
        print: { doc: 'cards-t2w3s2', label: 'Menu cards' },
        notes: ['Ask: With ₱1,000, what would your family of four order?', 'Do: Give two minutes, then hear two families.'],
        html: () => slidePaper(['Kare-kare · ₱385', 'Sinigang na baboy · ₱295', 'Chicken adobo · ₱245', 'Plain rice · ₱35', 'Calamansi juice · ₱65'], { kind: 'tag', foot: ['Prices include VAT.', 'tag'] }),
      },
      ...HT_KIT.termSlides(lesson),
      {
        section: 'learn', title: 'Who orders first?',
        notes: ['Say: Ladies and elders first, the host last.', 'TESDA: FBS NC II, Core 2, LO 2: take food and beverage orders.', 'Watch for: starting with the person who talks the loudest.'],
        html: () => slideCaps(['Stand at the guest\'s right.', 'Ladies and elders first.', 'The host orders last.']),
      },
      {
        section: 'learn', title: 'The slip, line by line',
        notes: ['Ask: What is missing from this slip?', 'Answer: The amount of the rice: 3 × ₱35 = ₱105.', 'Say: The time and the server\'s name head every slip.'],
        html: () => slideRecord([
          ['Table 4 · 3 pax', '12:15 p.m. · server: Ana'], ['Seat 1', '1 kare-kare · ₱385'], ['Seat 2', '1 sinigang · ₱295'],
          ['Seat 3', '1 sinigang · ₱295'], ['Rice', null, 1], ['Total', '₱1,080', 2],
        ], { columns: 1 }),
      },
      {
        section: 'learn', title: 'Kitchen or bar?',
        notes: ['Do: Learners sort each item before it lands.', 'Say: The kitchen\'s dishes go on the KOT; the bar\'s drinks go on the beverage order slip.'],
        html: () => slideMat(['Kitchen', 'Bar'], [
          { box: 'Kitchen', text: 'Kare-kare', step: 1 }, { box: 'Bar', text: 'Calamansi juice', step: 2 },
          { box: 'Kitchen', text: 'Halo-halo', mark: 'D', step: 3 }, { box: 'Bar', text: 'Bottled water', step: 4 },
        ], { columns: 2 }),
      },
      {
        section: 'learn', title: 'Suggesting, honestly',
        notes: ['Say: Suggest what suits the order, never the most expensive dish.'],
        html: () => slideFlip(slideMessage('The guest orders', 'Pancit canton for two, please.', { iconName: 'comments' }),
          { at: 1, head: 'A fitting suggestion', back: '"Would you like calamansi juice with your pancit?"' }),
      },
      {
        section: 'check', title: 'Quick check: the total', quiz: true,
        html: () => slideQuiz({
          question: '2 chicken adobo at ₱245 and 2 rice at ₱35. The total is…',
          choices: ['₱280', '₱525', '₱560', '₱490'],
          answer: 2,
          explain: '2 × ₱245 = ₱490 and 2 × ₱35 = ₱70; ₱490 + ₱70 = ₱560.',
        }),
      },
      {
        section: 'check', title: 'Order role play',
        print: { doc: 'sheet-t2w3s2', label: 'Order slip sheet' },
        notes: ['Do: One menu set and four slips per group.', 'Watch for: dishes written without seat numbers.'],
        html: () => slideBoard(slideTimer(25, 'Four orders'), slidePoints([
          ['pen-to-square', 'Table, pax, time, name'], ['users', 'Ladies, elders, host last'], ['rotate', 'Repeat the order'], ['calculator', 'Total in pesos'],
        ], { kind: 'checks' })),
      },
      HT_KIT.termsRecap(lesson),
      HT_KIT.exit(lesson, ['The host orders …', 'A slip needs …', 'One honest suggestion: …'], { doc: 'sheet-t2w3s2' }),
    ],
  });
})();
