/* FBO Term 2, Week 2, Session 2: taking table reservations. */
(() => {
  const lesson = HT_KIT.lesson({
    subject: 'fbo', term: 2, week: 2, n: 2, unit: 'fbo-t2w2s2',
    title: 'Taking table reservations',
    focus: 'Taking a reservation by phone or message with all seven details, read back to the guest.',
    intentions: {
      cognitive: 'list the seven details of a complete reservation',
      psychomotor: 'fill in a reservation form from a phone call and read it back',
      affective: 'show courtesy and patience to every caller, in English or Filipino',
    },
    flow: [
      [0, 5, 'Review', 'Asks which napkin fold suits tonight\'s anniversary dinner, and why.', 'Expected answer: "The bishop\'s mitre or the fan: a showy fold for a special dinner."'],
      [5, 10, 'Purpose', 'Shows a text message asking for a table and asks what is missing before the table can be kept.', 'Expected answer: "The date, the number of persons, a.m. or p.m. with the time, the guest\'s full name and the contact number."'],
      [10, 20, 'Examples', 'Shows the key terms with their pictures: reservation, reservation form, pax, reading back, no-show.', 'Give an example of each from a family celebration.'],
      [20, 32, 'Discussion', 'Explains the seven details of a reservation and the telephone script, from the greeting to the thanks.', 'Count the seven details on their fingers and read the script aloud with a seatmate.'],
      [32, 40, 'Practice', 'Takes a sample call with a volunteer caller and fills in the form on the board, reading it back.', 'Listen for each detail and say which one the attendant has not yet asked.'],
      [40, 64, 'Mastery', 'Runs the role play in pairs, three calls each, and checks the forms with the rubric.', 'Take three reservations from the role cards, fill in a form for each and read it back.'],
      [64, 70, 'Application', 'Asks how they would reserve a table for a family celebration, and what they would tell the restaurant.', 'Expected answer: "Our name, contact number, the date with the day, the time with a.m. or p.m., the pax and any request, such as a cake."'],
      [70, 77, 'Generalization', 'Asks why a reservation is a promise and why every detail matters.', 'Expected answer: "The guest counts on the table; a missing detail means a wrong table, a wrong day or no way to call."'],
      [77, 87, 'Evaluation', 'Gives the quick quiz of five items.', 'Answer the quiz alone, then hand in the papers.'],
      [87, 90, 'Assignment', 'Gives the exit slip (3 minutes) and the assignment.', 'Answer the exit slip on a one-fourth sheet of paper, hand it in at the door and copy the assignment.'],
    ],
    date: '2026-11-18',
    competencies: [{ text: 'Take table reservations (TESDA FBS NC II, Core 1, LO 1)', code: '' }],
    difficulty: 'Application in role play',
    quiz: 'Quick quiz', quizMinutes: 10,
    terms: [
      ['Reservation', 'A table kept for a guest at an agreed date and time.', 'A table for 6 on Saturday at 7:30 p.m.', 'fbo-reserved-sign', 'A reserved sign on a table'],
      ['Reservation form', 'The form or book in which every reservation is written, with the seven details.', 'Kept at the reception stand.', 'fbo-reservation-form', 'A reservation form'],
      ['Pax', 'The number of persons in a party.', 'A family of five is 5 pax.', 'fbo-pax', 'A table of five guests'],
      ['Reading back', 'Repeating every detail to the caller to confirm it.', '"Mr. Jose Reyes, 0917 555 0142: a table for 5 on Saturday, November 21, at 7:30 p.m., with a birthday cake. Is that right, sir?"', 'fbo-phone-call', 'An attendant on the phone'],
      ['No-show', 'A guest who reserved and never came, and never called to cancel.', 'A guest 20 minutes late is late, not a no-show; how long a table is held is the house\'s rule.', 'fbo-reserved-sign', 'A reserved table, still empty'],
    ],
    notes: [
      { head: 'The seven details', text: [
        'Every reservation has seven details: (1) the guest\'s name; (2) the contact number; (3) the date; (4) the time; (5) the number of persons (pax); (6) special requests such as a birthday cake, a high chair or a wheelchair; and (7) the name of the staff who took it.',
        'A reservation missing one detail is a problem waiting: without the number, the restaurant cannot call when the table is ready; without the pax, the table may be too small.',
      ], pic: ['fbo-reservation-form', 'A reservation form with its seven details'] },
      { head: 'The telephone script', text: [
        'Answer within three rings: "Good afternoon, Kusina ni Lola, this is Ana speaking. How may I help you?" Take the details in order, write them at once, read them back, state the house\'s holding policy (at Kusina ni Lola: "We hold the table for 15 minutes after the time"; another restaurant may hold it longer), and thank the caller by name.',
        'Times are written with a.m. or p.m. ("7:30 p.m."), never "7:30" alone, and the date in full with the day ("Saturday, November 21, 2026").',
      ], pic: ['fbo-phone-call', 'Taking a reservation by phone'] },
    ],
    activity: {
      title: 'Reservation role play',
      picture: 'fbo-reservation-form', caption: 'Fill in one form for every call',
      group: 2,
      directions: 'In pairs, one learner is the caller and reads a role card; the other takes the reservation on the form and reads it back. Change roles after each call.',
      materials: ['the learners\' sheet, its form ruled for three calls', 'one set of role cards per pair', 'a pen', 'a toy phone, or a cellphone with the sound off, per pair'],
      steps: [
        'Greet the caller with the restaurant\'s name and your name.',
        'Ask for the date, the time and the number of persons first: check that a table is free.',
        'Take the name, the contact number and any special request.',
        'Read all the details back to the caller.',
        'State the house\'s holding policy (15 minutes at Kusina ni Lola) and thank the caller by name.',
        'Sign the form with your name as the staff who took it.',
      ],
      record: { head: 'Reservation form', cols: ['Name', 'Contact no.', 'Date', 'Time', 'Pax', 'Requests', 'Taken by'], rows: 3 },
      rubric: [
        ['Complete details', 7, 'All seven details written, one point each'],
        ['Reading back', 3, 'Every detail read back and confirmed'],
        ['Courtesy', 3, 'Greeting, name, polite words, thanks by name'],
        ['Legibility', 2, 'Another attendant can read the form'],
      ],
    },
    cards: {
      title: 'Caller role cards',
      directions: 'Cut out the cards. The caller reads one card and answers only what the attendant asks.',
      items: [
        ['Mr. Jose Reyes', 'Saturday, November 21, 2026, 7:30 p.m., 5 pax, 0917 555 0142, a birthday cake'],
        ['Ms. Liza Santos', 'Sunday, November 22, 2026, 12:00 noon, 8 pax, 0998 555 0177, a high chair'],
        ['Dr. Ramon Aquino', 'Friday, November 20, 2026, 6:00 p.m., 2 pax, 0920 555 0108, a quiet corner'],
        ['Mrs. Nena Cruz', 'Wednesday, November 25, 2026, 11:30 a.m., 12 pax, 0905 555 0131, a wheelchair'],
        ['Mr. Paolo Lim', 'Thursday, November 26, 2026, 8:00 p.m., 4 pax, 0915 555 0166, no request'],
        ['Ms. Carla Mendoza', 'Tuesday, November 24, 2026, 7:00 p.m., 3 pax, 0933 555 0199, vegetarian dishes'],
      ],
    },
    assignment: 'Role-play a reservation call at home: a family member is the caller and you take the reservation on a form you draw, then read it back. Bring the filled form to class. Do not call a real restaurant: a reservation you do not keep costs it a table.',
    resources: ['TESDA Training Regulations, Food and Beverage Services NC II', 'DepEd K to 12 TLE Food and Beverage Services Curriculum Guide'],
  });

  registerDeck({
    id: 'fbo-t2w2s2', subject: 'fbo', term: 2, week: 2, session: 2,
    title: lesson.title, label: 'Term 2 · Week 2 · Session 2',
    sections: [
      { id: 'open', title: 'Getting started', color: '#17484a' },
      { id: 'terms', title: 'Key terms', color: '#2a8fa6' },
      { id: 'learn', title: 'The reservation', color: '#b0703f' },
      { id: 'check', title: 'Check and practice', color: '#7c5fa8' },
      { id: 'close', title: 'Closing', color: '#4c8b57' },
    ],
    slides: [
      HT_KIT.opening(lesson, { background: 'background-dining-room' }),
      HT_KIT.intentions(lesson),
      {
        section: 'open', title: 'A message comes in',
        notes: ['Ask: Can we keep a table with this message?', 'Answer: Not yet: no date, no number of persons (pax), no a.m. or p.m. with the time, no full name, no contact number.'],
        html: () => slideMessage('A text', 'Hi po! Can we reserve a table for my lola\'s birthday? 7:30 po. Thanks!', { iconName: 'mobile-screen' })
          + slideCallout('What is missing?', { kind: 'ask', iconName: 'circle-question', step: 1 }),
      },
      ...HT_KIT.termSlides(lesson),
      {
        section: 'learn', title: 'The seven details',
        notes: ['Say: Seven details, every time.', 'Do: Learners count on their fingers as each appears.', 'TESDA: FBS NC II, Core 1, LO 1: take table reservations.'],
        html: () => `<ol class="seven">${['Name', 'Contact number', 'Date', 'Time', 'Pax', 'Special requests', 'Taken by'].map((d, i) => `<li ${slideBuild({ step: i + 1 })}>${d}</li>`).join('')}</ol>`,
      },
      {
        section: 'learn', title: 'The form, filled in',
        notes: ['Ask: Which detail is still missing?', 'Answer: The contact number.', 'Watch for: times written without a.m. or p.m.'],
        // All seven details stay on one form, so the record takes the smaller size.
        html: () => slideBeside('<div class="long">' + slideRecord([
          ['Name', 'Mr. Jose Reyes'], ['Contact no.', null, 0], ['Date', 'Saturday, November 21, 2026'], ['Time', '7:30 p.m.'],
          ['Pax', '5'], ['Requests', 'Birthday cake', 1], ['Taken by', 'Ana'],
        ]) + '</div>', slidePicture('fbo-reservation-form', { alt: 'A reservation form', effect: 'soft' }), { ratio: [1.7, 1] }),
      },
      {
        section: 'learn', title: 'Answering the call',
        notes: ['Say: Smile when you answer: the caller hears it.', 'Do: Two learners read the script aloud.'],
        html: () => slidePanels([
          ['phone', 'Answer in 3 rings'], ['pen-to-square', 'Write as you listen'],
          ['rotate', 'Read it back'], ['circle-check', 'Thank by name'],
        ]),
      },
      {
        section: 'check', title: 'Quick check: the time', quiz: true,
        html: () => slideQuiz({
          question: 'A caller says "seven-thirty tonight". How is it written on the form?',
          choices: ['7:30', '7:30 p.m.', '19:30 a.m.', 'Tonight'],
          answer: 1,
          explain: slideLong('Write a.m. or p.m.: "7:30" alone could be morning or evening.'),
        }),
      },
      {
        section: 'check', title: 'Role play',
        print: { doc: 'cards-t2w2s2', label: 'Caller role cards' },
        notes: ['Do: Hand out three forms and one set of role cards per pair.', 'Watch for: attendants who forget to read back.'],
        html: () => slideBoard(slideTimer(24, 'Three calls each'), slideCaps(['Caller: read your card.', 'Attendant: fill in the form.', 'Read it back, then change roles.'])),
      },
      HT_KIT.termsRecap(lesson),
      HT_KIT.exit(lesson, ['The seven details are …', 'I read back because …', 'A polite phrase I will use: …'], { doc: 'sheet-t2w2s2' }),
    ],
  });
})();
