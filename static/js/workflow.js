// The workflow editor: boxes for catalog resources, links between them, and the graph as
// mxGraph XML, sent to the portal, exported to a file or opened from one.
(function () {
  'use strict';

  const TYPES = {
    data: { label: 'Data set', fill: '#1b7f3b' },
    computing: { label: 'Computing unit', fill: '#6f42c1' },
    storage: { label: 'Storage', fill: '#b35900' },
    datacenter: { label: 'Datacenter', fill: '#0b5ed7' },
  };
  const BOX = { width: 150, height: 54, gapX: 70, gapY: 50, margin: 20 };
  const DRAFT_KEY = 'zuscout.workflow.draft';

  const editor = document.getElementById('workflow-editor');
  const container = document.getElementById('workflow-graph');
  const statusBox = document.getElementById('workflow-status');
  const idInput = document.getElementById('resource-id');
  const nameInput = document.getElementById('resource-name');
  const fileInput = document.getElementById('open-file');

  function showStatus(text, kind) {
    statusBox.textContent = text;
    statusBox.className = 'workflow-status mt-2 alert py-2 mb-0 alert-' + kind;
  }

  if (!window.mxClient || !mxClient.isBrowserSupported()) {
    showStatus('This browser cannot run the workflow editor.', 'danger');
    return;
  }

  // Labels, IDs and types stay text when a graph is read back; mxGraph would otherwise turn
  // a numeric-looking "007" into the number 7.
  const TEXT_ATTRIBUTES = new Set(['value', 'style', 'rID', 'rType']);
  const cellCodec = mxCodecRegistry.getCodec(mxCell);
  const isNumericAttribute = cellCodec.isNumericAttribute;
  cellCodec.isNumericAttribute = function (dec, attr, obj) {
    return !TEXT_ATTRIBUTES.has(attr.name) && isNumericAttribute.call(this, dec, attr, obj);
  };

  mxEvent.disableContextMenu(container);
  // mxGraph keeps clicks from moving the focus; the canvas takes it so Delete reaches it.
  container.addEventListener('pointerdown', () => container.focus({ preventScroll: true }));
  const graph = new mxGraph(container);
  const model = graph.getModel();
  graph.setConnectable(true);
  graph.setAllowDanglingEdges(false);
  graph.setMultigraph(false);
  graph.setCellsEditable(false);
  graph.setTooltips(true);
  // Labels are always text, whatever style a graph read back carries (html=1 would make mxGraph
  // write them as markup).
  graph.isHtmlLabel = () => false;
  new mxRubberband(graph);

  const stylesheet = graph.getStylesheet();
  for (const [type, t] of Object.entries(TYPES)) {
    stylesheet.putCellStyle(type, {
      [mxConstants.STYLE_ROUNDED]: 1,
      [mxConstants.STYLE_FILLCOLOR]: t.fill,
      [mxConstants.STYLE_STROKECOLOR]: '#1f2328',
      [mxConstants.STYLE_FONTCOLOR]: '#ffffff',
      [mxConstants.STYLE_FONTSIZE]: 13,
    });
  }
  const edgeStyle = stylesheet.getDefaultEdgeStyle();
  edgeStyle[mxConstants.STYLE_STROKECOLOR] = '#3d4750';
  edgeStyle[mxConstants.STYLE_STROKEWIDTH] = 2;

  // mxGraph writes a tooltip given as a string as HTML; a node it takes as it is (a text node,
  // as it also asks for the tooltip's length).
  graph.getTooltipForCell = function (cell) {
    if (!Object.hasOwn(TYPES, cell.rType)) return '';
    return document.createTextNode(TYPES[cell.rType].label + ' ' + cell.rID);
  };

  // The first grid slot that no box covers.
  function freeSpot() {
    const taken = model.getChildVertices(graph.getDefaultParent()).map((c) => c.getGeometry());
    const stepX = BOX.width + BOX.gapX;
    const stepY = BOX.height + BOX.gapY;
    const columns = Math.max(1, Math.floor((container.clientWidth - BOX.margin) / stepX));
    let spot = { x: BOX.margin, y: BOX.margin };
    for (let i = 0; i <= taken.length * 4; i++) {
      spot = { x: BOX.margin + (i % columns) * stepX, y: BOX.margin + Math.floor(i / columns) * stepY };
      const clash = taken.some((g) => spot.x < g.x + g.width && g.x < spot.x + BOX.width &&
                                      spot.y < g.y + g.height && g.y < spot.y + BOX.height);
      if (!clash) break;
    }
    return spot;
  }

  function addBox(type, id, name) {
    const spot = freeSpot();
    let cell;
    model.beginUpdate();
    try {
      cell = graph.insertVertex(graph.getDefaultParent(), null, name || id, spot.x, spot.y,
                                BOX.width, BOX.height, type);
      // Plain fields of a cell are written as attributes of its own mxCell element.
      cell.rID = id;
      cell.rType = type;
    } finally {
      model.endUpdate();
    }
    graph.setSelectionCell(cell);
    graph.scrollCellToVisible(cell);
    return cell;
  }

  function graphXml() {
    return mxUtils.getXml(new mxCodec().encode(model));
  }

  // What the editor itself writes: a model of cells with their geometry. mxGraph's codec would
  // build any object a document names, so a graph read back from a file or this browser's
  // storage holds nothing else.
  const GRAPH_ELEMENTS = new Set(['mxGraphModel', 'root', 'mxCell', 'mxGeometry', 'mxPoint', 'Array']);

  // Why a graph read back is not one the editor wrote; null when it is.
  function graphProblem(doc) {
    for (const element of doc.getElementsByTagName('*')) {
      if (!GRAPH_ELEMENTS.has(element.nodeName)) return 'it holds an element ' + element.nodeName;
      if (element.nodeName !== 'mxCell') continue;
      const type = element.getAttribute('rType');
      const style = element.getAttribute('style');
      if (type === null) {
        if (style !== null) return 'a cell has a style of its own';
      } else if (!Object.hasOwn(TYPES, type)) {
        return 'a box has the unknown type ' + type;
      } else if (!element.getAttribute('rID') || (style !== null && style !== type)) {
        return 'a box has no resource ID or a style other than its type';
      }
    }
    return null;
  }

  function loadXml(text) {
    const doc = mxUtils.parseXml(text);
    const top = doc.documentElement;
    if (!top || top.nodeName !== 'mxGraphModel' || doc.getElementsByTagName('parsererror').length) {
      throw new Error('this is not an mxGraph model');
    }
    const problem = graphProblem(doc);
    if (problem) throw new Error('this is not a workflow of this editor: ' + problem);
    new mxCodec(doc).decode(top, model);
  }

  // Query-component escaping: the portal undoes it once more after the form decoding.
  function queryEscape(text) {
    return encodeURIComponent(text)
      .replace(/[!'()*]/g, (c) => '%' + c.charCodeAt(0).toString(16).toUpperCase())
      .replace(/%20/g, '+');
  }

  async function save() {
    const button = document.getElementById('save-graph');
    button.disabled = true;
    try {
      const response = await fetch(editor.dataset.saveUrl, {
        method: 'POST',
        body: new URLSearchParams({ xml: queryEscape(graphXml()) }),
      });
      await response.text();  // the answer is empty; reading it lets the request finish
      if (response.ok) {
        showStatus('Saved the workflow.', 'success');
      } else {
        showStatus('The portal did not take the workflow (status ' + response.status + ').', 'danger');
      }
    } catch (e) {
      showStatus('The workflow could not be sent: ' + e.message, 'danger');
    } finally {
      button.disabled = false;
    }
  }

  function exportGraph() {
    const url = URL.createObjectURL(new Blob([graphXml()], { type: 'application/xml' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = 'graph.xml';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 0);
    showStatus('Exported the workflow as graph.xml.', 'success');
  }

  function openFile() {
    const file = fileInput.files[0];
    if (!file) return;
    const reader = new FileReader();
    reader.onload = () => {
      try {
        loadXml(reader.result);
        showStatus('Opened ' + file.name + '.', 'success');
      } catch (e) {
        showStatus('Could not open ' + file.name + ': ' + e.message + '.', 'danger');
      }
    };
    reader.onerror = () => showStatus('Could not read ' + file.name + '.', 'danger');
    reader.readAsText(file);
    fileInput.value = '';  // the same file can be opened again
  }

  function linkSelected() {
    const boxes = graph.getSelectionCells().filter((c) => model.isVertex(c));
    if (boxes.length !== 2) {
      showStatus('Select exactly two boxes to link them: the first one selected is the source.', 'warning');
    } else if (graph.getEdgesBetween(boxes[0], boxes[1], true).length) {
      showStatus('These boxes are already linked.', 'warning');
    } else {
      graph.setSelectionCell(graph.insertEdge(graph.getDefaultParent(), null, '', boxes[0], boxes[1]));
    }
  }

  function deleteSelected() {
    if (graph.isSelectionEmpty()) {
      showStatus('Select the boxes or links to delete first.', 'warning');
      return;
    }
    graph.removeCells(graph.getSelectionCells(), true);
  }

  function newGraph() {
    if (model.getChildCount(graph.getDefaultParent()) &&
        !window.confirm('Remove every box and link and start a new workflow?')) {
      return;
    }
    model.clear();
    showStatus('Started a new workflow.', 'info');
  }

  // A details page links here with #add=<type>:<ID>:<name>, each part URL-encoded.
  function addFromHash() {
    const entries = location.hash.replace(/^#/, '').split('&').filter((p) => p.startsWith('add='));
    if (!entries.length) return;
    for (const entry of entries) {
      try {
        const [type, id, ...name] = entry.slice(4).split(':').map(decodeURIComponent);
        // The type is one of the four; the ID and name are shown as text, whatever they hold.
        if (!Object.hasOwn(TYPES, type) || !id) throw new Error('bad link');
        addBox(type, id, name.join(':'));
        showStatus('Added ' + TYPES[type].label.toLowerCase() + ' ' + (name.join(':') || id) + '.', 'success');
      } catch (e) {
        showStatus('The link to add a resource is not valid.', 'danger');
      }
    }
    history.replaceState(null, '', location.pathname + location.search);
  }

  // The drawing survives leaving the page, e.g. to add a resource from its details page.
  function keepDraft() {
    try {
      localStorage.setItem(DRAFT_KEY, graphXml());
    } catch (e) {
      // Storage may be off or full; the editor works without a draft.
    }
  }

  function restoreDraft() {
    let draft = null;
    try {
      draft = localStorage.getItem(DRAFT_KEY);
      if (draft) loadXml(draft);
    } catch (e) {
      if (draft) showStatus('The workflow kept in this browser could not be read; starting a new one.', 'warning');
    }
  }

  document.querySelectorAll('.palette-button').forEach((button) => {
    button.addEventListener('click', () => {
      const id = idInput.value.trim();
      if (!id) {
        showStatus('Enter the resource ID first.', 'warning');
        idInput.focus();
        return;
      }
      addBox(button.value, id, nameInput.value.trim());
      idInput.value = '';
      nameInput.value = '';
    });
  });
  document.getElementById('palette').addEventListener('submit', (e) => e.preventDefault());
  document.getElementById('link-selected').addEventListener('click', linkSelected);
  document.getElementById('delete-selected').addEventListener('click', deleteSelected);
  document.getElementById('new-graph').addEventListener('click', newGraph);
  document.getElementById('save-graph').addEventListener('click', save);
  document.getElementById('export-graph').addEventListener('click', exportGraph);
  document.getElementById('open-graph').addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', openFile);

  const keys = new mxKeyHandler(graph);
  keys.bindKey(46, deleteSelected);  // Delete
  keys.bindKey(8, deleteSelected);   // Backspace

  restoreDraft();
  model.addListener(mxEvent.CHANGE, keepDraft);
  addFromHash();
  window.addEventListener('hashchange', addFromHash);
})();
