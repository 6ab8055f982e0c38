/* Tourism Services, a Grade 12 TechPro elective taught in one term. */
(() => {
  const l = HT_KIT.lessons['tourism-t1w1s1'];
  const subject = {
    id: 'tourism', name: 'Tourism Services', short: 'Tourism', grade: 'Grade 12', cluster: 'Hospitality and Tourism', oneTerm: true,
    context: {
      teacher: 'Analyn R. Gonzales', position: 'Teacher I', section: 'Grade 12 - Luna (Tourism)', classSize: '30',
      checker: 'Ricardo M. Dela Cruz', checkerPosition: 'Master Teacher I', approver: 'Elena S. Bautista', approverPosition: 'Principal II',
      standard: 'The learner demonstrates an understanding of the concepts and principles of welcoming and guiding tourists.',
      performance: 'The learner conducts a welcome talk and guides a group through an itinerary according to industry standards.',
      resources: ['TESDA Training Regulations, Tour Guiding Services NC II'],
      time: '2:30 to 4:00 p.m.',
      // DepEd issues no Teacher's Guide or Learner's Materials for this subject; the log says so rather than leave a blank.
      references: { tg: 'None issued for this subject', lm: 'None issued for this subject', textbook: 'None', portal: 'None' },
    },
    terms: [{ term: 1, weeks: [
      { week: 1, title: 'Welcoming tourists', cover: 'tourism-t1-w01', picture: 'tr-welcome-sign', competencies: ['Conduct the welcome talk'],
        sessions: [{ n: 1, title: l.title, unit: l.unit, deck: l.unit, focus: l.focus, plan: { intentions: l.intentions, flow: l.flow, difficulty: l.difficulty } }] },
      { week: 2, title: 'Guiding on the tour', status: 'Coming', competencies: ['Guide tourists through the itinerary'], sessions: [] },
    ] }],
    competency(term, week) {
      const wk = subject.terms[0].weeks.find((w) => w.week === week);
      return wk ? wk.competencies.join('; ') : '';
    },
    docs: () => HT_DOCS.list(subject),
  };
  registerSubject(subject);
})();
