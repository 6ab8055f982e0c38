/* Food and Beverage Services, Grade 11: the subject, its Term 2 plan and its documents. */
(() => {
  const session = (unit, n, title, focus) => {
    const lesson = HT_KIT.lessons[unit];
    const record = { n, title: lesson ? lesson.title : title, unit, deck: unit, focus: lesson ? lesson.focus : focus };
    if (lesson) record.plan = { intentions: lesson.intentions, flow: lesson.flow, difficulty: lesson.difficulty };
    return record;
  };
  const coming = (week, title, competencies) => ({ week, title, competencies, status: 'Coming', sessions: [] });

  const subject = {
    id: 'fbo',
    name: 'Food and Beverage Services',
    short: 'FBO',
    grade: 'Grade 11',
    cluster: 'Hospitality and Tourism',
    source: 'Budget of Work',
    context: {
      teacher: 'Maria Theresa D. Villanueva',
      position: 'Teacher II',
      section: 'Grade 11 - Rizal (TechPro H&T)',
      classSize: '36',
      checker: 'Ricardo M. Dela Cruz',
      checkerPosition: 'Master Teacher I',
      approver: 'Elena S. Bautista',
      approverPosition: 'Principal II',
      standard: 'The learner demonstrates an understanding of the concepts and principles of preparing the dining room for service, setting tables, taking reservations, welcoming guests and taking food and beverage orders.',
      performance: 'The learner independently prepares the dining room for service, sets tables and welcomes guests and takes their orders according to industry standards (TESDA Food and Beverage Services NC II).',
      resources: ['TESDA Training Regulations, Food and Beverage Services NC II', 'DepEd K to 12 TLE Food and Beverage Services Curriculum Guide'],
      time: '1:00 to 2:30 p.m.',
      // DepEd issues no Teacher's Guide or Learner's Materials for this subject; the log says so rather than leave a blank.
      references: { tg: 'None issued for this subject', lm: 'None issued for this subject', textbook: 'None', portal: 'None' },
    },
    terms: [
      { term: 1, weeks: [] },
      {
        term: 2,
        weeks: [
          {
            week: 1, title: 'Preparing the dining room for service', module: 1, cover: 'fbo-t2-w01', picture: 'fbo-dining-room',
            competencies: ['Prepare the dining room or restaurant area for service', 'Set up the side station and tables according to the type of service', 'Set the mood/ambiance of the dining area'],
            sessions: [
              session('fbo-t2w1s1', 1, 'Mise en place in the dining room'),
              session('fbo-t2w1s2', 2, 'Table set-up and covers'),
              { n: 3, title: 'Setting the mood of the dining area', unit: 'fbo-t2w1s3', deck: 'fbo-t2w1s3',
                focus: 'Lights, air, music and a tidy room that suit the meal and the guests.',
                planned: { teach: 'Checking the lights, the temperature, the music and the look of the room before the doors open, and keeping them right during service (TESDA FBS NC II, Core 1, LO 4).' } },
            ],
          },
          {
            week: 2, title: 'Napkin folds and table reservations', module: 2, cover: 'fbo-t2-w02', picture: 'fbo-napkin-mitre',
            competencies: ['Fold napkins according to the establishment\'s standard', 'Take table reservations'],
            sessions: [
              session('fbo-t2w2s1', 1, 'Napkin folds for the dining table'),
              session('fbo-t2w2s2', 2, 'Taking table reservations'),
            ],
          },
          {
            week: 3, title: 'Welcoming guests and taking orders', cover: 'fbo-t2-w03',
            competencies: ['Welcome and greet guests', 'Take food and beverage orders'],
            sessions: [
              session('fbo-t2w3s1', 1, 'Welcoming and seating guests'),
              session('fbo-t2w3s2', 2, 'Taking food and beverage orders'),
              { n: 3, title: 'From the order slip to the kitchen', unit: 'fbo-t2w3s3', deck: 'fbo-t2w3s3',
                focus: 'Relaying orders to the kitchen and the bar, and timing the courses.',
                planned: { teach: 'How the kitchen order ticket (KOT) goes to the kitchen and the beverage order slip to the bar, and how courses are timed for a table.' } },
            ],
          },
          coming(4, 'Serving food and beverages', ['Serve food orders from the correct side', 'Serve beverages and clear the table']),
          coming(5, 'Safety and sanitation in the dining room', ['Practice occupational safety and health procedures', 'Keep food and service areas sanitary']),
          coming(6, 'Handling guest concerns', ['Receive and handle guest concerns and complaints']),
          coming(7, 'Promoting food and beverage products', ['Know the product', 'Undertake suggestive selling']),
          coming(8, 'Room service', ['Take and set up room service orders']),
        ],
      },
      { term: 3, weeks: [] },
    ],
    competency(term, week) {
      const period = subject.terms.find((p) => p.term === term);
      const wk = period && period.weeks.find((w) => w.week === week);
      return wk && wk.competencies ? wk.competencies.join('; ') : '';
    },
    docs: () => HT_DOCS.list(subject),
  };
  registerSubject(subject);
})();
