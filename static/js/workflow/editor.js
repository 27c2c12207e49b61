// Puts the workflow editor together on its page, once every script of it has loaded.
(function (wf) {
  'use strict';

  const page = document.getElementById('workflow-editor');
  if (!window.mxClient || !mxClient.isBrowserSupported()) {
    wf.showStatus('This browser cannot run the workflow editor.', 'danger');
    return;
  }
  const editor = wf.createCanvas(document.getElementById('workflow-graph'));
  wf.setUpLinks(editor);
  wf.setUpEditing(editor, document.getElementById('workflow-minimap'));
  wf.setUpKeyboard(editor, document.getElementById('workflow-focus'));
  const file = wf.graphFile(editor);
  const persistence = wf.setUpPersistence(editor, file, page.dataset.saveUrl, page.dataset.graphUrl);
  const panel = wf.setUpPanel(editor);

  // A link from a record page adds to whatever the editor opens with.
  persistence.start().then(panel.addFromFragment);
  window.addEventListener('hashchange', panel.addFromFragment);
})(window.zuscoutWorkflow ??= {});
