// mxGraph reads these globals while it loads, so this file comes before mxClient.min.js.
window.mxBasePath = '/static/vendor/mxgraph';
window.mxImageBasePath = '/static/vendor/mxgraph/images';
// mxGraph's own texts are never shown (the editor's come from workflow/i18n.js in the page's
// language): English keeps it from asking for language files.
window.mxLanguage = 'en';
