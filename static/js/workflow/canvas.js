// The drawing itself: an mxGraph canvas whose boxes stand for catalog resources. A box
// carries its resource's ID and type word (rID, rType) as the portal's save reads them, and
// shows the resource's name and kind. Every text the canvas shows is set as text.

import { _, fill } from './i18n.js';
import { KINDS, isKind } from './resource-kinds.js';

const BOX = { width: 180, height: 56, gapX: 60, gapY: 40, margin: 20 };
const NAME_LENGTH = 24;  // longer names are cut in the box; the tooltip has them whole
const EDGE_BAND = 10;    // pixels inside a box's border from which a drag draws a link
const SELECTION_GAP = 2; // pixels between a selected box and its ring

// Labels, IDs and types stay text when a graph is read back; mxGraph would otherwise turn
// a numeric-looking "007" into the number 7.
function keepAttributesText() {
  const TEXT_ATTRIBUTES = new Set(['value', 'style', 'rID', 'rType']);
  const cellCodec = mxCodecRegistry.getCodec(mxCell);
  const isNumericAttribute = cellCodec.isNumericAttribute;
  cellCodec.isNumericAttribute = function (dec, attr, obj) {
    return !TEXT_ATTRIBUTES.has(attr.name) && isNumericAttribute.call(this, dec, attr, obj);
  };
}

function addStyles(graph) {
  const stylesheet = graph.getStylesheet();
  // Each kind's colour is the site's (--zs-<type word> in site.css): white text on each meets
  // the AA contrast ratio for normal text.
  const site = getComputedStyle(document.documentElement);
  for (const type of Object.keys(KINDS)) {
    stylesheet.putCellStyle(type, {
      [mxConstants.STYLE_ROUNDED]: 1,
      [mxConstants.STYLE_FILLCOLOR]: site.getPropertyValue('--zs-' + type).trim(),
      [mxConstants.STYLE_STROKECOLOR]: '#1f2328',
      [mxConstants.STYLE_FONTCOLOR]: '#ffffff',
      [mxConstants.STYLE_FONTSIZE]: 13,
    });
  }
  const edgeStyle = stylesheet.getDefaultEdgeStyle();
  edgeStyle[mxConstants.STYLE_STROKECOLOR] = '#3d4750';
  edgeStyle[mxConstants.STYLE_STROKEWIDTH] = 2;
  // The selection is the keyboard's focus as well: drawn thick and dark, a little outside the
  // box, where it stands on the canvas's white whatever the kind's colour.
  mxConstants.VERTEX_SELECTION_COLOR = '#1f2328';
  mxConstants.VERTEX_SELECTION_STROKEWIDTH = 3;
  mxVertexHandler.prototype.getSelectionBounds = function (state) {
    const ring = SELECTION_GAP + mxConstants.VERTEX_SELECTION_STROKEWIDTH;
    return new mxRectangle(Math.round(state.x) - ring, Math.round(state.y) - ring,
                           Math.round(state.width) + 2 * ring, Math.round(state.height) + 2 * ring);
  };
  mxConstants.VERTEX_SELECTION_DASHED = false;
  mxConstants.EDGE_SELECTION_COLOR = '#0b4f6c';
  mxConstants.EDGE_SELECTION_STROKEWIDTH = 3;
}

// A drag that starts near a box's border draws a link; one from further inside moves the box.
function linkFromEdges(graph) {
  const handler = graph.connectionHandler;
  handler.cursor = 'crosshair';
  const marker = handler.marker;
  marker.validColor = '#1a7f37';
  marker.invalidColor = '#cf222e';
  marker.intersects = function (state, me) {
    if (handler.isConnecting()) return true;
    const x = me.getGraphX() - state.x;
    const y = me.getGraphY() - state.y;
    const band = Math.min(EDGE_BAND, state.width / 4, state.height / 4);
    return x >= 0 && y >= 0 && x <= state.width && y <= state.height &&
      (x < band || y < band || state.width - x < band || state.height - y < band);
  };
  // A click on the border without a drag selects the box, as a click anywhere else on it does.
  const mouseUp = handler.mouseUp;
  handler.mouseUp = function (sender, me) {
    const clicked = this.first && !this.isConnecting() && this.previous ? this.previous.cell : null;
    mouseUp.apply(this, arguments);
    if (clicked) graph.selectCellForEvent(clicked, me.getEvent());
  };
}

export function createCanvas(container) {
  keepAttributesText();
  mxEvent.disableContextMenu(container);
  // mxGraph keeps clicks from moving the focus; the canvas takes it so the keys reach it.
  container.addEventListener('pointerdown', () => container.focus({ preventScroll: true }));

  const graph = new mxGraph(container);
  const model = graph.getModel();
  graph.setConnectable(true);
  graph.setAllowDanglingEdges(false);
  graph.setCellsDisconnectable(false);
  graph.setCellsEditable(false);
  graph.setCellsResizable(false);
  graph.setTooltips(true);
  // Labels are always text, whatever style a graph read back carries (html=1 would make
  // mxGraph write them as markup).
  graph.isHtmlLabel = () => false;
  new mxRubberband(graph);
  addStyles(graph);
  linkFromEdges(graph);

  const isBox = (cell) => model.isVertex(cell) && isKind(cell.rType);
  const nameOf = (cell) => String(cell.value || cell.rID);
  const shorten = (text) => (text.length > NAME_LENGTH ? text.slice(0, NAME_LENGTH - 1) + '…' : text);
  // "Argo Float Profiles (data set)": how messages name a box.
  const describe = (cell) => nameOf(cell) + ' (' + KINDS[cell.rType].inSentence + ')';

  const label = graph.getLabel;
  graph.getLabel = function (cell) {
    return isBox(cell) ? shorten(nameOf(cell)) + '\n' + KINDS[cell.rType].label : label.apply(this, arguments);
  };

  // mxGraph writes a tooltip given as a string as HTML; a node it takes as it is (a text
  // node, as it also asks for the tooltip's length). Others add tips for their cells here.
  const tooltips = [(cell) => (isBox(cell) ? fill(_('%s: %s (ID %s)'), KINDS[cell.rType].label, nameOf(cell), cell.rID) : '')];
  graph.getTooltipForCell = function (cell) {
    for (const tip of tooltips) {
      const text = tip(cell);
      if (text) return document.createTextNode(text);
    }
    return '';
  };

  const boxes = () => model.getChildVertices(graph.getDefaultParent()).filter(isBox);

  // The first grid slot that no box covers.
  function freeSpot() {
    const taken = boxes().map((c) => c.getGeometry());
    const stepX = BOX.width + BOX.gapX;
    const stepY = BOX.height + BOX.gapY;
    const columns = Math.max(1, Math.floor((container.clientWidth / graph.view.scale - BOX.margin) / stepX));
    let spot = { x: BOX.margin, y: BOX.margin };
    for (let i = 0; i <= taken.length * 4; i++) {
      spot = { x: BOX.margin + (i % columns) * stepX, y: BOX.margin + Math.floor(i / columns) * stepY };
      const clash = taken.some((g) => spot.x < g.x + g.width && g.x < spot.x + BOX.width &&
                                      spot.y < g.y + g.height && g.y < spot.y + BOX.height);
      if (!clash) break;
    }
    return spot;
  }

  // The drawing's point under a point of the page, as the top left corner of a box centred there.
  function boxCornerAt(clientX, clientY) {
    const point = mxUtils.convertPoint(container, clientX, clientY);
    const { scale, translate } = graph.view;
    return { x: Math.max(0, point.x / scale - translate.x - BOX.width / 2),
             y: Math.max(0, point.y / scale - translate.y - BOX.height / 2) };
  }

  // Places a box for a resource (at a corner from boxCornerAt, or the first free slot),
  // selects it and returns it.
  function addBox(type, id, name, at) {
    const spot = at || freeSpot();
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

  return { container, graph, model, isBox, boxes, describe, addBox, boxCornerAt,
           addTooltip: (tip) => tooltips.push(tip) };
}
