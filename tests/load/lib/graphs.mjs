// The graphs the load test saves: distinct known texts, so that every read of graph.xml can
// be matched against what was sent.

function box(i, rType) {
  return `<mxCell id="b${i}" value="Box ${i}" style="${rType}" rID="${rType}-${i}" rType="${rType}" vertex="1" parent="1">` +
    `<mxGeometry x="${10 * i}" y="20" width="80" height="40" as="geometry"/></mxCell>`;
}

function model(boxes, links) {
  const cells = ['<mxCell id="0"/>', '<mxCell id="1" parent="0"/>'];
  for (let i = 0; i < boxes; i++) cells.push(box(i, ['data', 'computing', 'storage', 'datacenter'][i % 4]));
  for (let i = 1; i < Math.min(links + 1, boxes); i++) {
    cells.push(`<mxCell id="l${i}" edge="1" source="b${i - 1}" target="b${i}" parent="1"/>`);
  }
  return `<mxGraphModel><root>${cells.join('')}</root></mxGraphModel>`;
}

// Accepted graphs (200), from tiny to some hundred kilobytes, so a torn write would show.
export const validGraphs = [model(1, 0), model(3, 2), model(12, 11), model(60, 30), model(400, 399), model(1500, 10)];

// Graphs the portal rejects (400), leaving graph.xml as it was.
export const rejectedGraphs = [
  '<mxGraphModel><root><mxCell id="0"/>',         // not closed
  'plain words, no XML',
  '<a/><b/>',                                      // two document elements
  `<?xml version="1.0" encoding="ISO-8859-1"?>${model(2, 1)}`,
  '<mxGraphModel a:\n ="1">\nspec: {openapi: 3.0.0}\n#</mxGraphModel>',  // also YAML: not the editor's
];

// The form body the editor sends: the XML escaped twice.
export function saveBody(xml) {
  return 'xml=' + encodeURIComponent(encodeURIComponent(xml));
}

// A body whose inner escape is broken: rejected before the file is touched.
export const badEscapeBody = 'xml=' + encodeURIComponent('%zz<mxGraphModel/>');
