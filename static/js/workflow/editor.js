// Puts the workflow editor together on its page: the page loads this module alone, and it
// brings in the rest. mxGraph is a classic script the page loads before it.

import { createCanvas } from './canvas.js';
import { setUpEditing } from './editing.js';
import { graphFile } from './graph-file.js';
import { setUpKeyboard } from './keyboard.js';
import { setUpLinks } from './links.js';
import { workflowTarget } from './own-workflow.js';
import { setUpPanel } from './panel.js';
import { setUpPersistence } from './persistence.js';
import { _ } from './i18n.js';
import { showStatus } from './status.js';
// Only the modules above import these; named here as well, the browser fetches them together
// with the rest rather than a round trip later.
import './catalog.js';
import './resource-kinds.js';

function start() {
  const page = document.getElementById('workflow-editor');
  const editor = createCanvas(document.getElementById('workflow-graph'));
  setUpLinks(editor);
  setUpEditing(editor, document.getElementById('workflow-minimap'));
  setUpKeyboard(editor, document.getElementById('workflow-focus'));
  const file = graphFile(editor);
  const persistence = setUpPersistence(editor, file, page.dataset.saveUrl, page.dataset.graphUrl,
    workflowTarget(page));
  const panel = setUpPanel(editor);

  // A link from a record page adds to whatever the editor opens with.
  persistence.start().then(panel.addFromFragment);
  window.addEventListener('hashchange', panel.addFromFragment);
}

if (window.mxClient && mxClient.isBrowserSupported()) start();
else showStatus(_('This browser cannot run the workflow editor.'), 'danger');
