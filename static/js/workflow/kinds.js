// The four kinds of catalog resources as the workflow editor shows them, and which links
// between them make sense. Every other script of the editor reads this one.
(function (wf) {
  'use strict';

  // White text on each fill meets the AA contrast ratio for normal text.
  wf.KINDS = {
    data: { label: 'Data set', plural: 'Data sets', fill: '#1b7f3b' },
    computing: { label: 'Computing unit', plural: 'Computing units', fill: '#6f42c1' },
    datacenter: { label: 'Datacenter', plural: 'Datacenters', fill: '#0b5ed7' },
    storage: { label: 'Storage', plural: 'Storage offers', fill: '#b35900' },
  };

  wf.isKind = (word) => typeof word === 'string' && Object.hasOwn(wf.KINDS, word);

  // A resource ID as one path segment of a record's address: dots too, so that "." and ".."
  // stay IDs.
  wf.pathSegment = (id) => encodeURIComponent(id).replace(/\./g, '%2E');

  // Where a link from each kind usually leads: a data set feeds a computation or is kept in
  // storage; a computation makes data, writes to storage, feeds the next computation or runs
  // in a datacenter; storage is read by computations and sits in a datacenter; a datacenter
  // is where things run, so nothing follows it.
  const USUAL_TARGETS = {
    data: ['computing', 'storage'],
    computing: ['computing', 'data', 'storage', 'datacenter'],
    storage: ['computing', 'datacenter'],
    datacenter: [],
  };

  const article = (label) => (/^[AEIOU]/.test(label) ? 'an ' : 'a ') + label.toLowerCase();

  // Why a link from a box of one kind to a box of another is unusual; null when it is not.
  wf.unusualLink = function (from, to) {
    if (!wf.isKind(from) || !wf.isKind(to) || USUAL_TARGETS[from].includes(to)) return null;
    const label = article(wf.KINDS[from].label);
    return label[0].toUpperCase() + label.slice(1) + ' does not usually lead to ' +
      article(wf.KINDS[to].label);
  };
})(window.zuscoutWorkflow ??= {});
