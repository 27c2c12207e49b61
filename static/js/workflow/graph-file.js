// The drawing as mxGraph XML: written for the portal and for files, read back from the
// portal, this browser's storage or a file after the same checks, and drawn as an SVG picture.

import { isKind } from './resource-kinds.js';
import { _, fill } from './i18n.js';
import { showStatus } from './status.js';

// What the editor itself writes: a model of cells with their geometry. mxGraph's codec would
// build any object a document names, so a graph read back holds nothing else.
const GRAPH_ELEMENTS = new Set(['mxGraphModel', 'root', 'mxCell', 'mxGeometry', 'mxPoint', 'Array']);

// Why a graph read back is not one the editor wrote, said to its reader; null when it is.
function graphProblem(doc) {
  for (const element of doc.getElementsByTagName('*')) {
    if (!GRAPH_ELEMENTS.has(element.nodeName)) return fill(_('this is not a workflow of this editor: it holds an element %s'), element.nodeName);
    if (element.nodeName !== 'mxCell') continue;
    const type = element.getAttribute('rType');
    const style = element.getAttribute('style');
    if (type === null) {
      if (style !== null) return _('this is not a workflow of this editor: a cell has a style of its own');
    } else if (!isKind(type)) {
      return fill(_('this is not a workflow of this editor: a box has the unknown type %s'), type);
    } else if (!element.getAttribute('rID') || (style !== null && style !== type)) {
      return _('this is not a workflow of this editor: a box has no resource ID or a style other than its type');
    }
  }
  return null;
}

function download(text, type, name) {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

export function graphFile(editor) {
  const { graph, model } = editor;
  const xml = () => mxUtils.getXml(new mxCodec().encode(model));

  // Replaces the drawing with the graph in text; throws an Error saying why it cannot.
  function load(text) {
    const doc = mxUtils.parseXml(text);
    const top = doc.documentElement;
    if (!top || top.nodeName !== 'mxGraphModel' || doc.getElementsByTagName('parsererror').length) {
      throw new Error(_('this file is not a workflow saved or exported by this editor'));
    }
    const problem = graphProblem(doc);
    if (problem) throw new Error(problem);
    new mxCodec(doc).decode(top, model);
  }

  // The drawing as it is shown, cut to what it covers.
  function svg() {
    const border = 10;
    const bounds = graph.getGraphBounds();
    const doc = mxUtils.createXmlDocument();
    const root = doc.createElementNS(mxConstants.NS_SVG, 'svg');
    root.setAttributeNS('http://www.w3.org/2000/xmlns/', 'xmlns:xlink', mxConstants.NS_XLINK);
    const width = Math.ceil(bounds.width + 2 * border);
    const height = Math.ceil(bounds.height + 2 * border);
    root.setAttribute('width', width);
    root.setAttribute('height', height);
    root.setAttribute('viewBox', '0 0 ' + width + ' ' + height);
    root.setAttribute('version', '1.1');
    doc.appendChild(root);
    const canvas = new mxSvgCanvas2D(root);
    canvas.translate(border - bounds.x, border - bounds.y);
    new mxImageExport().drawState(graph.getView().getState(model.root), canvas);
    return mxUtils.getXml(root);
  }

  function exportXml() {
    download(xml(), 'application/xml', 'graph.xml');
    showStatus(_('Exported the workflow as graph.xml.'), 'success');
  }

  function exportSvg() {
    if (!editor.boxes().length) {
      showStatus(_('There is nothing to draw yet: place a resource first.'), 'warning');
      return;
    }
    download(svg(), 'image/svg+xml', 'graph.svg');
    showStatus(_('Exported the drawing as graph.svg.'), 'success');
  }

  // Reads an exported file; then(text, name) takes what it holds.
  function readFile(file, then) {
    const reader = new FileReader();
    reader.onload = () => then(reader.result, file.name);
    reader.onerror = () => showStatus(fill(_('Could not read %s.'), file.name), 'danger');
    reader.readAsText(file);
  }

  return { xml, load, exportXml, exportSvg, readFile };
}
