'use strict';
// The lookup sources that do not come from the lessons: the Terms, section by
// section and clause by clause, and things that are not in Lumevo yet. A coming
// entry that is not approved for telling is recognised by its keys and never
// described: its draft stays here and goes nowhere else.

/** The Terms' version text, as the About dialog and the Terms name it. */
const TERMS_VERSION = '2026-1';

/** Sections in order; each clause becomes an entry `terms:<n>.<m>`. */
const TERMS = [
  { title: 'What Lumevo gives you', keys: ['licence', 'use', 'copies', 'computers'], clauses: [
    { keys: ['licence', 'classroom use'], text: 'You may use Lumevo and its lessons to prepare and teach your own classes.' },
    { keys: ['share', 'printed copies', 'learners'],
      text: 'You may print the documents and share them, printed or as PDF files, with your own learners.' },
  ] },
  { title: 'Limits', keys: ['limits', 'resell', 'warranty'], clauses: [
    { keys: ['resell', 'sell', 'benta'], text: 'You may not sell the lessons or Lumevo, or pass them off as your own work.' },
    { keys: ['warranty', 'as is', 'errors in lessons'],
      text: 'Lumevo and its lessons are given as they are; check them as you would any teaching material.' },
  ] },
  { title: 'Privacy', keys: ['privacy', 'personal data', 'data privacy act'], clauses: [
    { keys: ['stored on computer', 'settings'], text: 'Your settings, details and assessments stay on your computer.' },
    { keys: ['chat messages', 'captures sent'],
      text: 'What you send in the chat, with any captures you attach, reaches the developer and is kept only to answer you.' },
  ] },
  { title: 'Changes and support', keys: ['changes', 'support contacts', 'email'], clauses: [
    { keys: ['new version', 'changes to terms'],
      text: 'The Terms may change with a new version of Lumevo, which says so when it is installed.' },
    { keys: ['support contacts', 'email', 'support'], text: 'Support is given through the chat with the developer in Lumevo.' },
  ] },
];

/** Things not in Lumevo; `approved` must be exactly true before one is ever described. */
const COMING = [
  { id: 'coming:phone', label: 'Lumevo on phones and tablets', keys: ['phone', 'android', 'tablet', 'cellphone', 'mobile app'],
    approved: false, shows: '', draft: 'A phone version is being considered.' },
  { id: 'coming:grade10', label: 'Lessons for other grades', keys: ['grade 10', 'junior high', 'grade 7', 'other grades'],
    approved: false, shows: '', draft: 'Lessons for junior high are being planned.' },
];

module.exports = { TERMS_VERSION, TERMS, COMING };
