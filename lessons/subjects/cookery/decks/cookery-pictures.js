/* The pictures and covers of Cookery (made by tools/lesson-pictures). */
registerPictures('cookery', ['background-kitchen', 'ck-egg-parts', 'ck-egg-freshness', 'ck-eggs-cooked', 'ck-kitchen-tools']);
if (typeof COVERS === 'undefined') globalThis.COVERS = {};
Object.assign(COVERS, {
  'subject-cookery': 'subjects/cookery/pictures/covers/subject-cookery',
  'cookery-t1-w01': 'subjects/cookery/pictures/covers/cookery-t1-w01',
});
