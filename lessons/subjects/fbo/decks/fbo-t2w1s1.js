/* FBO Term 2, Week 1, Session 1: mise en place in the dining room. */
(() => {
  const lesson = HT_KIT.lesson({
    subject: 'fbo', term: 2, week: 1, n: 1, unit: 'fbo-t2w1s1',
    title: 'Mise en place in the dining room',
    focus: 'Getting the dining room, the side station and the tables ready before the doors open.',
    intentions: {
      cognitive: 'list the tasks of dining-room mise en place in their proper order',
      psychomotor: 'polish glasses and cutlery safely, then stock a side station with them',
      affective: 'value a clean and safe dining area as part of caring for guests and co-workers',
    },
    // The teacher's step, then what the learners do and answer.
    flow: [
      [0, 5, 'Review', 'Asks what a food and beverage service attendant (waiter) does in a restaurant.', 'Name tasks they have seen: "takes the order", "serves the food", "clears the table".'],
      [5, 10, 'Purpose', 'Shows the empty dining room: it is 9:30 and the doors open at 11:00. Asks what must be ready before the first guest walks in.', 'List clean tables, chairs in line, cloths, polished glasses and filled condiments; the teacher keeps the list on the board.'],
      [10, 20, 'Examples', 'Shows the key terms with their pictures: mise en place, side station, polishing, cruet set, crease.', 'Read each term, give its meaning and an example from home or a carinderia.'],
      [20, 32, 'Discussion', 'Explains the order of mise en place: clean, arrange, lay the cloths, polish, stock the side station with the clean pieces, fill the cruets, make the final check.', 'Put the mise en place cards in order in their groups. Expected answer: cleaning first, the final check last.'],
      [32, 40, 'Practice', 'Shows polishing over hot water with a clean, dry polishing cloth: the glass held by its stem, cutlery by the handle.', 'Two volunteers polish a glass and a spoon at the front; the class says what they did right. Expected answer: "Held by the stem; the wiping cloth was not used."'],
      [40, 62, 'Mastery', 'Side station relay: gives each group its sheet and checks each station with the rubric.', 'Wipe the station, polish six glasses and six sets of cutlery, then stock the side station with the clean pieces.'],
      [62, 70, 'Application', 'Asks how the same order works in a school canteen or at a family party at home.', 'Say what they would do first and last at home: "Wipe the table first, set the plates, then put the clean glasses out."'],
      [70, 76, 'Generalization', 'Asks why the order matters.', 'Expected answer: "Dust falls on what is already set, and only clean, polished pieces go into the side station."'],
      [76, 86, 'Evaluation', 'Gives the quick quiz of five items.', 'Answer the quiz alone, then hand in the papers.'],
      [86, 90, 'Assignment', 'Gives the exit slip (3 minutes) and the assignment.', 'Answer the exit slip on a one-fourth sheet of paper, hand it in at the door and copy the assignment.'],
    ],
    date: '2026-11-09',
    // Codes go in as the curriculum guide prints them; none is written here without one.
    competencies: [{ text: 'Prepare service stations and equipment (TESDA FBS NC II, Core 1, LO 2)', code: '' }],
    difficulty: 'Introductory: first contact with the dining room',
    quiz: 'Quick quiz', quizMinutes: 10,
    terms: [
      ['Mise en place', 'Everything in its place: the dining room made ready before service.', 'Tables wiped, cloths laid and glasses polished before 11:00.', 'fbo-dining-room', 'A dining room set for service'],
      ['Side station', 'The waiter\'s cabinet of spare cutlery, plates, napkins and condiments near the tables.', 'You fetch a clean spoon there, not from the kitchen.', 'fbo-side-station', 'A side station with stacked plates and cutlery'],
      ['Polishing', 'Wiping glasses and cutlery with a clean, dry cloth over hot water until they shine.', 'A glass is held by its stem, never by the rim.', 'fbo-glass-polish', 'Hands polishing a wine glass over steam'],
      ['Cruet set', 'The condiments set on each table: salt, pepper and, here, patis, toyo and sukang Iloko.', 'Fill it to three quarters and wipe the necks.', 'fbo-condiments', 'A cruet set of salt, pepper and sauces'],
      ['Crease', 'The fold line of a tablecloth, laid to run down the middle of the table.', 'The center crease points at the door.', 'fbo-tablecloth', 'A tablecloth laid with its crease in the middle'],
    ],
    notes: [
      { head: 'What mise en place means', text: [
        'Mise en place (say "meez-on-plas") is French for "everything in its place". In the dining room it is all the work done before service so that, once guests arrive, attendants only serve.',
        'A restaurant that opens at 11:00 starts its mise en place at about 9:30. A carinderia does the same on a smaller scale: the rice is cooked, the ulam is in the display, the spoons are washed before the first tricycle driver sits down.',
      ], pic: ['fbo-dining-room', 'A dining room after mise en place: clean tables, cloths laid, chairs in line'] },
      { head: 'The order of the work', text: [
        'Work from top to bottom and from dirty to clean: (1) dust and clean, sweep and mop; (2) arrange tables and chairs; (3) lay the cloths, the crease down the middle; (4) polish glasses and cutlery; (5) stock the side station with the clean pieces; (6) fill and wipe the cruet sets; (7) make a final check of lights, air-conditioning and music.',
        'Cleaning comes first because dust falls. Polishing comes before the side station is stocked, so that only clean, polished pieces go into it.',
      ] },
      { head: 'The side station', text: [
        'Each side station serves four to six tables. It holds what the attendant needs during service: spare cutlery in a lined tray, B&amp;B plates, napkins, the menu cards, order pads, a water pitcher, condiments (spare cruets, sauces, sugar), trays and a service cloth.',
        'Stock it to the same plan every day, so any attendant can find a spoon in the dark. The side station in {{figref:fbo-side-station}} has plates below and cutlery on top.',
      ], pic: ['fbo-side-station', 'A side station stocked for service'] },
      { head: 'Polishing safely', text: [
        'Hold a glass by its stem or base over a bowl of hot water, let the steam fog it, then wipe it with a clean, dry, lint-free cloth. Hold cutlery by the handle with the cloth, never with bare fingers on the part that touches food.',
        'The polishing cloth is kept for polishing. The wiping cloth that cleaned the tables never touches a glass or a fork: it carries the dirt and germs of the tables to what the guest puts in the mouth.',
        'A chipped or cracked glass is taken out of service at once: it cuts lips and hands.',
      ], pic: ['fbo-glass-polish', 'Polishing a glass over steam, held by the stem'] },
    ],
    safety: 'Wet floors are mopped before the guests arrive and marked with a sign while wet. Chipped glasses go in the breakage box, not the bin. The dining room\'s first-aid kit, kept where every attendant can reach it, is checked every Monday.',
    activity: {
      title: 'Side station relay',
      picture: 'fbo-side-station', caption: 'The side station your group will stock',
      directions: 'In your group, stock a side station from the list, then polish six glasses and six sets of cutlery. Your teacher checks your station with the rubric.',
      materials: ['a table or cabinet as the side station', 'six glasses', 'six forks, six knives and six spoons from the laboratory', 'two clean, dry polishing cloths (old cotton shirts will do)', 'a basin of hot water from the laboratory kettle', 'napkins, a water pitcher, a tray, order pads'],
      steps: [
        'Wipe the side station top and shelves with a damp cloth, then dry it.',
        'Polish the glasses over hot water, holding each by the stem.',
        'Polish the cutlery, holding each piece in the cloth by its handle.',
        'Put plates and trays on the lower shelf, heaviest at the bottom.',
        'Line the cutlery tray with a napkin and sort the polished forks, knives and spoons into it.',
        'Set the napkins, order pads and pitcher on top, then call your teacher.',
      ],
      alt: 'Draw the side station on the back of this sheet and label each shelf; mime the polishing with a dry cup.',
      rubric: [
        ['Order of work', 4, 'Cleaned first, polished second, stocked last'],
        ['Side station plan', 4, 'Every item in its place; heavy items below'],
        ['Polishing', 4, 'Glasses held by the stem; no fingermarks; no lint'],
        ['Safety and teamwork', 3, 'No broken glass; dry floor; every member had a task'],
      ],
    },
    cards: {
      title: 'Mise en place, in order',
      directions: 'Cut out the cards. Shuffle them, then lay them out in the order the work is done.',
      items: [
        ['Dust and clean', 'Top to bottom'], ['Sweep and mop', 'Put up the wet-floor sign'],
        ['Arrange tables and chairs', 'Chairs in line'], ['Lay the tablecloths', 'Crease in the middle'],
        ['Polish glasses and cutlery', 'Over hot water'], ['Stock the side station', 'Clean pieces only; heavy below'],
        ['Fill the cruet sets', 'To three quarters'], ['Final check', 'Lights, aircon, music'],
      ],
    },
    assignment: 'Ask a relative or neighbor who works in a restaurant, a canteen or a carinderia what they do before opening. Write five of their tasks in order and mark each one as cleaning, setting or checking.',
    resources: ['TESDA Training Regulations, Food and Beverage Services NC II', 'DepEd K to 12 TLE Food and Beverage Services Curriculum Guide'],
  });

  const scene = 'fbo-dining-room';
  registerDeck({
    id: 'fbo-t2w1s1', subject: 'fbo', term: 2, week: 1, session: 1,
    title: lesson.title, label: 'Term 2 · Week 1 · Session 1',
    sections: [
      { id: 'open', title: 'Getting started', color: '#17484a' },
      { id: 'terms', title: 'Key terms', color: '#2a8fa6' },
      { id: 'learn', title: 'The work, in order', color: '#b0703f' },
      { id: 'check', title: 'Check and practice', color: '#7c5fa8' },
      { id: 'close', title: 'Closing', color: '#4c8b57' },
    ],
    slides: [
      HT_KIT.opening(lesson, { background: 'background-dining-room', art: 'right', notes: [
        'Say: Magandang araw! Today we work before the guests come.',
        'Do: Greet the class, check attendance, and ask two learners to open the windows.',
      ] }),
      HT_KIT.intentions(lesson, { notes: ['Say: Three things today: know the order, do the side station, keep it safe.'] }),
      {
        section: 'open', title: 'Doors open at 11:00', layout: 'scene',
        notes: [
          'Ask: It is 9:30. The restaurant opens at 11:00. What must be ready?',
          'Do: Write the class\'s answers on the board; keep them for the order slide.',
          'Answer: Clean room, tables and chairs in place, cloths, side station, polished glasses, condiments.',
        ],
        html: () => slideLook(scene, { alt: 'An empty dining room before service', bleed: true, crop: [0, 0, 1, 1] })
          + slideCaps(['9:30 in the morning. The doors open at 11:00.', 'What must be ready before the first guest walks in?', 'That work has a name: <b>mise en place</b>.'], { stack: true }),
      },
      ...HT_KIT.termSlides(lesson, { notes: {
        2: ['Say: The stem is the handle of the glass.', 'Watch for: learners who grip the bowl of the glass: fingermarks show at once.', 'TESDA: FBS NC II, Core 1, LO 2: prepare service stations and equipment.'],
      } }),
      {
        section: 'learn', title: 'The order of the work',
        notes: [
          'Say: Top to bottom, dirty to clean.',
          'Ask: Why do we clean before we lay the cloths?',
          'Answer: Dust falls: a cloth laid first gets dirty again.',
          'Do: Post this order as a checklist on the laboratory\'s side station.',
        ],
        html: () => slidePath([
          ['broom', 'Clean'], ['couch', 'Tables and chairs'], ['table-cells', 'Cloths'],
          ['star', 'Polish'], ['boxes-stacked', 'Side station'], ['check-double', 'Final check'],
        ]),
      },
      {
        section: 'learn', title: 'What the side station holds',
        notes: ['Say: One side station for four to six tables.', 'Do: Point to the real side station of the laboratory as each item appears.'],
        html: () => slideChips([
          ['icon:utensils', 'Spare cutlery'], ['icon:circle-dot', 'B&amp;B plates'],
          ['icon:note-sticky', 'Order pads'], ['icon:droplet', 'Water pitcher'],
          ['icon:tag', 'Menu cards'], ['icon:layer-group', 'Napkins'], ['icon:kitchen-set', 'Condiments'],
        ], { columns: 4 }),
      },
      {
        section: 'learn', title: 'Polishing a glass',
        notes: [
          'Say: Steam, wipe, hold it up to the light.',
          'Do: Show it with a real glass while the rings appear.',
          'Watch for: twisting the stem against the bowl: the glass snaps.',
        ],
        html: () => slideLook('fbo-glass-polish', {
          alt: 'Hands polishing a glass',
          marks: [
            { ring: [0.5, 0.72, 0.1], step: 1 },
            { label: 'Hold the stem', at: [0.5, 0.9], kind: 'good', step: 1 },
            { ring: [0.5, 0.33, 0.18], step: 2, dim: false },
            { label: 'Wipe the bowl inside and out', at: [0.5, 0.08], kind: 'cut', step: 2, long: true },
          ],
        }),
      },
      {
        section: 'learn', title: 'Safe or not?',
        notes: ['Ask: Which of these would you stop at once?', 'Answer: The chipped glass and the wiping cloth on the glasses: both put the guest at risk.', 'Do: Ask one learner to show where the first-aid kit is kept in our laboratory: it has its own place, not the side station.'],
        html: () => slideVerdicts([
          ['good', 'circle-check', 'Mopping the floor before service and setting out the wet-floor sign'],
          ['bad', 'ban', 'Polishing glasses with the cloth used to wipe the tables'],
          ['bad', 'ban', 'Putting a chipped glass back on a guest\'s table'],
        ]),
      },
      {
        section: 'check', title: 'Quick check: the order', quiz: true,
        notes: ['Say: Hands up first, then I show the answer.'],
        html: () => slideQuiz({
          question: 'Which task comes <b>first</b> in dining-room mise en place?',
          choices: ['Polishing the glasses', 'Cleaning and dusting', 'Filling the cruet sets', 'Laying the tablecloths'],
          answer: 1,
          explain: 'Cleaning comes first because dust falls on whatever is already set.',
        }),
      },
      {
        section: 'check', title: 'Group work: side station relay',
        print: { doc: 'sheet-t2w1s1', label: 'Side station relay sheet' },
        notes: [
          'Do: Give each group a learners\' sheet, six glasses and two cloths. Start the timer.',
          'Watch for: groups that stock the station before the pieces are polished.',
          'TESDA: FBS NC II, Core 1, LO 2: prepare service stations and equipment.',
        ],
        html: () => slideBoard(slideTimer(20, 'Side station relay'), slidePoints([
          ['broom', 'Wipe the station'],
          ['star', 'Polish 6 glasses, 6 sets'],
          ['boxes-stacked', 'Stock it: heavy below'],
          ['hand', 'Call the teacher'],
        ], { steps: false })),
      },
      HT_KIT.termsRecap(lesson),
      HT_KIT.exit(lesson, ['Mise en place means …', 'The first task is … because …', 'One safety rule I will keep: …'], { doc: 'sheet-t2w1s1' }),
    ],
  });
})();
