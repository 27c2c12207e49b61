// The canvas by keyboard: Tab and Shift+Tab go through the boxes (and on out of the canvas
// after the last), arrows move the selected boxes, Enter opens a box's record page, L on one
// box and then on another links them, Delete deletes, Escape selects nothing, and Ctrl/Cmd
// with Z, Shift+Z, Y, A, C and V undo, redo, select all, copy and paste. The box in focus is
// the selected one, and is announced.

import { pathSegment } from './catalog.js';
import { _, _n, fill } from './i18n.js';
import { showStatus } from './status.js';

const STEP = 10;  // pixels an arrow moves a box; with Shift, one

export function setUpKeyboard(editor, announcer) {
  const { graph, model, container } = editor;
  const selectedBoxes = () => graph.getSelectionCells().filter(editor.isBox);

  // Reading order: top to bottom, then left to right.
  function orderedBoxes() {
    const at = (cell) => cell.getGeometry();
    return editor.boxes().sort((a, b) => at(a).y - at(b).y || at(a).x - at(b).x);
  }

  // Selects the next (or previous) box; false when there is none, so that Tab leaves the canvas.
  function step(back) {
    const boxes = orderedBoxes();
    const current = boxes.indexOf(selectedBoxes()[0]);
    const next = current < 0 ? (back ? boxes.length - 1 : 0) : current + (back ? -1 : 1);
    if (next < 0 || next >= boxes.length) {
      graph.clearSelection();
      return false;
    }
    graph.setSelectionCell(boxes[next]);
    graph.scrollCellToVisible(boxes[next]);
    return true;
  }

  // L on a box marks where a link starts; L on another draws it.
  let linkStart = null;
  function linkKey() {
    const boxes = selectedBoxes();
    if (boxes.length !== 1) {
      showStatus(_('To link two boxes, press L on the first, go to the second and press L again.'), 'info');
    } else if (!linkStart || !model.contains(linkStart)) {
      linkStart = boxes[0];
      showStatus(fill(_('Linking from %s: go to the box to link it to and press L again; Escape stops.'),
                      editor.describe(linkStart)), 'info');
    } else {
      const from = linkStart;
      linkStart = null;
      editor.link(from, boxes[0]);
    }
  }

  function openRecord() {
    const boxes = selectedBoxes();
    if (boxes.length !== 1) return;
    const box = boxes[0];
    window.open('/details/' + box.rType + '/' + pathSegment(box.rID), '_blank', 'noopener');
  }

  // Undo, redo, select all, copy and paste under Ctrl (Cmd on a Mac).
  const COMMANDS = {
    z: (e) => (e.shiftKey ? editor.redo() : editor.undo()),
    y: () => editor.redo(),
    a: () => editor.selectAll(),
    c: () => editor.copy(),
    v: () => editor.paste(),
  };
  const MOVES = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

  container.addEventListener('keydown', (e) => {
    if (e.altKey) return;
    let handled = true;
    if (e.ctrlKey || e.metaKey) {
      const command = COMMANDS[e.key.toLowerCase()];
      if (command) command(e);
      else handled = false;
    } else if (e.key === 'Tab') {
      handled = step(e.shiftKey);
    } else if (Object.hasOwn(MOVES, e.key) && selectedBoxes().length) {
      const [dx, dy] = MOVES[e.key].map((d) => d * (e.shiftKey ? 1 : STEP));
      graph.moveCells(selectedBoxes(), dx, dy);
      graph.scrollCellToVisible(selectedBoxes()[0]);
    } else if (e.key === 'Enter') {
      openRecord();
    } else if (e.key === 'l' || e.key === 'L') {
      linkKey();
    } else if (e.key === 'Delete' || e.key === 'Backspace') {
      editor.deleteSelected();
    } else if (e.key === 'Escape') {
      linkStart = null;
      graph.clearSelection();
    } else {
      handled = false;
    }
    if (handled) e.preventDefault();
  });

  // What is in focus, for screen readers: the one selected box, or how many are selected.
  graph.getSelectionModel().addListener(mxEvent.CHANGE, () => {
    const cells = graph.getSelectionCells();
    if (cells.length === 1 && editor.isBox(cells[0])) {
      const links = model.getEdges(cells[0]).length;
      announcer.textContent = fill(_n('%s, one link. Arrows move it, Enter opens its record page, Delete deletes it.',
                                      '%s, %d links. Arrows move it, Enter opens its record page, Delete deletes it.',
                                      links), editor.describe(cells[0]));
    } else {
      announcer.textContent = cells.length ? _n('%d item selected.', '%d items selected.', cells.length) : '';
    }
  });
}
