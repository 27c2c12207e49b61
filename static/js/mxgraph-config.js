// mxGraph reads these globals while it loads, so this file comes before mxClient.min.js.
window.mxBasePath = '/static/vendor/mxgraph';
window.mxImageBasePath = '/static/vendor/mxgraph/images';
// The editor speaks English; this also keeps mxGraph from asking for other language files.
window.mxLanguage = 'en';
