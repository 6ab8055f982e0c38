/* Cookery (NC II), Grade 12, taught by quarter from the Curriculum Guide. */
(() => {
  const session = (unit, n) => {
    const l = HT_KIT.lessons[unit];
    return { n, title: l.title, unit, deck: unit, focus: l.focus, plan: { intentions: l.intentions, flow: l.flow, difficulty: l.difficulty } };
  };
  const subject = {
    id: 'cookery', name: 'Cookery (NC II)', short: 'Cookery', grade: 'Grade 12', cluster: 'Specialized Subjects',
    source: 'Curriculum Guide', period: 'Quarter',
    context: {
      teacher: 'Jonathan P. Macaraeg', position: 'Teacher III', section: 'Grade 12 - Mabini (Cookery)', classSize: '32',
      checker: 'Ricardo M. Dela Cruz', checkerPosition: 'Master Teacher I', approver: 'Elena S. Bautista', approverPosition: 'Principal II',
      standard: 'The learner demonstrates an understanding of the concepts and principles in preparing egg dishes.',
      performance: 'The learner prepares egg dishes according to standard, observing safety and sanitation.',
      resources: ['DepEd K to 12 TLE Cookery NC II Curriculum Guide', 'TESDA Training Regulations, Cookery NC II'],
      time: '9:30 to 11:00 a.m.',
      // DepEd issues no Teacher's Guide or Learner's Materials for this subject; the log says so rather than leave a blank.
      references: { tg: 'None issued for this subject', lm: 'None issued for this subject', textbook: 'None', portal: 'None' },
    },
    terms: [
      { term: 1, weeks: [
        { week: 1, title: 'Preparing egg dishes', module: 1, cover: 'cookery-t1-w01', picture: 'ck-eggs-cooked',
          competencies: ['Perform mise en place for egg dishes', 'Prepare and cook egg dishes'],
          sessions: [session('cookery-t1w1s1', 1), session('cookery-t1w1s2', 2)] },
        { week: 2, title: 'Preparing cereal and starch dishes', status: 'Coming', competencies: ['Prepare and cook cereal and starch dishes'], sessions: [] },
      ] },
      { term: 2, weeks: [] },
    ],
    competency(term, week) {
      const wk = (subject.terms.find((p) => p.term === term) || { weeks: [] }).weeks.find((w) => w.week === week);
      return wk && wk.competencies ? wk.competencies.join('; ') : '';
    },
    docs: () => HT_DOCS.list(subject),
  };
  registerSubject(subject);
})();
