// Where the drawing lives: saved on the portal, kept as a draft in this browser, opened
// from and exported to files. The editor opens the graph last saved on the portal unless
// this browser holds a draft with changes not saved yet, and says which one it shows.
// Unsaved changes are marked in the title and guarded on leaving the page.

import { _, fill, language } from './i18n.js';
import { offerConflictChoice } from './own-workflow.js';
import { showStatus } from './status.js';

const DRAFT_KEY = 'zuscout.workflow.draft';
// Set while the draft is the graph last saved on the portal (or read from it).
const SAVED_KEY = 'zuscout.workflow.draft.saved';

// Query-component escaping: the portal undoes it once more after the form decoding.
function queryEscape(text) {
  return encodeURIComponent(text)
    .replace(/[!'()*]/g, (c) => '%' + c.charCodeAt(0).toString(16).toUpperCase())
    .replace(/%20/g, '+');
}

const storage = {
  keeps: true,
  read() {
    if (!this.keeps) return null;
    try {
      const xml = localStorage.getItem(DRAFT_KEY);
      return xml ? { xml, saved: localStorage.getItem(SAVED_KEY) === '1' } : null;
    } catch {
      return null;  // storage may be off; the editor works without a draft
    }
  },
  write(xml, saved) {
    if (!this.keeps) return;
    try {
      localStorage.setItem(DRAFT_KEY, xml);
      if (saved) localStorage.setItem(SAVED_KEY, '1');
      else localStorage.removeItem(SAVED_KEY);
    } catch {
      // full or off: the drawing stays on the page
    }
  },
};

export function setUpPersistence(editor, file, saveUrl, graphUrl, target) {
  const { model } = editor;
  storage.keeps = target.keepsDraft;
  const byId = (id) => document.getElementById(id);
  const title = document.title;
  let unsaved = false;
  let reading = false;  // changes made by reading a graph are not the user's

  function markUnsaved(flag) {
    unsaved = flag;
    document.title = (flag ? '* ' : '') + title;
    byId('unsaved-mark').hidden = !flag;
  }

  model.addListener(mxEvent.CHANGE, () => {
    if (!reading) markUnsaved(true);
    storage.write(file.xml(), !unsaved);
  });

  // Shows the graph in text; whether it is the portal's saved one decides the mark.
  function show(text, saved) {
    reading = true;
    try {
      file.load(text);
    } finally {
      reading = false;
    }
    editor.forgetHistory();
    markUnsaved(!saved);
    storage.write(file.xml(), saved);
  }

  // show() for a draft that may be missing or unreadable; whether it was shown.
  function tryShow(text, saved) {
    if (!text) return false;
    try {
      show(text, saved);
      return true;
    } catch {
      return false;
    }
  }

  // The graph last saved on the portal: its text, null when there is none, or an Error.
  // current: the newest version of an own workflow, whichever the address names.
  let opened = '';  // what target.opened said of the graph read last
  async function fetchSaved(current = false) {
    try {
      const response = await fetch(target.graphUrl(graphUrl, current), { cache: 'no-store', headers: { Accept: 'application/xml' } });
      const text = await response.text();  // read whatever comes, so that the request ends
      if (response.status === 404) return null;
      if (response.ok) opened = target.opened(response);
      return response.ok ? text : new Error(fill(_('status %s'), response.status));
    } catch (e) {
      return e;
    }
  }

  // Shows the portal's saved graph; the draft stands in when the portal has none (then it is
  // unsaved) or cannot answer (then it is the copy of the last save this browser knows).
  // The message says which it shows, after what a caller has to say first.
  async function showSaved(fallback, first = '', current = false) {
    const say = (text, kind) => showStatus(first + text, kind);
    if (target.own && !target.hasWorkflow()) {
      say(_('A new workflow: Save keeps it among your workflows.'), 'info');
      return;
    }
    const saved = await fetchSaved(current);
    if (saved instanceof Error) {
      // The copy of it kept here is the best there is until the portal answers again.
      const shown = tryShow(fallback, true);
      say(fill(shown ? _('The workflow saved on the portal could not be loaded (%s); showing the copy kept in this browser.')
        : _('The workflow saved on the portal could not be loaded (%s).'), saved.message), 'danger');
      return;
    }
    if (saved === null && target.own) {
      say(_('Your account keeps no such workflow. Save keeps this drawing as a new one.'), 'warning');
      target.asCopy();
      return;
    }
    if (saved === null) {
      if (tryShow(fallback, false)) {
        say(_('The portal holds no saved workflow; showing the one kept in this browser.'), 'info');
      } else {
        say(_('No workflow has been saved on the portal yet: place resources from the panel to start one.'), first ? 'warning' : 'info');
      }
      return;
    }
    try {
      show(saved, true);
      say(opened, first ? 'warning' : 'info');
    } catch (e) {
      say(fill(_('The workflow saved on the portal cannot be shown: %s.'), e.message), 'danger');
    }
  }

  async function start() {
    target.show();
    const draft = storage.read();
    if (draft && !draft.saved) {
      try {
        show(draft.xml, false);
        showStatus(_('Showing your unsaved workflow kept in this browser. “Load saved” shows the one saved on the portal.'), 'info');
        return;
      } catch {
        await showSaved(null, _('The workflow kept in this browser could not be read.') + ' ');
        return;
      }
    }
    await showSaved(draft && draft.xml);
  }

  // The label of the first box, which names a new workflow.
  function firstBoxName() {
    const parent = editor.graph.getDefaultParent();
    for (let i = 0; i < model.getChildCount(parent); i++) {
      const cell = model.getChildAt(parent, i);
      if (cell.rType) return String(cell.value || cell.rID || '');
    }
    return '';
  }

  async function save() {
    const button = byId('save-graph');
    button.disabled = true;
    const sent = file.xml();
    try {
      const fields = { xml: queryEscape(sent), ...target.fields(firstBoxName()) };
      // The portal's reasons for refusing come in the page's language.
      const response = await fetch(saveUrl, { method: 'POST', body: new URLSearchParams(fields), headers: { 'Accept-Language': language } });
      // The shared sketch's answer is empty, an own workflow's JSON; reading it lets the
      // request finish.
      const text = await response.text();
      let body = {};
      try {
        body = text ? JSON.parse(text) : {};
      } catch {
        body = {};
      }
      if (response.ok) {
        // Changes made while the save was under way are still unsaved.
        if (file.xml() === sent) {
          markUnsaved(false);
          storage.write(sent, true);
        }
        showStatus(target.saved(body), 'success');
      } else if (response.status === 409 && target.own && body.current_version) {
        showStatus(_('This workflow was saved elsewhere (another tab or window) since you opened it: choose what to do.'), 'warning');
        offerConflictChoice(body.current_version, (choice) => {
          if (choice === 'reload') {
            markUnsaved(false);
            showSaved(null, '', true);
          } else if (choice === 'overwrite') {
            target.overwriteFrom(body.current_version);
            save();
          } else {
            target.asCopy();
            save();
          }
        });
      } else {
        showStatus(body.error || fill(_('The portal did not take the workflow (status %s).'), response.status), 'danger');
      }
    } catch (e) {
      showStatus(fill(_('The workflow could not be sent: %s'), e.message), 'danger');
    } finally {
      button.disabled = false;
    }
  }

  const hasBoxes = () => model.getChildCount(editor.graph.getDefaultParent()) > 0;

  function newGraph() {
    if (hasBoxes() && !window.confirm(_('Remove every box and link and start a new workflow?'))) return;
    model.clear();
    showStatus(_('Started a new workflow. Undo brings the last one back.'), 'info');
  }

  function loadSaved() {
    if (unsaved && hasBoxes() &&
        !window.confirm(_('Replace your unsaved changes with the workflow saved on the portal?'))) {
      return;
    }
    showSaved(null, '', true);
  }

  // An exported file opens after the checks every graph read back passes; undo goes back.
  function openFile(input) {
    const chosen = input.files[0];
    if (!chosen) return;
    file.readFile(chosen, (text, name) => {
      try {
        file.load(text);
        showStatus(fill(_('Opened %s.'), name), 'success');
      } catch (e) {
        showStatus(fill(_('Could not open %s: %s.'), name, e.message), 'danger');
      }
    });
    input.value = '';  // the same file can be opened again
  }

  const fileInput = byId('open-file');
  byId('save-graph').addEventListener('click', save);
  byId('new-graph').addEventListener('click', newGraph);
  byId('load-saved').addEventListener('click', loadSaved);
  byId('open-graph').addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => openFile(fileInput));
  byId('export-xml').addEventListener('click', file.exportXml);
  byId('export-svg').addEventListener('click', file.exportSvg);
  window.addEventListener('beforeunload', (e) => {
    if (!unsaved) return;
    e.preventDefault();
    e.returnValue = '';
  });

  return { start };
}
