// Names the page scripts use that no page script declares, for the name check
// (tools/check-names.js): the compatibility module's copies (js/globals.js),
// the 3D library the assistant loads on demand, and the optional lesson registry.

declare var Lookup: typeof import('../app/js/lookup.js');
declare var Addresses: typeof import('../app/js/addresses.js');
declare var Paper: typeof import('../app/js/paper.js');
declare var DEPED_SEAL_PNG: string;
declare var CURRICULUM: typeof import('../app/js/curriculum.js').CURRICULUM;
declare var curriculumCourses: typeof import('../app/js/curriculum.js').curriculumCourses;
declare var curriculumCourse: typeof import('../app/js/curriculum.js').curriculumCourse;
declare var Mine: typeof import('../app/js/mine.js').Mine;
declare var THREE: any;
declare var COVERS: Record<string, unknown> | undefined;
