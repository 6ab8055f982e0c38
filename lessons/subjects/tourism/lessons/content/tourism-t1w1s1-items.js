/* Questions of Tourism Services, Grade 12, Week 1, Session 1: the welcome talk. */
registerItems({
  subject: 'tourism', unit: 'tourism-t1w1s1', quiz: 'Exit ticket',
  items: [
    { idea: 'meeting-point', type: 'mc', level: 'understand', versions: [
      { seen: true, stem: 'The bus stops at the Chocolate Hills viewing deck. What does the guide tell the guests before they get off?', choices: ['The history of the bus company', 'The prices at the souvenir shop', 'Where to meet and what time to be back', 'The driver\'s home town'], key: 'C', why: 'The meeting point and the time keep the group together and on time.' },
      { stem: 'Why are times in the itinerary given with a.m. or p.m.?', choices: ['It is shorter', 'The bus needs it', 'It is the law', 'So no guest mistakes the time'], key: 'D', why: 'a.m. and p.m. remove doubt.' },
    ] },
    { idea: 'welcome-first', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'The group has just boarded the bus. Which part of the welcome talk comes first?', choices: ['The greeting', 'The safety rules', 'The questions', 'The itinerary'], key: 'A', why: 'Greet the group first, then introduce yourself and the driver.' },
    ] },
    { idea: 'itinerary-time', type: 'mc', level: 'apply', versions: [
      { seen: true, stem: 'Which line of the itinerary is written so that no guest mistakes the time?', choices: ['Loboc River lunch cruise: 12', 'Loboc River lunch cruise: around lunch', 'Loboc River lunch cruise: after the hills', 'Loboc River lunch cruise: 12:00 noon to 1:00 p.m.'], key: 'D', why: 'Times are given in full, with noon, a.m. or p.m.' },
    ] },
    { idea: 'welcome-parts', type: 'short', level: 'remember', points: 2, versions: [
      { seen: true, stem: 'Name the five parts of a welcome talk.', guide: 'Greeting, introductions, itinerary, safety rules and meeting point, questions. Two points for all five in order; one point for three or four.' },
    ] },
    { idea: 'welcome-task', type: 'task', level: 'create', points: 10, lines: 0, versions: [
      { stem: 'Deliver a two-minute welcome talk for the Bohol day tour.', rubric: [['Content', 5, 'All five parts'], ['Delivery', 3, 'Clear and friendly'], ['Time', 2, 'Within two minutes']] },
    ] },
  ],
});
