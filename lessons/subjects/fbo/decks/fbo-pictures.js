/* The pictures and covers of Food and Beverage Services (made by tools/lesson-pictures). */
registerPictures('fbo', [
  'background-dining-room',
  'fbo-dining-room', 'fbo-side-station', 'fbo-glass-polish', 'fbo-condiments', 'fbo-tablecloth',
  'fbo-cover-basic', 'fbo-cover-alacarte', 'fbo-cover-tabledhote', 'fbo-bread-plate', 'fbo-water-goblet',
  'fbo-napkin-mitre', 'fbo-napkin-pyramid', 'fbo-napkin-fan', 'fbo-napkin-candle', 'fbo-napkin-steps',
  'fbo-reservation-form', 'fbo-phone-call', 'fbo-reserved-sign', 'fbo-pax',
  'fbo-welcome-guest', 'fbo-seating-chair', 'fbo-menu-card', 'fbo-order-pad', 'fbo-order-taking',
  'fbo-first-aid-kit',
]);

if (typeof COVERS === 'undefined') globalThis.COVERS = {};
Object.assign(COVERS, {
  'subject-food-beverage-operation': 'subjects/fbo/pictures/covers/subject-food-beverage-operation',
  'fbo-t2-w01': 'subjects/fbo/pictures/covers/fbo-t2-w01',
  'fbo-t2-w02': 'subjects/fbo/pictures/covers/fbo-t2-w02',
  'fbo-t2-w03': 'subjects/fbo/pictures/covers/fbo-t2-w03',
});
