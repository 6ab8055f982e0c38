// The Department of Education's senior high school offering, by which the
// library is browsed. A subject is "here" when its lessons are on this
// computer: the app id its row names for a grade is registered in SUBJECTS.
// Everything else in the table shows as coming, so a teacher sees the whole
// curriculum and where Lumevo's lessons sit in it.

import { subjectById } from './lookup.js';

/** Grades a subject is offered in when its row does not say otherwise. */
export const CURRICULUM_GRADES = [11, 12];
/** A subject's look when neither its row nor its cluster gives one. */
export const CURRICULUM_ICON = 'book-open';
export const CURRICULUM_ACCENT = '#17484a';

/**
 * The curriculum table. Subjects are rows of
 * [id, name, track, cluster, grades, icon, app ids by grade]; TechPro rows take
 * their cluster's icon, and the app ids link a grade to its lessons in SUBJECTS.
 */
export const CURRICULUM = {
  tracks: [
    { id: 'core', name: 'Core Subjects', icon: 'school', accent: '#2b3f63',
      blurb: 'The subjects every Grade 11 learner takes.' },
    { id: 'techpro', name: 'TechPro Electives', icon: 'toolbox', accent: '#b0703f',
      blurb: 'Technical-professional electives, by cluster.' },
    { id: 'specialized', name: 'Specialized Subjects', icon: 'award', accent: '#7a4b2c',
      blurb: 'TVL specializations taught by quarter from their Curriculum Guides, such as Cookery (NC II).' },
  ],
  clusters: [
    { id: 'aesthetic-wellness-human-care', name: 'Aesthetic, Wellness, and Human Care', icon: 'heart-pulse', accent: '#b9707a' },
    { id: 'agri-fishery-food-innovation', name: 'Agri-Fishery Business and Food Innovation', icon: 'seedling', accent: '#4f8a3c' },
    { id: 'artisanry-creative-enterprise', name: 'Artisanry and Creative Enterprise', icon: 'scissors', accent: '#b4613f' },
    { id: 'automotive-small-engine', name: 'Automotive and Small Engine Technologies', icon: 'gauge-high', accent: '#4a6f93' },
    { id: 'construction-building', name: 'Construction and Building Technologies', icon: 'helmet-safety', accent: '#b8902f' },
    { id: 'creative-arts-design', name: 'Creative Arts and Design Technologies', icon: 'pen-to-square', accent: '#7c5fa8' },
    { id: 'hospitality-tourism', name: 'Hospitality and Tourism', icon: 'utensils', accent: '#17484a' },
    { id: 'ict-programming', name: 'ICT Support and Computer Programming Technologies', icon: 'desktop', accent: '#2a8fa6' },
    { id: 'industrial-technologies', name: 'Industrial Technologies', icon: 'plug-circle-bolt', accent: '#c4862b' },
    { id: 'maritime', name: 'Maritime', icon: 'water', accent: '#23406b' },
  ],
  subjects: [
    ['cookery', 'Cookery (NC II)', 'specialized', '', [12], 'kitchen-set', { 12: 'cookery' }],
    ['effective-communication', 'Effective Communication', 'core', '', [11], 'comments', {}],
    ['general-mathematics', 'General Mathematics', 'core', '', [11], 'square-root-variable', {}],
    ['general-science', 'General Science', 'core', '', [11], 'lightbulb', {}],
    ['life-and-career-skills', 'Life and Career Skills', 'core', '', [11], 'route', {}],
    ['mabisang-komunikasyon', 'Mabisang Komunikasyon', 'core', '', [11], 'comments', {}],
    ['kasaysayan-lipunang-pilipino', 'Pag-aaral ng Kasaysayan at Lipunang Pilipino', 'core', '', [11], 'map', {}],
    ['aesthetic-services-beauty-care', 'Aesthetic Services (Beauty Care)', 'techpro', 'aesthetic-wellness-human-care', CURRICULUM_GRADES, '', {}],
    ['caregiving-adult-care', 'Caregiving (Adult Care)', 'techpro', 'aesthetic-wellness-human-care', CURRICULUM_GRADES, '', {}],
    ['caregiving-child-care', 'Caregiving (Child Care)', 'techpro', 'aesthetic-wellness-human-care', CURRICULUM_GRADES, '', {}],
    ['hairdressing-services', 'Hairdressing Services', 'techpro', 'aesthetic-wellness-human-care', CURRICULUM_GRADES, '', {}],
    ['agricultural-crops-production', 'Agricultural Crops Production', 'techpro', 'agri-fishery-food-innovation', CURRICULUM_GRADES, '', {}],
    ['agro-entrepreneurship', 'Agro-Entrepreneurship', 'techpro', 'agri-fishery-food-innovation', CURRICULUM_GRADES, '', {}],
    ['aquaculture', 'Aquaculture', 'techpro', 'agri-fishery-food-innovation', CURRICULUM_GRADES, '', {}],
    ['fish-capture-operation', 'Fish Capture Operation', 'techpro', 'agri-fishery-food-innovation', CURRICULUM_GRADES, '', {}],
    ['food-processing', 'Food Processing', 'techpro', 'agri-fishery-food-innovation', CURRICULUM_GRADES, '', {}],
    ['organic-agriculture-production', 'Organic Agriculture Production', 'techpro', 'agri-fishery-food-innovation', CURRICULUM_GRADES, '', {}],
    ['poultry-production-chicken', 'Poultry Production (Chicken)', 'techpro', 'agri-fishery-food-innovation', CURRICULUM_GRADES, '', {}],
    ['ruminants-production', 'Ruminants Production', 'techpro', 'agri-fishery-food-innovation', CURRICULUM_GRADES, '', {}],
    ['swine-production', 'Swine Production', 'techpro', 'agri-fishery-food-innovation', CURRICULUM_GRADES, '', {}],
    ['garments-artisanry', 'Garments Artisanry', 'techpro', 'artisanry-creative-enterprise', CURRICULUM_GRADES, '', {}],
    ['handicrafts-weaving', 'Handicrafts: Weaving', 'techpro', 'artisanry-creative-enterprise', CURRICULUM_GRADES, '', {}],
    ['driving-automotive-servicing', 'Driving and Automotive Servicing', 'techpro', 'automotive-small-engine', CURRICULUM_GRADES, '', {}],
    ['motorcycle-small-engine-servicing', 'Motorcycle and Small Engine Servicing', 'techpro', 'automotive-small-engine', CURRICULUM_GRADES, '', {}],
    ['automotive-servicing-electrical', 'Automotive Servicing (Electrical Repair)', 'techpro', 'automotive-small-engine', [12], '', {}],
    ['automotive-servicing-engine-chassis', 'Automotive Servicing (Engine and Chassis Repairs)', 'techpro', 'automotive-small-engine', [12], '', {}],
    ['carpentry', 'Carpentry', 'techpro', 'construction-building', CURRICULUM_GRADES, '', {}],
    ['construction-operation', 'Construction Operation', 'techpro', 'construction-building', CURRICULUM_GRADES, '', {}],
    ['manual-metal-arc-welding', 'Manual Metal Arc Welding', 'techpro', 'construction-building', CURRICULUM_GRADES, '', {}],
    ['technical-drafting', 'Technical Drafting', 'techpro', 'construction-building', CURRICULUM_GRADES, '', {}],
    ['animation', 'Animation', 'techpro', 'creative-arts-design', CURRICULUM_GRADES, '', {}],
    ['illustration', 'Illustration', 'techpro', 'creative-arts-design', CURRICULUM_GRADES, '', {}],
    ['visual-graphic-design', 'Visual Graphic Design', 'techpro', 'creative-arts-design', CURRICULUM_GRADES, '', {}],
    ['bakery-operations', 'Bakery Operations', 'techpro', 'hospitality-tourism', CURRICULUM_GRADES, '', {}],
    ['event-management-services', 'Event Management Services', 'techpro', 'hospitality-tourism', CURRICULUM_GRADES, '', {}],
    ['food-beverage-operation', 'Food and Beverage Services', 'techpro', 'hospitality-tourism', CURRICULUM_GRADES, '', { 11: 'fbo' }],
    ['front-office-services', 'Hotel Operations (Front Office Services)', 'techpro', 'hospitality-tourism', CURRICULUM_GRADES, '', {}],
    ['housekeeping-services', 'Hotel Operations (Housekeeping Services)', 'techpro', 'hospitality-tourism', CURRICULUM_GRADES, '', {}],
    ['kitchen-operations', 'Kitchen Operations', 'techpro', 'hospitality-tourism', CURRICULUM_GRADES, '', {}],
    // The Tourism Services lessons are the Grade 12 one-term elective.
    ['tourism-services', 'Tourism Services', 'techpro', 'hospitality-tourism', CURRICULUM_GRADES, '', { 12: 'tourism' }],
    ['broadband-installation', 'Broadband Installation', 'techpro', 'ict-programming', CURRICULUM_GRADES, '', {}],
    ['computer-programming-dotnet', 'Computer Programming (.NET Technology)', 'techpro', 'ict-programming', CURRICULUM_GRADES, '', {}],
    ['computer-programming-java', 'Computer Programming (Java)', 'techpro', 'ict-programming', CURRICULUM_GRADES, '', {}],
    ['computer-programming-oracle-db', 'Computer Programming (Oracle Database)', 'techpro', 'ict-programming', CURRICULUM_GRADES, '', {}],
    ['computer-systems-servicing', 'Computer Systems Servicing', 'techpro', 'ict-programming', CURRICULUM_GRADES, '', {}],
    ['contact-center-services', 'Contact Center Services', 'techpro', 'ict-programming', CURRICULUM_GRADES, '', {}],
    ['domestic-refrigeration-aircon', 'Domestic Refrigeration and Air-Conditioning Servicing', 'techpro', 'industrial-technologies', CURRICULUM_GRADES, '', {}],
    ['electrical-installation-maintenance', 'Electrical Installation and Maintenance', 'techpro', 'industrial-technologies', CURRICULUM_GRADES, '', { 11: 'eim11', 12: 'eim12' }],
    ['electronic-products-assembly', 'Electronic Products Assembly and Servicing', 'techpro', 'industrial-technologies', CURRICULUM_GRADES, '', {}],
    ['photovoltaic-systems-installation', 'Photovoltaic Systems Installation', 'techpro', 'industrial-technologies', CURRICULUM_GRADES, '', {}],
    ['commercial-aircon-installation', 'Commercial Air-Conditioning Installation and Servicing', 'techpro', 'industrial-technologies', [12], '', {}],
    ['mechatronics', 'Mechatronics', 'techpro', 'industrial-technologies', [12], '', {}],
    ['maritime-engineering-support', 'Maritime Engineering at the Support Level', 'techpro', 'maritime', CURRICULUM_GRADES, '', {}],
    ['maritime-transportation-support', 'Maritime Transportation at the Support Level', 'techpro', 'maritime', CURRICULUM_GRADES, '', {}],
    ['ships-catering-services', 'Ships Catering Services', 'techpro', 'maritime', CURRICULUM_GRADES, '', {}],
  ],
};

/** The accents of the subjects outside the clusters, whose covers have no cluster colour to take. */
export const CORE_ACCENTS = {
  cookery: '#a0522d',
  'effective-communication': '#c95b42',
  'general-mathematics': '#2b3f63',
  'general-science': '#6f956d',
  'life-and-career-skills': '#b38a2c',
  'mabisang-komunikasyon': '#b03a32',
  'kasaysayan-lipunang-pilipino': '#7a5235',
};

/**
 * One subject in one grade, as its card shows it.
 * @param {string|Array} subject a curriculum subject id, or its row
 * @param {number} grade
 * @returns {object|null} the course, or null for a subject not in the table
 */
export function curriculumCourse(subject, grade) {
  const row = Array.isArray(subject) ? subject : CURRICULUM.subjects.find((r) => r[0] === subject);
  if (!row) return null;
  const [id, name, track, clusterId, , ownIcon, appIds] = row;
  const cluster = CURRICULUM.clusters.find((c) => c.id === clusterId) || null;
  const own = (map, key) => (map && Object.prototype.hasOwnProperty.call(map, key) ? map[key] : '');
  const appId = own(appIds, grade) || '';
  return {
    key: id + '-g' + grade,
    id,
    name,
    grade: Number(grade),
    track,
    cluster: track === 'techpro' && cluster ? cluster.id : '',
    icon: ownIcon || (cluster ? cluster.icon : '') || CURRICULUM_ICON,
    accent: own(CORE_ACCENTS, id) || (cluster ? cluster.accent : '') || CURRICULUM_ACCENT,
    appId,
    here: !!appId && !!subjectById(appId),
  };
}

/**
 * Every subject of the table in its order, each with its grades in the order listed.
 * @returns {object[]} courses
 */
export function curriculumCourses() {
  return CURRICULUM.subjects.flatMap((row) => row[4].map((grade) => curriculumCourse(row, grade)));
}
