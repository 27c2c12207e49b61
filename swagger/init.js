// Starts Swagger UI on the portal's API and the catalog's interface. A file of its own, so
// the page needs no inline script. ?urls.primaryName=zu-catalog opens the catalog's first.
// That one query value is read here: Swagger UI's own reading of the query
// (queryConfigEnabled) would also take a configUrl, and so load any document, a visitor's
// saved one included, as the page's configuration.
const documents = [
  { url: '/swagger/api-v1.json', name: 'zuscout API' },
  { url: '/swagger/swagger.json', name: 'zu-catalog' },
];
const primaryName = new URLSearchParams(window.location.search).get('urls.primaryName');
window.ui = SwaggerUIBundle({
  urls: documents,
  ...(documents.some((d) => d.name === primaryName) ? { 'urls.primaryName': primaryName } : {}),
  dom_id: '#swagger-ui',
  presets: [SwaggerUIBundle.presets.apis, SwaggerUIStandalonePreset],
  layout: 'StandaloneLayout',
  queryConfigEnabled: false,
  validatorUrl: null, // the public validator is on the internet; nothing is loaded from there
  deepLinking: true,
});
