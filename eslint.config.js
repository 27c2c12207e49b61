// ESLint's recommended rules over the portal's own JavaScript: the workflow editor's modules
// and the classic scripts before mxGraph and Swagger UI run in browsers; the tests, benchmarks and the demo
// sign-in provider run in Node (the browser tests' page.evaluate callbacks in the page).
import js from '@eslint/js';
import globals from 'globals';

// What mxClient.min.js defines and the editor uses.
const mxGraphGlobals = Object.fromEntries([
  'mxCell', 'mxClient', 'mxClipboard', 'mxCodec', 'mxCodecRegistry', 'mxConstants', 'mxEvent',
  'mxGraph', 'mxHierarchicalLayout', 'mxImageExport', 'mxOutline', 'mxRectangle', 'mxRubberband',
  'mxSvgCanvas2D', 'mxUndoManager', 'mxUtils', 'mxVertexHandler',
].map((name) => [name, 'readonly']));

export default [
  // Every build folder (build, build-asan, build-tsan, build-release, ...): a sanitizer build
  // writes into its own while the lint runs.
  { ignores: ['build*/', 'node_modules/', 'static/vendor/'] },
  js.configs.recommended,
  {
    files: ['static/js/workflow/**/*.js'],
    languageOptions: { sourceType: 'module', globals: { ...globals.browser, ...mxGraphGlobals } },
  },
  {
    files: ['static/js/mxgraph-config.js'],
    languageOptions: { sourceType: 'script', globals: globals.browser },
  },
  {
    files: ['swagger/init.js', 'swagger/catalog.js'],
    languageOptions: {
      sourceType: 'script',
      globals: { ...globals.browser, SwaggerUIBundle: 'readonly', SwaggerUIStandalonePreset: 'readonly' },
    },
  },
  {
    files: ['**/*.mjs', 'eslint.config.js'],
    languageOptions: { globals: globals.node },
  },
  {
    files: ['tests/e2e/**/*.mjs', 'tests/lib/untranslated.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
