/* The pictures and covers of Tourism Services (made by tools/lesson-pictures). */
registerPictures('tourism', ['background-beach', 'tr-tour-guide', 'tr-welcome-sign', 'tr-itinerary']);
if (typeof COVERS === 'undefined') globalThis.COVERS = {};
Object.assign(COVERS, {
  'subject-tourism-services': 'subjects/tourism/pictures/covers/subject-tourism-services',
  'tourism-t1-w01': 'subjects/tourism/pictures/covers/tourism-t1-w01',
});
