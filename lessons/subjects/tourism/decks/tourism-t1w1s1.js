/* Tourism Services, Grade 12, Week 1, Session 1: welcoming a tour group. */
(() => {
  const lesson = HT_KIT.lesson({
    subject: 'tourism', term: 1, week: 1, n: 1, unit: 'tourism-t1w1s1',
    title: 'Welcoming a tour group',
    focus: 'The tour guide\'s first five minutes: greeting, introducing the day\'s itinerary and the safety rules.',
    intentions: {
      cognitive: 'list what a tour guide says in the welcome talk',
      psychomotor: 'deliver a two-minute welcome talk with the day\'s itinerary',
      affective: 'show pride in the local heritage and care for the guests\' safety',
    },
    flow: [
      [0, 5, 'Review', 'Asks where they have been a tourist and what the guide said first.', 'Expected answer: "Good morning, welcome! I am your guide today."'],
      [5, 10, 'Purpose', 'Asks what could go wrong on a tour if the guide says nothing at the start.', 'Expected answer: "Guests get lost, miss the bus or do not know the plan."'],
      [10, 18, 'Examples', 'Shows the key terms with their pictures: welcome talk, itinerary.', 'Read a day-tour itinerary and say the first stop and its time.'],
      [18, 28, 'Discussion', 'Explains the five parts of the welcome talk: greeting, names, itinerary, rules, questions.', 'Put the five parts in order and give a line for each.'],
      [28, 35, 'Practice', 'Gives a welcome talk for the Bohol day tour as a model.', 'Tick each part as they hear it and time the talk.'],
      [35, 62, 'Mastery', 'Has the groups prepare and deliver a two-minute welcome talk for the Bohol day tour; scores each with the rubric.', 'Write the talk, rehearse it and deliver it in two minutes with a small flag.'],
      [62, 70, 'Application', 'Asks how they would welcome visiting relatives on a tour of their own town during the fiesta.', 'Expected answer: "Greet them, give the plan with times, say where to meet if we get separated."'],
      [70, 77, 'Generalization', 'Asks what every welcome talk must give the guests.', 'Expected answer: "Who we are, the plan with times, the rules and the meeting point, and a chance to ask."'],
      [77, 87, 'Evaluation', 'Gives the exit ticket of four items.', 'Answer the exit ticket alone, then hand it in.'],
      [87, 90, 'Assignment', 'Gives the exit slip (3 minutes) and the assignment.', 'Answer the exit slip on a one-fourth sheet of paper, hand it in at the door and copy the assignment.'],
    ],
    date: '2026-08-04',
    competencies: [{ text: 'Conduct the welcome talk', code: '' }],
    difficulty: 'Application in role play',
    quiz: 'Exit ticket', quizMinutes: 10,
    terms: [
      ['Welcome talk', 'The guide\'s first talk to the group: greeting, names, the day\'s plan and the rules.', '"Mabuhay! I am Carlo, your guide today."', 'tr-tour-guide', 'A tour guide with a flag and guests'],
      ['Itinerary', 'The plan of a tour: places, times and meals, in order.', 'Chocolate Hills at 9:30 a.m.', 'tr-itinerary', 'A day-tour itinerary'],
    ],
    notes: [
      { head: 'The welcome talk', text: ['A welcome talk has five parts: greet the group ("Mabuhay!"); introduce yourself and the driver; give the itinerary with times; state the safety rules and the meeting point; invite questions.'], pic: ['tr-tour-guide', 'A guide giving the welcome talk'] },
      { head: 'The itinerary', text: ['Give times with a.m. and p.m. and name the meeting point after each stop. Guests remember the next stop and the time to be back.'], pic: ['tr-itinerary', 'A Bohol day tour'] },
    ],
    activity: {
      title: 'Our welcome talk',
      picture: 'tr-itinerary', caption: 'The day tour your group will present',
      directions: 'In your group, write and deliver a two-minute welcome talk for the Bohol day tour.',
      materials: ['the itinerary', 'a small flag or umbrella', 'a timer'],
      steps: ['Write the greeting and the introductions.', 'Give the itinerary with times.', 'State two safety rules and the meeting point.', 'Deliver the talk in two minutes.'],
      rubric: [['Content', 5, 'All five parts of the talk'], ['Delivery', 3, 'Clear, loud, friendly'], ['Time', 2, 'Within two minutes']],
    },
    assignment: 'Write a welcome talk for a tour of your own town or barangay, with three stops and their times.',
    resources: ['DepEd K to 12 TLE Tour Guiding Services Curriculum Guide', 'TESDA Training Regulations, Tour Guiding Services NC II'],
  });
  registerDeck({
    id: 'tourism-t1w1s1', subject: 'tourism', term: 1, week: 1, session: 1,
    title: lesson.title, label: 'Grade 12 · Week 1 · Session 1',
    sections: [{ id: 'open', title: 'Getting started', color: '#17484a' }, { id: 'terms', title: 'Key terms', color: '#2a8fa6' }, { id: 'check', title: 'Practice', color: '#7c5fa8' }, { id: 'close', title: 'Closing', color: '#4c8b57' }],
    slides: [
      HT_KIT.opening(lesson, { background: 'background-beach', art: 'right' }),
      ...HT_KIT.termSlides(lesson),
      {
        section: 'check', title: 'The welcome talk',
        notes: ['Say: Five parts, two minutes.', 'TESDA: Tour Guiding Services NC II: conduct the welcome talk.'],
        html: () => slidePath([['hand', 'Greet'], ['users', 'Names'], ['route', 'Itinerary'], ['shield-halved', 'Rules'], ['circle-question', 'Questions']]),
      },
      {
        section: 'check', title: 'Quick check: the meeting point', quiz: true,
        html: () => slideQuiz({ question: 'What must guests know before they leave the bus at each stop?', choices: ['The guide\'s age', 'The meeting point and the time to be back', 'The price of the tour', 'The driver\'s name'], answer: 1, explain: 'The meeting point and time keep the group together.', long: true }),
      },
      HT_KIT.exit(lesson, ['The five parts are …', 'The itinerary gives …', 'A rule I would say: …'], { doc: 'sheet-t1w1s1' }),
    ],
  });
})();
