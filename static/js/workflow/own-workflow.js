// Where Save sends the drawing and the editor reads it from: for a visitor the portal's one
// shared sketch; for a signed-in user one of their own workflows, named in the address
// (?workflow=ID, with &version=N for an older version), or a new one until the first save.
// A save names the version it started from, and another save that came first (another tab,
// another instance) is answered 409: then the user chooses to reload, overwrite or save a copy.

import { _, fill, fillInto } from './i18n.js';

const byId = (id) => document.getElementById(id);

export function workflowTarget(page) {
  const own = page.dataset.own === '1';
  const params = new URLSearchParams(location.search);
  const state = {
    workflow: own ? params.get('workflow') || '' : '',
    version: own ? params.get('version') || '' : '',  // the one the drawing started from
    name: '',
  };

  function showName() {
    const title = byId('workflow-title');
    if (!title) return;
    title.textContent = state.workflow ? state.name || fill(_('Workflow %s'), state.workflow) : _('New workflow (not saved yet)');
    byId('workflow-name-field').hidden = Boolean(state.workflow);
    byId('workflow-history').hidden = !state.workflow;
    byId('workflow-history').href = '/workflows/' + encodeURIComponent(state.workflow);
  }

  // The address names the workflow shown, never a version once the drawing moved on; a
  // language it names stays.
  function remember() {
    const url = new URL(location.href);
    const lang = url.searchParams.get('lang');
    url.search = state.workflow ? '?workflow=' + encodeURIComponent(state.workflow) : '';
    if (lang) url.searchParams.set('lang', lang);
    history.replaceState(history.state, '', url);
    showName();
  }

  async function readName() {
    if (!state.workflow) return;
    try {
      const response = await fetch('/api/v1/workflows/' + encodeURIComponent(state.workflow), { cache: 'no-store' });
      if (response.ok) state.name = (await response.json()).name;
    } catch {
      // the name is only shown; the drawing does not need it
    }
    showName();
  }

  return {
    own,
    // Drafts kept in this browser are the shared sketch's alone: a signed-in user's drawings
    // live in their workflows, and the unsaved-changes guard keeps them from being lost.
    keepsDraft: !own,
    hasWorkflow: () => Boolean(state.workflow),
    graphUrl(base, current) {
      if (!state.workflow) return base;
      const version = current ? '' : state.version;
      return base + '?workflow=' + encodeURIComponent(state.workflow) + (version ? '&version=' + encodeURIComponent(version) : '');
    },
    // After reading the graph: what the status line says it shows.
    opened(response) {
      if (!own) return _('Showing the workflow last saved on the portal.');
      state.version = response.headers.get('X-Workflow-Version') || state.version;
      const current = response.headers.get('X-Workflow-Current');
      readName();
      return current && current !== state.version
        ? fill(_('Showing your saved workflow. This is version %s; the newest is version %s.'), state.version, current)
        : _('Showing your saved workflow.');
    },
    fields(firstBoxName) {
      if (!own) return {};
      if (state.workflow) return { workflow: state.workflow, version: state.version };
      const typed = byId('workflow-name').value.trim();
      return { name: typed || firstBoxName || '' };
    },
    // The answer of a save that was taken: its status message.
    saved(body) {
      if (!own) return _('Saved the workflow.');
      state.workflow = String(body.workflow);
      state.version = String(body.version);
      state.name = body.name;
      remember();
      return fill(_('Saved version %s of “%s”.'), body.version, body.name);
    },
    // Another save came first: the drawing is now based on current, or saved as a new copy.
    overwriteFrom(current) {
      state.version = String(current);
    },
    asCopy() {
      byId('workflow-name').value = fill(_('Copy of %s'), state.name || _('Untitled'));
      state.workflow = '';
      state.version = '';
      remember();
    },
    show: showName,
  };
}

// The choice offered after a 409; act(choice) is called with 'reload', 'overwrite' or 'copy'.
export function offerConflictChoice(current, act) {
  const box = byId('conflict-choice');
  const version = document.createElement('span');
  version.id = 'conflict-version';
  version.textContent = String(current);
  fillInto(byId('conflict-text'), _('Version %s of this workflow was saved since you opened it.'), version);
  box.hidden = false;
  byId('conflict-reload').focus();
  const choose = (choice) => () => {
    box.hidden = true;
    act(choice);
  };
  byId('conflict-reload').onclick = choose('reload');
  byId('conflict-overwrite').onclick = choose('overwrite');
  byId('conflict-copy').onclick = choose('copy');
}
