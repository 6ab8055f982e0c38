'use strict';
// What Quibo can look up besides its topics: the Terms clause by clause, the
// Hospitality and Tourism subjects of the curriculum, and things that are not in
// Lumevo yet (an entry not approved for telling is recognised, never described).

const ASSISTANT_SOURCES = {
  terms: { version: '2026-1' },
  entries: [
    { id: 'terms:1', kind: 'terms-heading', label: 'Terms, section 1: What Lumevo gives you', keys: ['licence', 'use', 'copies', 'computers'], body: [] },
    { id: 'terms:1.1', kind: 'terms', section: 1, label: 'Terms, section 1: What Lumevo gives you', keys: ['licence', 'classroom use'],
      body: ['You may use Lumevo and its lessons to prepare and teach your own classes.'] },
    { id: 'terms:1.2', kind: 'terms', section: 1, label: 'Terms, section 1: What Lumevo gives you', keys: ['share', 'printed copies', 'learners'],
      body: ['You may print the documents and share them, printed or as PDF files, with your own learners.'] },
    { id: 'terms:2', kind: 'terms-heading', label: 'Terms, section 2: Limits', keys: ['limits', 'resell', 'warranty'], body: [] },
    { id: 'terms:2.1', kind: 'terms', section: 2, label: 'Terms, section 2: Limits', keys: ['resell', 'sell', 'benta'],
      body: ['You may not sell the lessons or Lumevo, or pass them off as your own work.'] },
    { id: 'terms:2.2', kind: 'terms', section: 2, label: 'Terms, section 2: Limits', keys: ['warranty', 'as is', 'errors in lessons'],
      body: ['Lumevo and its lessons are given as they are; check them as you would any teaching material.'] },
    { id: 'terms:3', kind: 'terms-heading', label: 'Terms, section 3: Privacy', keys: ['privacy', 'personal data', 'data privacy act'], body: [] },
    { id: 'terms:3.1', kind: 'terms', section: 3, label: 'Terms, section 3: Privacy', keys: ['stored on computer', 'settings'],
      body: ['Your settings, details and assessments stay on your computer.'] },
    { id: 'terms:3.2', kind: 'terms', section: 3, label: 'Terms, section 3: Privacy', keys: ['chat messages', 'captures sent'],
      body: ['What you send in the chat, with any captures you attach, reaches the developer and is kept only to answer you.'] },
    { id: 'terms:4', kind: 'terms-heading', label: 'Terms, section 4: Changes and support', keys: ['changes', 'support contacts', 'email'], body: [] },
    { id: 'terms:4.1', kind: 'terms', section: 4, label: 'Terms, section 4: Changes and support', keys: ['new version', 'changes to terms'],
      body: ['The Terms may change with a new version of Lumevo, which says so when it is installed.'] },
    { id: 'terms:4.2', kind: 'terms', section: 4, label: 'Terms, section 4: Changes and support', keys: ['support contacts', 'email', 'support'],
      body: ['Support is given through the chat with the developer in Lumevo.'] },

    { id: 'subject:fbo', kind: 'subject', label: 'Food and Beverage Service Operations', keys: ['fbo', 'food and beverage', 'waiter', 'restaurant service', 'table setting'],
      body: ['Food and Beverage Service Operations is a Hospitality and Tourism elective for Grades 11 and 12.'], here: true, grades: [11, 12] },
    { id: 'subject:cookery', kind: 'subject', label: 'Cookery', keys: ['cookery', 'cooking', 'kitchen', 'nc ii', 'luto'],
      body: ['Cookery (NC II) is a TVL specialization taught by quarter from its Curriculum Guide.'], here: true, grades: [11, 12] },
    { id: 'subject:tourism', kind: 'subject', label: 'Tourism Promotion Services', keys: ['tourism', 'tour guiding', 'travel', 'turismo'],
      body: ['Tourism is a Hospitality and Tourism elective.'], here: true, grades: [11, 12] },
    { id: 'course:ht', kind: 'course', label: 'Hospitality and Tourism cluster', keys: ['hospitality', 'tourism', 'cluster', 'techpro', 'electives'],
      body: ['Hospitality and Tourism is one of the TechPro elective clusters of senior high school.'] },

    { id: 'coming:phone', kind: 'coming', label: 'Lumevo on phones and tablets', keys: ['phone', 'android', 'tablet', 'cellphone', 'mobile app'],
      approved: false, shows: '', draft: 'A phone version is being considered.' },
    { id: 'coming:grade10', kind: 'coming', label: 'Lessons for other grades', keys: ['grade 10', 'junior high', 'grade 7', 'other grades'],
      approved: false, shows: '', draft: 'Lessons for junior high are being planned.' },
  ],
};
