// One lint configuration for the pages, their tests and the tools. The pages
// are ES modules except the lesson model, which lesson files call by global
// names: its declarations are the globals every page module may use.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import js from '@eslint/js';
import globals from 'globals';

const ROOT = path.dirname(fileURLToPath(import.meta.url));
/** The plain scripts each page runs before its modules (icons.js is made by the build). */
const LESSON_MODEL = ['app/js/util.js', 'app/js/slides.js', 'app/js/figure.js'];
/** Plain scripts Quibo loads on demand after three.js. */
const QUIBO_3D = ['app/js/assistant/mark.js', 'app/js/assistant/bot3d.js', 'app/js/assistant/icon3d.js'];

/** Names a plain script declares at its top level. */
function declared(file) {
  const text = fs.readFileSync(path.join(ROOT, file), 'utf8');
  return [...text.matchAll(/^(?:const|let|var|class|(?:async\s+)?function\*?)\s+([A-Za-z_$][\w$]*)/gm)].map((m) => m[1]);
}

const lessonGlobals = Object.fromEntries([...LESSON_MODEL.flatMap(declared), 'ICONS', 'icon']
  .map((name) => [name, 'readonly']));
const quibo3dGlobals = Object.fromEntries(QUIBO_3D.flatMap(declared).map((name) => [name, 'readonly']));

export default [
  { ignores: ['app/js/vendor/**', 'build*/**', 'node_modules/**', 'test-artifacts/**', 'lessons/**'] },
  js.configs.recommended,
  {
    rules: {
      'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none' }],
      eqeqeq: ['error', 'always', { null: 'ignore' }],
      'no-var': 'error',
      'prefer-const': 'error',
      // Stripping control characters from outside text is what those patterns are for.
      'no-control-regex': 'off',
    },
  },
  {
    files: ['app/**/*.js'],
    languageOptions: { sourceType: 'module', globals: { ...globals.browser, ...lessonGlobals, ...quibo3dGlobals, COVERS: 'readonly' } },
  },
  {
    // A plain script's top-level names are its offer to the page, used or not here.
    files: [...LESSON_MODEL, ...QUIBO_3D],
    languageOptions: {
      sourceType: 'script',
      globals: { ...globals.browser, ...lessonGlobals, ...quibo3dGlobals, THREE: 'readonly' },
    },
    rules: {
      'no-redeclare': ['error', { builtinGlobals: false }],
      'no-unused-vars': ['error', { vars: 'local', args: 'none', caughtErrors: 'none' }],
      'no-global-assign': 'off',
    },
  },
  {
    files: ['tests/**/*.js', 'tools/**/*.js', 'scripts/**/*.js'],
    languageOptions: { sourceType: 'commonjs', globals: { ...globals.node } },
  },
  {
    // Functions these pass to the browser run in a page: its globals and the tests' namespace.
    files: ['tests/e2e/**/*.js', 'tests/bench/**/*.js'],
    languageOptions: { globals: { ...globals.browser, ...lessonGlobals, Lumevo: 'readonly' } },
  },
];
