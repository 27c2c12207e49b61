// The side panel: the workspace's resources by kind, a search over the catalog with a kind
// filter, and a resource by its ID, which is looked up in the catalog first. Enter on an entry
// (or a click) places its box; so does dragging it onto the canvas. Links from record pages
// (#add=<type>:<ID>:<name>) place theirs the same way.

import { getJson, lookUp, resource } from './catalog.js';
import { _, _n, fill, fillInto, number } from './i18n.js';
import { KINDS } from './resource-kinds.js';
import { showStatus } from './status.js';

const DRAG_TYPE = 'application/x-zuscout-resource';

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

export function setUpPanel(editor) {
  const { container } = editor;
  const byId = (id) => document.getElementById(id);

  function place(found, at, fromKeyboard) {
    const box = editor.addBox(found.kind, found.id, found.name, at);
    showStatus(fill(_('Placed %s.'), editor.describe(box)), 'success');
    // The new box is shown (on a phone the canvas stands above the panel); keyboard users go on
    // in the canvas, where it is selected.
    container.scrollIntoView({ block: 'nearest', behavior: 'instant' });
    if (fromKeyboard) container.focus({ preventScroll: true });
  }

  // Adds a search hit to the workspace, as its record page's form does, and shows the
  // workspace again.
  async function addToWorkspace(found, button) {
    button.disabled = true;
    try {
      const response = await fetch('/details/' + found.kind + '/' + encodeURIComponent(found.id),
        { method: 'POST', body: new URLSearchParams({ name: found.name }) });
      await response.text();
      if (!response.ok) throw new Error(fill(_('status %s'), response.status));
      showStatus(fill(_('Added %s to the workspace.'), found.name), 'success');
      showWorkspace();
    } catch (e) {
      showStatus(fill(_('The workspace did not take %s (%s).'), found.name, e.message), 'danger');
    } finally {
      button.disabled = false;
    }
  }

  // An entry of a list: the name, the kind and the ID, as one button; a search hit also has a
  // button that adds it to the workspace.
  function entry(found, addable = false) {
    const item = element('li');
    const button = element('button', 'resource-entry');
    button.type = 'button';
    button.draggable = true;
    button.setAttribute('aria-describedby', 'panel-hint');
    button.append(element('span', 'resource-entry-name', found.name),
                  element('span', 'resource-entry-kind kind-' + found.kind, KINDS[found.kind].label),
                  element('span', 'resource-entry-id', found.id));
    // A click from the keyboard (Enter or Space) has no pointer position: detail is 0.
    button.addEventListener('click', (e) => place(found, null, e.detail === 0));
    button.addEventListener('dragstart', (e) => {
      e.dataTransfer.setData(DRAG_TYPE, JSON.stringify(found));
      e.dataTransfer.effectAllowed = 'copy';
    });
    item.append(button);
    if (addable) {
      const add = element('button', 'btn btn-sm btn-link p-0 resource-entry-add', _('Add to workspace'));
      add.type = 'button';
      add.setAttribute('aria-label', fill(_('Add to workspace: %s'), found.name));
      add.addEventListener('click', () => addToWorkspace(found, add));
      item.append(add);
    }
    return item;
  }

  container.addEventListener('dragover', (e) => {
    if (!e.dataTransfer.types.includes(DRAG_TYPE)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  container.addEventListener('drop', (e) => {
    if (!e.dataTransfer.types.includes(DRAG_TYPE)) return;
    e.preventDefault();
    let dropped = null;
    try {
      const data = JSON.parse(e.dataTransfer.getData(DRAG_TYPE));
      dropped = resource(data.kind, data.id, data.name);
    } catch {
      // reported below
    }
    if (!dropped) {
      showStatus(_('What was dropped is not a resource of the catalog.'), 'warning');
      return;
    }
    place(dropped, editor.boxCornerAt(e.clientX, e.clientY), false);
  });

  async function showWorkspace() {
    const holder = byId('workspace-resources');
    let groups;
    try {
      const response = await getJson('/api/v1/workspace');
      if (!response.ok) throw new Error(fill(_('status %s'), response.status));
      groups = response.body;
    } catch {
      holder.replaceChildren(element('p', 'small text-body-secondary mb-0', _('The workspace could not be loaded.')));
      return;
    }
    const parts = [];
    for (const [kind, label] of Object.entries(KINDS)) {
      const found = (Array.isArray(groups[kind]) ? groups[kind] : [])
        .map((r) => resource(kind, r && r.ID, r && r.name)).filter(Boolean);
      if (!found.length) continue;
      parts.push(element('h4', 'resource-group-title', label.plural));
      const list = element('ul', 'resource-list list-unstyled');
      list.append(...found.map(entry));
      parts.push(list);
    }
    if (!parts.length) {
      const empty = element('p', 'small text-body-secondary mb-0');
      const link = element('a', '', _('record pages'));
      link.href = '/search';
      fillInto(empty, _('Your workspace is empty. Add resources from their %s.'), link);
      parts.push(empty);
    }
    holder.replaceChildren(...parts);
  }

  // The catalog search: one page of hits at a time, "More results" adds the next.
  const hits = byId('catalog-hits');
  const more = byId('catalog-more');
  const summary = byId('catalog-summary');
  let query = null;

  async function search(page) {
    const params = new URLSearchParams({ q: query.q, page: String(page) });
    if (query.kind) params.set('kind', query.kind);
    let answer;
    try {
      const response = await getJson('/api/v1/search?' + params);
      if (!response.ok) throw new Error(fill(_('status %s'), response.status));
      answer = response.body;
    } catch {
      summary.textContent = _('The catalog could not be searched; try again.');
      return;
    }
    const found = (Array.isArray(answer.hits) ? answer.hits : [])
      .map((h) => resource(h && h.kind, h && h.id, h && h.name)).filter(Boolean);
    if (page === 1) hits.replaceChildren();
    hits.append(...found.map((f) => entry(f, true)));
    const paging = answer.paging || {};
    const total = Number(paging.total) || 0;
    summary.textContent = total === 0 ? _('No resources found.')
      : total === 1 ? _('One resource found.')
        : fill(_n('%d resource found, %s shown.', '%d resources found, %s shown.', total), number(hits.childElementCount));
    more.hidden = !(paging.page < paging.pages);
    more.onclick = () => search(page + 1);
  }

  byId('catalog-search').addEventListener('submit', (e) => {
    e.preventDefault();
    query = { q: byId('catalog-q').value.trim(), kind: byId('catalog-kind').value };
    search(1);
  });

  // A typed ID is placed only once the catalog has confirmed it.
  byId('place-by-id').addEventListener('submit', async (e) => {
    e.preventDefault();
    const input = byId('resource-id');
    const id = input.value.trim();
    const kind = byId('resource-kind').value;
    if (!id) {
      showStatus(_('Enter the resource ID first.'), 'warning');
      input.focus();
      return;
    }
    try {
      place(await lookUp(kind, id), null, false);
      input.value = '';
    } catch (err) {
      showStatus(err.message, 'danger');
    }
  });

  // Places the resources a record page's link names, each checked with the catalog.
  async function addFromFragment() {
    const entries = location.hash.replace(/^#/, '').split('&').filter((p) => p.startsWith('add='));
    if (!entries.length) return;
    history.replaceState(null, '', location.pathname + location.search);
    for (const part of entries) {
      let kind;
      let id;
      try {
        [kind, id] = part.slice(4).split(':').map(decodeURIComponent);
      } catch {
        kind = null;
      }
      // The type is one of the four; the ID is shown as text, whatever it holds.
      if (!resource(kind, id)) {
        showStatus(_('The link to add a resource is not valid.'), 'danger');
        continue;
      }
      try {
        place(await lookUp(kind, id), null, false);
      } catch (err) {
        showStatus(err.message, 'danger');
      }
    }
  }

  // On a narrow screen the help and the panel start folded, so that the canvas comes first.
  if (window.matchMedia('(max-width: 991.98px)').matches) {
    for (const fold of ['help-fold', 'panel-fold']) byId(fold).open = false;
  }

  showWorkspace();
  return { addFromFragment };
}
