/* FBO Term 2, Week 3, Session 1: welcoming and seating guests. */
(() => {
  const lesson = HT_KIT.lesson({
    subject: 'fbo', term: 2, week: 3, n: 1, unit: 'fbo-t2w3s1',
    title: 'Welcoming and seating guests',
    focus: 'Greeting, escorting and seating guests, a table that suits every guest, and presenting the menu.',
    intentions: {
      cognitive: 'explain the steps from greeting a guest to presenting the menu',
      psychomotor: 'greet, escort and seat a party, pulling the chair for a guest',
      affective: 'show warm Filipino hospitality to every guest, with patience for elders and guests who need help',
    },
    flow: [
      [0, 5, 'Review', 'Asks the pairs to recite the seven details of a reservation.', 'Expected answer: "Name, contact number, date, time, pax, special requests and the staff who took it."'],
      [5, 10, 'Purpose', 'Asks what, in the first minute, makes a guest feel welcome.', 'Expected answer: "A smile, a greeting right away, being called by name."'],
      [10, 20, 'Examples', 'Shows the key terms with their pictures: greeting, escorting, seating, presenting the menu, walk-in.', 'Say what the attendant in each picture is doing.'],
      [20, 32, 'Discussion', 'Explains the welcome in five steps: greet, ask for the reservation, escort, seat (ladies and elders first), present the menu from the right.', 'Act each step with the teacher, one learner as the guest.'],
      [32, 40, 'Practice', 'Explains seating guests who need care: a high chair for a baby; for a guest in a wheelchair or on crutches, a clear, level route and room to move, away from the kitchen door and the busy aisles.', 'Say which table on the room plan suits each guest and why. Expected answer: "Table 5: the way is level and wide, there is room for the wheelchair, and it is away from the kitchen door."'],
      [40, 65, 'Mastery', 'Runs the role play in groups of four: a reserved party, a walk-in couple, a guest in a wheelchair with her daughter; checks each attendant with the rubric.', 'Take turns as the attendant; the guests score the attendant with the rubric.'],
      [65, 72, 'Application', 'Asks how they would welcome visitors at home during the town fiesta, Lolo with his cane among them.', 'Expected answer: "Greet them at the gate, walk at Lolo\'s pace on a clear path, seat the elders first in the chairs easiest to reach, offer water."'],
      [72, 77, 'Generalization', 'Asks what the guest remembers after the meal.', 'Expected answer: "How they were treated: the welcome, the care and a table that suited them."'],
      [77, 87, 'Evaluation', 'Gives the quick quiz of five items.', 'Answer the quiz alone, then hand in the papers.'],
      [87, 90, 'Assignment', 'Gives the exit slip (3 minutes) and the assignment.', 'Answer the exit slip on a one-fourth sheet of paper, hand it in at the door and copy the assignment.'],
    ],
    date: '2026-11-23',
    competencies: [{ text: 'Welcome and greet guests (TESDA FBS NC II, Core 2, LO 1)', code: '' }],
    difficulty: 'Application in role play',
    quiz: 'Quick quiz', quizMinutes: 10,
    terms: [
      ['Greeting', 'Welcoming the guest within 30 seconds, with a smile and eye contact.', '"Magandang gabi po! Welcome to Kusina ni Lola."', 'fbo-welcome-guest', 'An attendant greeting guests at the door'],
      ['Escorting', 'Walking a little ahead of the guests, at their pace, to their table.', 'Carry the menus on your left arm.', 'fbo-welcome-guest', 'An attendant leading guests'],
      ['Seating', 'Pulling out the chair and pushing it in gently as the guest sits; ladies and elders first.', 'Lola is seated first.', 'fbo-seating-chair', 'An attendant pulling out a chair'],
      ['Presenting the menu', 'Handing each guest an open menu from the right, ladies and elders first.', '"Here is our menu; today\'s special is sinigang na hipon."', 'fbo-menu-card', 'A menu card with prices in pesos'],
      ['Walk-in', 'A guest who comes without a reservation.', '"Good evening po! How many are you tonight?"', 'fbo-welcome-guest', 'An attendant greeting guests who walk in'],
    ],
    notes: [
      { head: 'The welcome in five steps', text: [
        '(1) Greet the guests within 30 seconds of their arrival, with a smile and the time of day. (2) Ask for the reservation name, or the number of persons for a walk-in. (3) Escort them to the table, a little ahead, at their pace. (4) Seat them: pull out the chair, ladies and elders first. (5) Present the menu open, from the right, and pour water.',
      ], pic: ['fbo-welcome-guest', 'Greeting guests at the door'] },
      { head: 'Seating the guests', text: [
        'Give a party a table that fits: a couple does not take a table for eight. In {{figref:fbo-seating-chair}} the attendant pulls the chair with both hands and pushes it in as the guest bends to sit.',
      ], pic: ['fbo-seating-chair', 'Pulling out the chair for a guest'] },
      { head: 'A table for every guest', text: [
        'Ask, do not guess: "May I help you to your table?" Offer a high chair for a baby. For a guest in a wheelchair or on crutches, choose a table reached by a clear, level route, with room to move around it, away from the kitchen door, the side station and the busy aisles. Take one chair away so the wheelchair fits at the table, and find a safe place for crutches or a cane within the guest\'s reach.',
        'Walk at the guest\'s pace and help only as much as the guest wants.',
      ] },
    ],
    activity: {
      title: 'Welcome role play',
      picture: 'fbo-seating-chair', caption: 'Seat elders and ladies first',
      group: 4,
      directions: 'In groups of four, act out the three situations. One learner is the attendant; the others are guests. Change the attendant for each situation.',
      materials: ['a desk and four chairs from the classroom', 'menu cards', 'a water pitcher and glasses', 'the situation cards'],
      steps: [
        'Situation 1: the Reyes family arrives for their reservation at 7:30 p.m.',
        'Situation 2: a walk-in couple asks for a table for two.',
        'Situation 3: Mrs. Cruz arrives in a wheelchair with her daughter; give a table she can reach and move at.',
        'After each situation, the guests score the attendant with the rubric.',
      ],
      rubric: [
        ['Greeting', 3, 'Within 30 seconds, smiling, with the time of day'],
        ['Escorting and seating', 4, 'Walks ahead at the guests\' pace; chairs pulled, elders first'],
        ['Menu and water', 3, 'Menu opened, from the right; water poured'],
        ['Care for the guest', 5, 'Clear, level route; room for the wheelchair; help offered, not forced'],
      ],
    },
    assignment: 'Draw your classroom as a dining room with four tables. Mark the route and the table you would give a guest in a wheelchair, and write two sentences on why.',
    resources: ['TESDA Training Regulations, Food and Beverage Services NC II', 'DepEd K to 12 TLE Food and Beverage Services Curriculum Guide'],
  });

  registerDeck({
    id: 'fbo-t2w3s1', subject: 'fbo', term: 2, week: 3, session: 1,
    title: lesson.title, label: 'Term 2 · Week 3 · Session 1',
    sections: [
      { id: 'open', title: 'Getting started', color: '#17484a' },
      { id: 'terms', title: 'Key terms', color: '#2a8fa6' },
      { id: 'learn', title: 'The welcome', color: '#b0703f' },
      { id: 'check', title: 'Check and practice', color: '#7c5fa8' },
      { id: 'close', title: 'Closing', color: '#4c8b57' },
    ],
    slides: [
      HT_KIT.opening(lesson, { background: 'background-dining-room', art: 'left' }),
      HT_KIT.intentions(lesson),
      {
        section: 'open', title: 'The first minute', background: 'background-dining-room', art: 'right',
        notes: ['Ask: Think of a restaurant where you felt welcome. What did the staff do?', 'The answers usually are: a smile, being noticed at once, being called by name.'],
        html: () => `<p class="lead">The first minute tells a guest how welcome they are.</p>${slideCallout('What made you feel welcome the last time you ate out?', { kind: 'ask', iconName: 'circle-question', step: 1 })}`,
      },
      ...HT_KIT.termSlides(lesson),
      {
        section: 'learn', title: 'The welcome in five steps',
        notes: ['Say: Greet, ask, escort, seat, present.', 'Do: Act each step with a learner as the guest.', 'TESDA: FBS NC II, Core 2, LO 1: welcome and greet guests.'],
        html: () => slidePath([
          ['hand', 'Greet'], ['circle-question', 'Ask the name'], ['person-walking', 'Escort'],
          ['couch', 'Seat'], ['book-open', 'Present the menu'],
        ]),
      },
      {
        section: 'learn', title: 'Who sits first?',
        notes: ['Ask: Lola, a mother, a boy of ten and the father arrive. Whom do you seat first?', 'Answer: Lola, then the mother.'],
        html: () => slideWith(slidePoints([['star', 'Elders first'], ['users', 'Then the ladies'], ['couch', 'Pull with both hands']]),
          'fbo-seating-chair', { alt: 'An attendant pulling out a chair', effect: 'frame' }),
      },
      {
        section: 'learn', title: 'A table for Mrs. Cruz',
        notes: ['Ask: Mrs. Cruz comes in a wheelchair. Which table would you give her?', 'Answer: The third: a level, clear way, room to move, away from the traffic.', 'Watch for: "near the door": the door and the kitchen door are the busiest paths in the room.'],
        html: () => slideMessage('At the door', '"Good evening po! A table for two, please. My mother uses a wheelchair."', { iconName: 'comments' })
          + slideVerdicts([
            ['bad', 'ban', 'The table beside the kitchen door: it is free, but everyone passes there'],
            ['cut', 'triangle-exclamation', 'The window table up two steps: a lovely view she cannot reach'],
            ['good', 'circle-check', 'A table on a level, clear way, one chair taken away, room to move'],
          ]),
      },
      {
        section: 'check', title: 'Quick check: the menu', quiz: true,
        html: () => slideQuiz({
          question: 'From which side is the menu presented to a seated guest?',
          choices: ['From the left', 'From behind', 'From the right', 'It is left on the table'],
          answer: 2,
          explain: 'The menu is presented open, from the guest\'s right, ladies and elders first.',
        }),
      },
      {
        section: 'check', title: 'Role play: three situations',
        print: { doc: 'sheet-t2w3s1', label: 'Role play sheet' },
        notes: ['Do: Groups of four; change the attendant each time.', 'Watch for: attendants who walk too fast for Lola.'],
        html: () => slideBoard(slideTimer(25, 'Three situations'), slideFocus([
          ['The Reyes family', 'A reservation at 7:30 p.m.'], ['A walk-in couple', 'A table for two'], ['A long wait', 'Answer the LAST way'],
        ])),
      },
      HT_KIT.termsRecap(lesson),
      HT_KIT.exit(lesson, ['The five steps of the welcome: …', 'A guest in a wheelchair needs a table that …', 'Hospitality means …'], { doc: 'sheet-t2w3s1' }),
    ],
  });
})();
