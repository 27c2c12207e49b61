// Editing the drawing: undo and redo, delete, select all, copy and paste, zoom and fit, the
// minimap, and "Arrange" with a layered layout. Each action is one function here; the
// toolbar buttons and the keys call them.

import { _, _n, fill, percent } from './i18n.js';
import { showStatus } from './status.js';

const MARGIN = 20;

export function setUpEditing(editor, minimap) {
  const { graph, model } = editor;
  const button = (id) => document.getElementById(id);

  const history = new mxUndoManager();
  const remember = (sender, evt) => history.undoableEditHappened(evt.getProperty('edit'));
  model.addListener(mxEvent.UNDO, remember);
  graph.getView().addListener(mxEvent.UNDO, remember);

  function refreshButtons() {
    button('undo').disabled = !history.canUndo();
    button('redo').disabled = !history.canRedo();
  }
  history.addListener(mxEvent.CHANGE, refreshButtons);
  for (const event of [mxEvent.UNDO, mxEvent.REDO, mxEvent.ADD, mxEvent.CLEAR]) {
    history.addListener(event, refreshButtons);
  }

  const showZoom = () => showStatus(fill(_('Zoomed to %s.'), percent(zoom())), 'info');
  // The scale in whole percent.
  function zoom() {
    return Math.round(graph.view.scale * 100) / 100;
  }
  function fitDrawing() {
    graph.fit(MARGIN);
    if (graph.view.scale > 1) graph.zoomTo(1);
  }

  const actions = {
    undo() {
      if (!history.canUndo()) {
        showStatus(_('Nothing to undo.'), 'info');
        return;
      }
      history.undo();
      showStatus(_('Undone. Redo brings it back.'), 'info');
    },
    redo() {
      if (!history.canRedo()) {
        showStatus(_('Nothing to redo.'), 'info');
        return;
      }
      history.redo();
      showStatus(_('Redone.'), 'info');
    },
    // A graph just read is where undo stops.
    forgetHistory() {
      history.clear();
    },
    deleteSelected() {
      if (graph.isSelectionEmpty()) {
        showStatus(_('Select the boxes or links to delete first.'), 'warning');
        return;
      }
      const count = graph.getSelectionCount();
      graph.removeCells(graph.getSelectionCells(), true);
      showStatus(_n('Deleted one item. Undo brings it back.', 'Deleted %d items. Undo brings it back.', count), 'info');
    },
    selectAll() {
      graph.selectAll();
      const count = graph.getSelectionCount();
      showStatus(count === 0 ? _('There is nothing to select.') : _n('Selected one item.', 'Selected all %d items.', count), 'info');
    },
    copy() {
      const boxes = graph.getSelectionCells().filter(editor.isBox);
      if (!boxes.length) {
        showStatus(_('Select the boxes to copy first.'), 'warning');
        return;
      }
      // Links between copied boxes go with them.
      const links = graph.getAllEdges(boxes).filter((e) =>
        boxes.includes(model.getTerminal(e, true)) && boxes.includes(model.getTerminal(e, false)));
      mxClipboard.copy(graph, [...boxes, ...new Set(links)]);
      showStatus(_n('Copied one box.', 'Copied %d boxes.', boxes.length), 'info');
    },
    paste() {
      if (mxClipboard.isEmpty()) {
        showStatus(_('Copy boxes first, then paste them.'), 'warning');
        return;
      }
      mxClipboard.paste(graph);
      const count = graph.getSelectionCells().filter(editor.isBox).length;
      showStatus(_n('Pasted one box.', 'Pasted %d boxes.', count), 'info');
    },
    zoomIn() {
      graph.zoomIn();
      showZoom();
    },
    zoomOut() {
      graph.zoomOut();
      showZoom();
    },
    // The whole drawing in view, never larger than its own size.
    fit() {
      if (!editor.boxes().length) {
        showStatus(_('Place resources first; then Fit shows them all.'), 'info');
        return;
      }
      fitDrawing();
      showStatus(fill(_('The whole workflow is in view, at %s.'), percent(zoom())), 'info');
    },
    arrange() {
      if (!editor.boxes().length) {
        showStatus(_('Place resources first, then arrange them.'), 'warning');
        return;
      }
      // Left to right along the links, in layers; links keep no style of their own.
      const layout = new mxHierarchicalLayout(graph, mxConstants.DIRECTION_WEST);
      layout.disableEdgeStyle = false;
      layout.intraCellSpacing = 40;
      layout.interRankCellSpacing = 80;
      model.beginUpdate();
      try {
        layout.execute(graph.getDefaultParent());
        // The layout starts at the very corner; keep the margin a placed box has.
        const bounds = graph.getBoundingBoxFromGeometry(model.getChildCells(graph.getDefaultParent()), true);
        graph.moveCells(model.getChildCells(graph.getDefaultParent()), MARGIN - bounds.x, MARGIN - bounds.y);
      } finally {
        model.endUpdate();
      }
      // No box is left cut off at the canvas's edge.
      fitDrawing();
      showStatus(_('Arranged the boxes along their links.'), 'info');
    },
  };

  const buttons = {
    undo: actions.undo, redo: actions.redo, 'delete-selected': actions.deleteSelected,
    'select-all': actions.selectAll, 'copy-selected': actions.copy, paste: actions.paste,
    'zoom-in': actions.zoomIn, 'zoom-out': actions.zoomOut, 'zoom-fit': actions.fit,
    arrange: actions.arrange, 'link-selected': editor.linkSelected,
  };
  for (const [id, action] of Object.entries(buttons)) button(id).addEventListener('click', action);
  refreshButtons();

  // The minimap shows the whole drawing and the part in view, which a drag in it moves.
  new mxOutline(graph, minimap);

  Object.assign(editor, actions);
}
