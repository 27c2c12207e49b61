// Starts Swagger UI on the portal's API and the catalog's interface. A file of its own, so
// the page needs no inline script. ?urls.primaryName=zu-catalog opens the catalog's first.
window.ui = SwaggerUIBundle({
  urls: [
    { url: '/swagger/api-v1.json', name: 'zuscout API' },
    { url: '/swagger/swagger.json', name: 'zu-catalog' },
  ],
  dom_id: '#swagger-ui',
  presets: [SwaggerUIBundle.presets.apis, SwaggerUIStandalonePreset],
  layout: 'StandaloneLayout',
  queryConfigEnabled: true,
  validatorUrl: null, // the public validator is on the internet; nothing is loaded from there
  deepLinking: true,
});
