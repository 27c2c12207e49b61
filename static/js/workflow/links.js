// Links between boxes: a link that joins a box to itself or repeats one already drawn is
// refused with the reason shown; one between kinds that do not usually follow each other is
// kept but drawn dashed, and says why.

import { _, fill } from './i18n.js';
import { KINDS, isKind } from './resource-kinds.js';
import { showStatus } from './status.js';

const UNUSUAL_COLOUR = '#9a4d00';

// Where a link from each kind usually leads: a data set feeds a computation or is kept in
// storage; a computation makes data, writes to storage, feeds the next computation or runs
// in a datacenter; storage is read by computations and sits in a datacenter; a datacenter
// is where things run, so nothing follows it. A kind the portal adds leads nowhere usual yet.
const USUAL_TARGETS = {
  data: ['computing', 'storage'],
  computing: ['computing', 'data', 'storage', 'datacenter'],
  storage: ['computing', 'datacenter'],
  datacenter: [],
};

// Whether a link from a box of one kind to a box of another is unusual.
function unusualLink(from, to) {
  return isKind(from) && isKind(to) && !USUAL_TARGETS[from]?.includes(to);
}

// The kinds of a link's ends as its sentences name them.
const kindsOf = (from, to) => [KINDS[from.rType].inSentence, KINDS[to.rType].inSentence];

export function setUpLinks(editor) {
  const { graph, model, describe } = editor;
  const ends = (edge) => [model.getTerminal(edge, true), model.getTerminal(edge, false)];
  const unusual = (edge) => {
    const [from, to] = ends(edge);
    return Boolean(from && to && unusualLink(from.rType, to.rType));
  };

  // Why a link from source to target may not be drawn, as the status line says it; null when
  // it may.
  function refusal(source, target, edge) {
    if (!source || !target) return null;
    if (source === target) return _('Not linked: a box cannot be linked to itself.');
    if (model.getEdgesBetween(source, target, true).some((e) => e !== edge)) {
      return fill(_('Not linked: %s is already linked to %s.'), describe(source), describe(target));
    }
    return null;
  }

  graph.setMultigraph(false);
  graph.getEdgeValidationError = function (edge, source, target) {
    return refusal(source, target, edge) ?? mxGraph.prototype.getEdgeValidationError.apply(this, arguments);
  };
  // The refusals of links drawn with the mouse end up here.
  graph.validationAlert = (message) => showStatus(message, 'warning');

  // An unusual link is marked by how it is drawn, not in the graph it saves.
  const cellStyle = graph.getCellStyle;
  graph.getCellStyle = function (cell) {
    const style = cellStyle.apply(this, arguments);
    if (!model.isEdge(cell) || !unusual(cell)) return style;
    return { ...style, [mxConstants.STYLE_DASHED]: 1, [mxConstants.STYLE_STROKECOLOR]: UNUSUAL_COLOUR };
  };
  editor.addTooltip((cell) => {
    if (!model.isEdge(cell)) return '';
    const [from, to] = ends(cell);
    if (!from || !to) return '';
    if (!unusual(cell)) return describe(from) + ' → ' + describe(to);
    return fill(_('%s → %s. A %s does not usually lead to a %s.'), describe(from), describe(to), ...kindsOf(from, to));
  });

  function announce(edge) {
    const [from, to] = ends(edge);
    if (unusual(edge)) {
      showStatus(fill(_('Linked %s to %s, but a %s does not usually lead to a %s: the link is drawn dashed.'),
                      describe(from), describe(to), ...kindsOf(from, to)), 'warning');
    } else {
      showStatus(fill(_('Linked %s to %s.'), describe(from), describe(to)), 'success');
    }
  }
  graph.connectionHandler.addListener(mxEvent.CONNECT, (sender, evt) => announce(evt.getProperty('cell')));

  // Links one box to another, unless that is refused; the new link, or null.
  editor.link = function (from, to) {
    const reason = refusal(from, to, null);
    if (reason) {
      showStatus(reason, 'warning');
      return null;
    }
    const edge = graph.insertEdge(graph.getDefaultParent(), null, '', from, to);
    announce(edge);
    return edge;
  };

  // Links the two selected boxes, the first selected to the second. With one box selected (as
  // a tap selects it), the next box tapped or clicked is where the link goes.
  let linkingFrom = null;
  editor.linkSelected = function () {
    const boxes = graph.getSelectionCells().filter(editor.isBox);
    if (boxes.length === 1) {
      linkingFrom = boxes[0];
      showStatus(fill(_('Now tap or click the box to link %s to.'), describe(linkingFrom)), 'info');
      return;
    }
    if (boxes.length !== 2) {
      showStatus(_('Tap or click a box, press Link selected, then tap or click the box to link it to.'), 'warning');
      return;
    }
    const edge = editor.link(boxes[0], boxes[1]);
    if (edge) graph.setSelectionCell(edge);
  };
  graph.addListener(mxEvent.CLICK, (sender, evt) => {
    if (!linkingFrom) return;
    const from = linkingFrom;
    linkingFrom = null;
    const to = evt.getProperty('cell');
    if (!to || !editor.isBox(to)) {
      showStatus(_('Not linked: no box was tapped.'), 'info');
      return;
    }
    const edge = editor.link(from, to);
    if (edge) graph.setSelectionCell(edge);
  });
}
