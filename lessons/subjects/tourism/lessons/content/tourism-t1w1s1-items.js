/* Questions of Tourism Services, Grade 12, Week 1, Session 1: the welcome talk. */
registerItems({
  subject: 'tourism', unit: 'tourism-t1w1s1', quiz: 'Exit ticket',
  items: [
    { idea: 'meeting-point', type: 'mc', level: 'understand', versions: [
      { seen: true, stem: 'What must guests know before they leave the bus at each stop?', choices: ['The guide\'s age', 'The meeting point and the time to be back', 'The price of the tour', 'The driver\'s name'], key: 'B', why: 'It keeps the group together and on time.' },
      { stem: 'Why are times in the itinerary given with a.m. or p.m.?', choices: ['It is shorter', 'So no guest mistakes the time', 'The bus needs it', 'It is the law'], key: 'B', why: 'a.m. and p.m. remove doubt.' },
    ] },
    { idea: 'welcome-parts', type: 'short', level: 'remember', versions: [
      { seen: true, stem: 'Name the five parts of a welcome talk.', guide: 'Greeting, introductions, itinerary, safety rules and meeting point, questions.' },
    ] },
    { idea: 'welcome-task', type: 'task', level: 'create', points: 10, lines: 0, versions: [
      { stem: 'Deliver a two-minute welcome talk for the Bohol day tour.', rubric: [['Content', 5, 'All five parts'], ['Delivery', 3, 'Clear and friendly'], ['Time', 2, 'Within two minutes']] },
    ] },
  ],
});
