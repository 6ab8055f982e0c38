'use strict';
// The curriculum table the library is browsed by, and the courses its cards
// are drawn from. A subject's lessons are "here" exactly when its app id for
// that grade is registered, so the table is checked against registrations.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, importModule, appFile } = require('./helpers/page');
const { declaredNames } = require('./helpers/lesson-globals');

/** The icons, the lesson model with the given subjects registered, and the curriculum module. */
async function curriculumWindow(registered = []) {
  const window = openWindow();
  const own = (rel) => declaredNames(appFile(rel));
  await loadScripts(window, { 'js/icons.js': own('js/icons.js'), 'js/util.js': own('js/util.js'), 'js/slides.js': own('js/slides.js') });
  for (const id of registered) window.eval(`registerSubject({ id: ${JSON.stringify(id)}, terms: [] })`);
  return { ...(await importModule(window, 'js/curriculum.js')), ICONS: window.eval('ICONS') };
}

const plain = (value) => JSON.parse(JSON.stringify(value));

test('the table holds the senior high school offering in its order', async () => {
  const { CURRICULUM, CORE_ACCENTS, ICONS } = await curriculumWindow();
  assert.deepEqual(plain(CURRICULUM.tracks.map((t) => t.id)), ['core', 'techpro', 'specialized']);
  assert.equal(CURRICULUM.clusters.length, 10);
  assert.equal(CURRICULUM.clusters[6].id, 'hospitality-tourism');
  const rows = CURRICULUM.subjects;
  assert.equal(rows.length, 55);
  assert.equal(new Set(rows.map((r) => r[0])).size, 55, 'subject ids are unique');
  const clusters = new Set(CURRICULUM.clusters.map((c) => c.id));
  for (const [id, name, track, cluster, grades, ownIcon] of rows) {
    assert.ok(name, id);
    assert.ok(CURRICULUM.tracks.some((t) => t.id === track), `${id}: known track`);
    assert.equal(track === 'techpro', clusters.has(cluster), `${id}: TechPro subjects and only they have a cluster`);
    assert.ok(grades.length && grades.every((g) => g === 11 || g === 12), `${id}: grades`);
    if (track !== 'techpro') {
      assert.ok(ownIcon, `${id}: a subject outside the clusters has its own icon`);
      assert.match(CORE_ACCENTS[id] || '', /^#[0-9a-f]{6}$/, `${id}: and its own accent`);
    }
  }
  const icons = [...CURRICULUM.tracks, ...CURRICULUM.clusters].map((e) => e.icon).concat(rows.map((r) => r[5]).filter(Boolean));
  for (const name of icons) assert.ok(Object.prototype.hasOwnProperty.call(ICONS, name), `icon ${name} is in the sprite`);
  const perCluster = (id) => rows.filter((r) => r[3] === id).length;
  assert.deepEqual(plain(CURRICULUM.clusters.map((c) => perCluster(c.id))), [4, 9, 2, 4, 4, 3, 7, 6, 6, 3]);
});

test('a course takes its look from the subject, else its cluster, else the defaults', async () => {
  const { curriculumCourse } = await curriculumWindow();
  const cases = [
    ['cookery', 12, { key: 'cookery-g12', track: 'specialized', cluster: '', icon: 'kitchen-set', accent: '#a0522d', appId: 'cookery' }],
    ['general-mathematics', 11, { track: 'core', cluster: '', icon: 'square-root-variable', accent: '#2b3f63', appId: '' }],
    ['food-beverage-operation', 11, { cluster: 'hospitality-tourism', icon: 'utensils', accent: '#17484a', appId: 'fbo' }],
    ['food-beverage-operation', 12, { appId: '' }],
    ['tourism-services', 12, { appId: 'tourism' }],
    ['tourism-services', 11, { appId: '' }],
    ['electrical-installation-maintenance', 11, { icon: 'plug-circle-bolt', accent: '#c4862b', appId: 'eim11' }],
    ['electrical-installation-maintenance', 12, { appId: 'eim12' }],
    ['mechatronics', 12, { name: 'Mechatronics', grade: 12, appId: '', here: false }],
  ];
  for (const [id, grade, expected] of cases) {
    const course = plain(curriculumCourse(id, grade));
    for (const [key, value] of Object.entries(expected)) assert.equal(course[key], value, `${id} ${grade}: ${key}`);
  }
  assert.equal(curriculumCourse('no-such-subject', 11), null);
});

test('courses list every subject in table order with its grades, here when its lessons are registered', async () => {
  const none = (await curriculumWindow()).curriculumCourses();
  assert.equal(none.length, 99);
  assert.deepEqual(plain(none.slice(0, 3).map((c) => c.key)), ['cookery-g12', 'effective-communication-g11', 'general-mathematics-g11']);
  assert.deepEqual(plain(none.filter((c) => c.id === 'mechatronics').map((c) => c.grade)), [12]);
  assert.ok(none.every((c) => !c.here));

  const some = (await curriculumWindow(['fbo', 'tourism', 'cookery', 'eim12', 'elsewhere'])).curriculumCourses();
  assert.deepEqual(plain(some.filter((c) => c.here).map((c) => c.key)),
    ['cookery-g12', 'food-beverage-operation-g11', 'tourism-services-g12', 'electrical-installation-maintenance-g12']);
});
