// Starts Swagger UI on the portal's API (the catalog's interface has a page of its own,
// catalog.js). A file of its own, so the page needs no inline script. Swagger UI's own reading
// of the query (queryConfigEnabled) stays off: it would also take a configUrl, and so load any
// document, a visitor's saved one included, as the page's configuration.
window.ui = SwaggerUIBundle({
  urls: [
    { url: '/swagger/api-v1.json', name: 'zuscout API' },
  ],
  dom_id: '#swagger-ui',
  presets: [SwaggerUIBundle.presets.apis, SwaggerUIStandalonePreset],
  layout: 'StandaloneLayout',
  queryConfigEnabled: false,
  validatorUrl: null, // the public validator is on the internet; nothing is loaded from there
  deepLinking: true,
});
