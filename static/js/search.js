// Puts the word searched for back into the search boxes and the result heading; the page
// itself is rendered from the catalog's answer alone.
(function () {
  'use strict';
  var params = new URLSearchParams(window.location.search);
  var word = params.get('q') || '';
  ['search-q', 'header-q'].forEach(function (id) {
    var box = document.getElementById(id);
    if (box) box.value = word;
  });
  if (word) {
    document.querySelectorAll('.search-word').forEach(function (el) {
      el.textContent = ' for “' + word + '”';
    });
  }
  var box = document.getElementById('search-q');
  if (box && !word) box.focus();
})();
